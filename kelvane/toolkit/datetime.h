// Date-time values: days since 30 December 1899, the fraction being the time of day.
#pragma once

#include "kelvane/export.h"

namespace kelvane {

using TDateTime = double;

/// The local date and time.
KELVANE_API TDateTime Now();

}  // namespace kelvane
