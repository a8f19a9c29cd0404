// Date-time values: days since 30 December 1899, the fraction being the time of day.
#pragma once

namespace kelvane {

using TDateTime = double;

// The local date and time.
TDateTime Now();

}  // namespace kelvane
