#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "kelvane/toolkit/detail/decimal.h"

namespace kelvane {
namespace {

// The widest values need every byte of the buffer: 19 digits and a sign.
TEST(DecimalText, GivesTheDecimalTextOfEveryRange) {
  const struct {
    int64_t value;
    const char* text;
  } kCases[] = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {1024, "1024"},
      {std::numeric_limits<int32_t>::min(), "-2147483648"},
      {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(detail::DecimalText(c.value), c.text);
    std::string out = "n=";
    detail::AppendDecimal(out, c.value);
    EXPECT_EQ(out, std::string("n=") + c.text);
  }
}

}  // namespace
}  // namespace kelvane
