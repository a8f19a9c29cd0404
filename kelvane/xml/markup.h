// Escaping of cell and comment texts that may carry simple markup.
#pragma once

#include <string>

namespace kelvane {

// Keeps well-formed start/end tag pairs as written and escapes everything else; line
// breaks become "&#10;". hasMarkup tells whether at least one pair was kept. The result
// is ready to be written without further escaping.
void EscapeMarkupText(const std::string& text, std::string& result, bool& hasMarkup);

}  // namespace kelvane
