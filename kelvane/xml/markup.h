// Escaping of cell and comment texts that may carry simple markup.
#pragma once

#include <string>

#include "kelvane/export.h"

namespace kelvane {

/// Keeps well-formed start/end tag pairs as written and escapes everything else; line
/// breaks become "&#10;". hasMarkup tells whether at least one pair was kept. The result
/// is ready to be written without further escaping.
KELVANE_API void EscapeMarkupText(const std::string& text, std::string& result, bool& hasMarkup);

/// The same result without a copy for the common text in which no byte needs work: text
/// itself then (hasMarkup false), else result after EscapeMarkupText.
KELVANE_API const std::string& EscapedMarkupText(const std::string& text, std::string& result,
                                                 bool& hasMarkup);

}  // namespace kelvane
