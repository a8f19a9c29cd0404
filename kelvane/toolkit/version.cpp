/*
 * Fixes the version text when the library is compiled, not its caller.
 */
#include "kelvane/version.h"

namespace kelvane {

const char* Version() {
  return KELVANE_VERSION_STRING;
}

}  // namespace kelvane
