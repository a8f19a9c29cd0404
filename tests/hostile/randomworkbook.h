// Random workbooks for the validity tests: every setter of the model called with random
// values, texts of every byte, formulas in both notations, ordinary and streamed sheets.
#pragma once

#include <cstdint>

#include "kelvane/kelvane.h"

namespace kelvane::hostile {

// Fills workbook (a new one) from seed: the same seed gives the same workbook. At least
// one sheet is visible, and every sheet stays within every format's grid.
void BuildRandomWorkbook(TKelvane& workbook, uint64_t seed);

// A new workbook holding the same as model with every sheet streaming its rows (from a
// source that restarts, so that the workbook saves more than once).
void StreamedRandomCopy(const TKelvane& model, TKelvane& target);

}  // namespace kelvane::hostile
