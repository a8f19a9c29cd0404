/*
 * Pins down which texts IsPlainNumber accepts as numbers, with one test per table entry and a
 * separate test for mantissas hundreds of digits long. By these cases the whole text must match,
 * with a point as decimal mark, no superfluous leading zero and a value that a double can hold.
 */
#include "tools/numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kelvane::convert {
namespace {

struct NumberCase {
  std::string_view text;
  bool number;
};

// Range is judged by value, not by exponent: 0.0e999 is simply zero and passes, while 1e999
// overflows and 1e-999 would shrink to zero.
const NumberCase kNumberCases[] = {
    // Integers and decimals, with and without sign.
    {"0", true},
    {"7", true},
    {"-0", true},
    {"+1", true},
    {"42", true},
    {"-3.5", true},
    {"1.", true},
    {"0.", true},
    {"-1.", true},
    {".5", true},
    {"-.5", true},
    {"+.5", true},
    {"0.000", true},
    {"123456789012345678901234567890", true},
    // Exponents.
    {"1e5", true},
    {"1E5", true},
    {"+1e5", true},
    {"1e+05", true},
    {"1.5e-3", true},
    {"2.e3", true},
    {".5e1", true},
    {"0e0", true},
    {"0.0e999", true},
    {"1e308", true},
    {"-1e-300", true},
    // Not numbers: incomplete forms.
    {"", false},
    {"+", false},
    {"-", false},
    {".", false},
    {"+.", false},
    {"e5", false},
    {".e5", false},
    {"1e", false},
    {"1e+", false},
    {"--1", false},
    {"+-1", false},
    {"1.2.3", false},
    {"1e5.5", false},
    {"1e5e5", false},
    // Not numbers: spaces, separators, other notations and units.
    {" 1", false},
    {"1 ", false},
    {"1 000", false},
    {"1,5", false},
    {"1,000.5", false},
    {"0x1F", false},
    {"1.5kg", false},
    {"12%", false},
    {"$5", false},
    {"inf", false},
    {"-inf", false},
    {"nan", false},
    {"Infinity", false},
    {"\xD9\xA1", false},
    // Leading zeros keep identifiers such as postal codes.
    {"007", false},
    {"-01", false},
    {"00", false},
    {"00.5", false},
    {"+0012e3", false},
    // Values no double holds.
    {"1e999", false},
    {"-1e999", false},
    {"1e-999", false},
    {"0.5e-400", false},
};

// The quotes make blanks visible, as in " 1" and "1 ".
void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class ConvertPlainNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ConvertPlainNumber, Decides) {
  EXPECT_EQ(IsPlainNumber(GetParam().text), GetParam().number) << '"' << GetParam().text << '"';
}

// Without a name function the cases are numbered, so an entry inserted in the middle renames the
// tests after it.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertPlainNumber, testing::ValuesIn(kNumberCases));

// A double ends near 1.8e308, so 300 nines fit and 400 do not. In the last text the digits alone
// are 1e-401, but the exponent 400 brings the value to 0.1, so neither part may be judged by
// itself.
TEST(ConvertPlainNumber, LongMantissaBeyondTheDoubleRangeIsText) {
  EXPECT_TRUE(IsPlainNumber(std::string(300, '9')));
  EXPECT_FALSE(IsPlainNumber(std::string(400, '9')));
  EXPECT_TRUE(IsPlainNumber("0." + std::string(400, '0') + "1e400"));
}

}  // namespace
}  // namespace kelvane::convert
