// One NamedRange element, shared by the workbook's names and each worksheet's.
#pragma once

#include <string>

#include "kelvane/xml/detail/elements.h"

namespace kelvane::sml {

// refersTo is in R1C1 notation with its "=".
inline void WriteNamedRange(detail::TKElementWriter& out, const std::string& name,
                            const std::string& refersTo, bool hidden) {
  static const std::string kOne = "1";
  out.Empty("NamedRange",
            {{"ss:Name", name}, {"ss:RefersTo", refersTo}, {"ss:Hidden", kOne, hidden}},
            detail::kOnNewLine);
}

}  // namespace kelvane::sml
