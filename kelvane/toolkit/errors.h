// The base of every exception the library throws.
#pragma once

#include <stdexcept>

#include "kelvane/export.h"

namespace kelvane {

/// Every error kelvane raises derives from this class, so a caller can catch them all in
/// one place; what() says what failed, and for files which file and why. The standard
/// library's own exceptions (std::bad_alloc when memory runs out) pass through unchanged.
class KELVANE_API EKelvaneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelvane
