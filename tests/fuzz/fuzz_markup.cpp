// Any text escaped by EscapeMarkupText is well-formed element content, and without kept
// markup it holds no tag at all.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kelvane/xml/markup.h"
#include "wellformed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string result;
  bool hasMarkup = true;
  kelvane::EscapeMarkupText(text, result, hasMarkup);
  std::string error;
  if (!kelvane::fuzz::CheckWellFormed("<r>" + result + "</r>", error)) {
    std::fprintf(stderr, "not well-formed: %s\n", error.c_str());
    std::abort();
  }
  if (!hasMarkup && result.find('<') != std::string::npos) {
    std::fprintf(stderr, "a tag kept although no markup was reported\n");
    std::abort();
  }
  return 0;
}
