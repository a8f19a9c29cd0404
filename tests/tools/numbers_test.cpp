/*
 * Checks which texts IsPlainNumber accepts as numbers and which it leaves as text. A table pairs
 * each text with the expected answer and googletest runs one test per row; very long digit strings
 * are built in a separate test. The rows show the rule: the form must be complete, without
 * needless leading zeros, and the nearest double, written as shortest text, must show the same
 * digits.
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
    {"123456789012345678901234567890000", false},  // reads as ...678901234567890000000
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
    // Digits a double holds exactly: the nearest double shows them (as shortest text).
    {"9007199254740992", true},
    {"9007199254740993", false},
    {"1234567890123456789", false},
    {"-1234567890123456789", false},
    {"123456789012345678", false},
    {"12345678901234567", false},
    {"1234567890123456", true},
    {"0.1", true},
    {"0.30000000000000004", true},
    {"0.3000000000000000444", false},
    {"1.50", true},
    {"1000000000000000000000", true},
    {"1e23", true},
    {"100000000000000000000001", false},
    {"4.9406564584124654e-324", false},  // reads as 5e-324
    {"5e-324", true},
    // Values no double holds.
    {"1e999", false},
    {"-1e999", false},
    {"1e-999", false},
    {"0.5e-400", false},
};

// googletest finds this function by argument-dependent lookup, so it must stay in the namespace of
// NumberCase; without it a parameter would print as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class ConvertPlainNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ConvertPlainNumber, Decides) {
  EXPECT_EQ(IsPlainNumber(GetParam().text), GetParam().number) << '"' << GetParam().text << '"';
}

// The prefix names the suite Cases/ConvertPlainNumber, which keeps it apart from the plain TEST
// below that does not use the fixture class.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertPlainNumber, testing::ValuesIn(kNumberCases));

TEST(ConvertPlainNumber, LongMantissaBeyondTheDoubleRangeIsText) {
  // Length alone does not decide: a 1 and 300 zeros is 1e300, within the range of a double and
  // with no digit lost.
  EXPECT_TRUE(IsPlainNumber("1" + std::string(300, '0')));
  EXPECT_FALSE(IsPlainNumber(std::string(300, '9')));  // reads as 1e300
  EXPECT_FALSE(IsPlainNumber("1" + std::string(400, '0')));
  // The 1 stands at decimal place 401, so the value is 10^-401 * 10^400 = 0.1. Neither part fits a
  // double alone; mantissa and exponent must be weighed together.
  EXPECT_TRUE(IsPlainNumber("0." + std::string(400, '0') + "1e400"));
}

}  // namespace
}  // namespace kelvane::convert
