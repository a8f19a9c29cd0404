// The library's version: macros for the headers a program was compiled with, and
// Version() for the library it runs with (they differ when a shared library was replaced).
#pragma once

#include "kelvane/export.h"

#define KELVANE_VERSION_MAJOR 0
#define KELVANE_VERSION_MINOR 1
#define KELVANE_VERSION_PATCH 0
// "MAJOR.MINOR.PATCH".
#define KELVANE_VERSION_STRING "0.1.0"
// MAJOR * 10000 + MINOR * 100 + PATCH, for comparisons in #if.
#define KELVANE_VERSION_NUMBER \
  (KELVANE_VERSION_MAJOR * 10000 + KELVANE_VERSION_MINOR * 100 + KELVANE_VERSION_PATCH)

namespace kelvane {

/// The version of the library linked in, "MAJOR.MINOR.PATCH".
KELVANE_API const char* Version();

}  // namespace kelvane
