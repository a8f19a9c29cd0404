// Internals of the formula layer shared by the tokenizer and the translators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kelvane/formula/formula.h"

namespace kelvane::formuladetail {

// The largest sheet a reference may address.
constexpr int64_t kMaxColumns = 16384;  // A .. XFD
constexpr int64_t kMaxRows = 1048576;

// Reads one end of a reference (B3, $B$3, B, 3 in A1; R2C3, RC[-1], R2, C[1] in R1C1) at
// `at`; on success `at` is past it.
bool ReadReferencePart(std::string_view text, std::size_t& at, TKFormulaNotation notation,
                       TKReferencePart& part);

}  // namespace kelvane::formuladetail
