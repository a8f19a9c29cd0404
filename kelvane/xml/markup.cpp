#include "kelvane/xml/markup.h"

#include "kelvane/xml/ksspxml.h"

namespace kelvane {

void EscapeMarkupText(const std::string& text, std::string& result, bool& hasMarkup) {
  // Placeholder until the tag scanner lands: everything is escaped as text.
  result.clear();
  hasMarkup = false;
  AppendEscapedXML(result, text, false);
}

}  // namespace kelvane
