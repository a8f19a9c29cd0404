// Any command line is either refused with a usage error or gives options that hold
// together: an output, at least one input, standard input at most once, a delimiter that
// is no quote or line break, no more sheet names than inputs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/options.h"

using namespace kelvane::convert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The arguments are the input split at NUL bytes, as the kernel hands them over.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\0', start);
    if (end == std::string_view::npos) end = text.size();
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  CommandLine line;
  try {
    line = ParseCommandLine(args);
  } catch (const UsageError& error) {
    if (std::string_view(error.what()).empty()) std::abort();
    return 0;
  }
  if (line.action != Action::kConvert) return 0;
  const Options& o = line.options;
  const bool holds = !o.inputs.empty() && o.sheetNames.size() <= o.inputs.size() &&
                     std::count(o.inputs.begin(), o.inputs.end(), "-") <= 1 &&
                     o.delimiter != '"' && o.delimiter != '\r' && o.delimiter != '\n';
  if (!holds) {
    std::fprintf(stderr, "inconsistent options accepted\n");
    std::abort();
  }
  // Every operand is an argument as given.
  for (const std::string& input : o.inputs)
    if (std::find(args.begin(), args.end(), input) == args.end()) std::abort();
  if (std::find(args.begin(), args.end(), o.output) == args.end()) std::abort();
  OutputKindOf(o.output);
  return 0;
}
