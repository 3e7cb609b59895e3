// Tests of scalar resolution, date recognition and base64 decoding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "yaml/base64.h"
#include "yaml/resolve.h"
#include "yaml/timestamp.h"

namespace yaml {
namespace {

// Runs tables of inputs through three text readers: resolveScalar, which yields a reading with the
// value in a field of its result, isTimestamp, which answers yes or no, and decodeBase64, which
// yields bytes or an empty optional. Number tables go through expectReadings, which compares the
// reading and the one field the caller names; the other tests check their results themselves. The
// loops put the input in a scoped trace, so a failure names its text. The cases share no state.
constexpr double inf = std::numeric_limits<double>::infinity();

// Value is deduced from both the table and the field pointer given to expectReadings, so a table
// of std::int64_t with &Resolved::real does not compile.
template <class Value>
struct ValueCase {
  std::string_view text;
  Value value;
};

// Each text has `reading`, and the result's `field` holds the case's value.
template <class Value, std::size_t count>
void expectReadings(const ValueCase<Value> (&cases)[count], Reading reading,
                    Value Resolved::*field) {
  for (const ValueCase<Value>& c : cases) {
    SCOPED_TRACE(c.text);
    const Resolved resolved = resolveScalar(c.text);
    EXPECT_EQ(resolved.reading, reading);
    // Exact equality, for doubles too. NaN equals nothing, not even itself, so it cannot be tested
    // through here.
    EXPECT_EQ(resolved.*field, c.value);
  }
}

TEST(ResolveScalar, FixedWordsMatchExactly) {
  struct Case {
    std::string_view text;
    Reading reading;
    bool boolean;
  };
  const Case cases[] = {
      {"y", Reading::Bool, true},      {"Y", Reading::Bool, true},
      {"yes", Reading::Bool, true},    {"Yes", Reading::Bool, true},
      {"YES", Reading::Bool, true},    {"true", Reading::Bool, true},
      {"True", Reading::Bool, true},   {"TRUE", Reading::Bool, true},
      {"on", Reading::Bool, true},     {"On", Reading::Bool, true},
      {"ON", Reading::Bool, true},     {"n", Reading::Bool, false},
      {"N", Reading::Bool, false},     {"no", Reading::Bool, false},
      {"No", Reading::Bool, false},    {"NO", Reading::Bool, false},
      {"false", Reading::Bool, false}, {"False", Reading::Bool, false},
      {"FALSE", Reading::Bool, false}, {"off", Reading::Bool, false},
      {"Off", Reading::Bool, false},   {"OFF", Reading::Bool, false},
      {"", Reading::Null, false},      {"~", Reading::Null, false},
      {"null", Reading::Null, false},  {"Null", Reading::Null, false},
      {"NULL", Reading::Null, false},
      // Mixed case, near misses and longer words are text.
      {"yES", Reading::Str, false},    {"tRUE", Reading::Str, false},
      {"nULL", Reading::Str, false},   {"oN", Reading::Str, false},
      {"yess", Reading::Str, false},   {"Nope", Reading::Str, false},
      {"~~", Reading::Str, false},     {"offf", Reading::Str, false},
      {".Nan", Reading::Str, false},   {".iNF", Reading::Str, false},
      {"+.nan", Reading::Str, false},  {"inf", Reading::Str, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Resolved resolved = resolveScalar(c.text);
    EXPECT_EQ(resolved.reading, c.reading);
    // Checked for null and text as well: the flag must stay false unless a word for true was read.
    EXPECT_EQ(resolved.boolean, c.boolean);
    // The keys' shortcut reads null exactly where resolution does.
    EXPECT_EQ(resolvesToNull(c.text), c.reading == Reading::Null);
  }
}

TEST(ResolveScalar, InfinityAndNotANumberWords) {
  const ValueCase<double> infinities[] = {
      {".inf", inf},   {".Inf", inf},   {".INF", inf},   {"+.inf", inf},  {"+.Inf", inf},
      {"+.INF", inf},  {"-.inf", -inf}, {"-.Inf", -inf}, {"-.INF", -inf},
  };
  expectReadings(infinities, Reading::Float, &Resolved::real);
  // Unlike infinity, NaN takes no sign: "+.nan" is among the text cases above.
  for (const std::string_view text : {".nan", ".NaN", ".NAN"}) {
    SCOPED_TRACE(text);
    const Resolved resolved = resolveScalar(text);
    EXPECT_EQ(resolved.reading, Reading::Float);
    EXPECT_TRUE(std::isnan(resolved.real));
  }
}

TEST(ResolveScalar, IntegerForms) {
  // Underscores are dropped after the first digit or a sign, even inside a prefix ("0_x96"), but
  // "_1" is text. A leading zero means octal: 0226 is 2*64 + 2*8 + 6 = 150. The last case has the
  // magnitude 2^63, which does not fit a positive std::int64_t, so it cannot be read as a positive
  // one and then negated.
  const ValueCase<std::int64_t> cases[] = {
      {"0", 0},          {"-0", 0},           {"+600", 600},      {"600", 600},
      {"-600", -600},    {"6_0_0", 600},      {"1_50", 150},      {"150_", 150},  
      {"-_1", -1},       {"0x96", 150},       {"0X96", 150},      {"0xfF", 255},
      {"-0x10", -16},    {"+0x10", 16},       {"0x_96", 150},     {"0_x96", 150},
      {"0o17", 15},      {"0O17", 15},        {"-0o17", -15},     {"0b1001011000", 600},
      {"0B11", 3},       {"-0b11", -3},       {"0226", 150},      {"017", 15},
      {"-017", -15},     {"+017", 15},        {"00", 0},          {"0_17", 15},
      {"0x7FFF_FFFF_FFFF_FFFF", INT64_MAX},
      {"-0x8000000000000000", INT64_MIN},
  };
  expectReadings(cases, Reading::Int, &Resolved::integer);
}

TEST(ResolveScalar, IntegerRangeBoundaries) {
  const ValueCase<std::int64_t> signedCases[] = {
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  expectReadings(signedCases, Reading::Int, &Resolved::integer);

  // This is 2^63 in binary. The string needs a name because the table holds only a view of it.
  const std::string binaryBound = "0b1" + std::string(63, '0');
  // Uint begins one past INT64_MAX, so a value that fits both types reads as Int.
  const ValueCase<std::uint64_t> unsignedCases[] = {
      {"9223372036854775808", std::uint64_t{1} << 63},
      {"18446744073709551615", UINT64_MAX},
      {"+18446744073709551615", UINT64_MAX},
      {"18_446_744_073_709_551_615", UINT64_MAX},
      {"0xFFFFFFFFFFFFFFFF", UINT64_MAX},
      {binaryBound, std::uint64_t{1} << 63},
  };
  expectReadings(unsignedCases, Reading::Uint, &Resolved::unsignedInteger);

  // Out of both ranges, decimal digits go on to the float reading.
  const ValueCase<double> floatCases[] = {
      {"18446744073709551616", 18446744073709551616.0},
      {"-9223372036854775809", -9223372036854775809.0},
      {"99999999999999999999", 99999999999999999999.0},
  };
  // The double nearest to -9223372036854775809 is -2^63, the value of INT64_MIN, so here the
  // reading, not the number, shows that the integer range was left.
  expectReadings(floatCases, Reading::Float, &Resolved::real);
  // Prefixed forms out of range have no float reading.
  EXPECT_EQ(resolveScalar("0x1_0000_0000_0000_0000").reading, Reading::Str);
  EXPECT_EQ(resolveScalar("-0x8000000000000001").reading, Reading::Str);
}

TEST(ResolveScalar, FloatForms) {
  // A leading zero with an 8 or 9 cannot be octal and reads as a decimal float: "019" is 19.0,
  // while "017" is the integer 15. Underscores are dropped in the fraction and exponent too, so
  // "1e0_1" is 1e01, or 10.
  const ValueCase<double> cases[] = {
      {"019", 19.0},    {"08", 8.0},       {"-09", -9.0},      {"150.9", 150.9},
      {"1e3", 1000.0},  {"1E3", 1000.0},   {"1e+3", 1000.0},   {"25e-1", 2.5},
      {"-0.5", -0.5},   {".5", 0.5},       {"+.5", 0.5},       {"-.5", -0.5},
      {"2.99", 2.99},   {"1.", 1.0},       {"+1.5", 1.5},      {"1_000.5", 1000.5},
      {"1.5_0", 1.5},   {"._5", 0.5},      {"0.", 0.0},        {"1.e2", 100.0},
      {".5e1", 5.0},    {"1e0_1", 10.0},   {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  expectReadings(cases, Reading::Float, &Resolved::real);
}

TEST(ResolveScalar, FloatsTooSmallReadAsTinyValues) {
  const std::string longFraction = "0." + std::string(400, '0') + "1";
  // The exponent of twenty nines does not fit 64 bits, yet must still count as very small rather
  // than fail or wrap.
  for (const std::string_view text :
       {std::string_view("1e-400"), std::string_view("-1e-400"), std::string_view("1e-310"),
        std::string_view("4.9e-324"), std::string_view("1e-99999999999999999999"),
        std::string_view(longFraction)}) {
    SCOPED_TRACE(text);
    const Resolved resolved = resolveScalar(text);
    EXPECT_EQ(resolved.reading, Reading::Float);
    // The bound admits both zero and subnormal results. It ignores the sign, which is checked
    // separately below.
    EXPECT_LT(std::fabs(resolved.real), 1e-300);
  }
  EXPECT_TRUE(std::signbit(resolveScalar("-1e-400").real));
  // A huge mantissa with a negative exponent is still huge, and a tiny one
  // with a positive exponent still tiny: the leading digit's power decides.
  EXPECT_EQ(resolveScalar("1" + std::string(400, '0') + "e-10").reading, Reading::Str);
  // The digit 1 stands at 10^-401, so the value is 10^-391, below the smallest double but still a
  // float. The text before it is 10^390, past the largest, and so is text.
  EXPECT_EQ(resolveScalar("0." + std::string(400, '0') + "1e10").reading, Reading::Float);
}

TEST(ResolveScalar, Text) {
  // Overflow gives text, not infinity. Prefixes need digits of their base, and neither hexadecimal
  // floats nor blanks around a number are accepted.
  for (const std::string_view text :
       {"1e400", "-1e400", "1e99999999999999999999", "1.8e308", ".", "-", "+", "+-1", "--1",
        "0x", "0o", "0b", "-0x", "0b102", "0o8", "0xg", "600px", "1.2.3", "1e", "1e+", "e3",
        ".e3", "..5", "1,5", "1 2", " 1", "1 ", "x10", "_1", "0x1p3", "0x1.8", "1_e", "+_",
        "abc", "Yes please", "nan", "Infinity", "0e", "1ee3", "12:30:00", "2001-12"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(resolveScalar(text).reading, Reading::Str);
  }
}

TEST(ResolveScalar, DatesOnlyWhenAllowed) {
  EXPECT_EQ(resolveScalar("2002-12-14").reading, Reading::Timestamp);
  EXPECT_EQ(resolveScalar("2001-12-14t21:59:43.10-05:00").reading, Reading::Timestamp);
  EXPECT_EQ(resolveScalar("2002-12-14", false).reading, Reading::Str);
  // Not a real date, so neither a date nor any number.
  EXPECT_EQ(resolveScalar("2001-02-29").reading, Reading::Str);
  // Dates are not looked for behind a sign or with underscores.
  EXPECT_EQ(resolveScalar("+2002-12-14").reading, Reading::Str);
  // Numbers drop underscores; a date search on the stripped text would find 2002-12-14 here.
  EXPECT_EQ(resolveScalar("2002_-12-14").reading, Reading::Str);
  // Numbers are unaffected by the date flag.
  EXPECT_EQ(resolveScalar("2002", false).integer, 2002);
  EXPECT_EQ(resolveScalar("0x96", false).integer, 150);
}

TEST(Timestamp, AcceptsRealDatesInEachForm) {
  // Years 2000 and 0000 are leap years, being divisible by 400. The zone's hour has no limit at
  // 24, as "+25:00" shows, and a fraction may have nine digits.
  for (const std::string_view text :
       {"2002-12-14", "2002-1-2", "2002-01-02", "2004-02-29", "2000-02-29", "0000-02-29",
        "0000-01-01", "9999-12-31", "2001-04-30", "2001-12-14T21:59:43Z", "2001-12-14t21:59:43Z",
        "2001-12-14T21:59:43.1Z", "2001-12-14T21:59:43,5Z", "2001-12-14T21:59:43.123456789Z",
        "2001-12-14t21:59:43.10-05:00", "2001-12-14T21:59:43+25:00", "2001-12-14T1:2:3Z",
        "2001-12-14T00:00:00Z", "2001-12-14T23:59:59Z", "2001-12-14 21:59:43",
        "2001-12-14  21:59:43", "2001-12-14 21:59:43.5", "2001-12-14 21:59:43,5",
        "2001-12-14 1:2:3"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(isTimestamp(text));
  }
}

TEST(Timestamp, RejectsOtherFormsAndUnrealDates) {
  // 1900 and 2100 are divisible by 100 but not by 400, so they have no February 29. The "T" form
  // requires a zone, with a capital "Z" or two-digit hours and minutes around a colon; a tenth
  // fraction digit is refused.
  for (const std::string_view text :
       {"", "2001", "2001-", "2001-12", "2001-12-", "01-12-14", "20011-12-14", "2001-123-14",
        "2001-12-145", "2001/12/14", "2001-12-14x", "2001-12-14 ", "2001-12-14T",
        // calendar
        "2001-02-29", "1900-02-29", "2100-02-29", "2001-00-14", "2001-13-14", "2001-12-00",
        "2001-12-32", "2001-04-31", "2001-06-31",
        // time of day
        "2001-12-14T24:00:00Z", "2001-12-14T21:60:00Z", "2001-12-14T21:59:60Z",
        "2001-12-14T123:59:43Z", "2001-12-14T21:59Z", "2001-12-14T21:59:43",
        "2001-12-14T21:59:43.Z", "2001-12-14T21:59:43.1234567890Z", "2001-12-14T21:59:43z",
        // zones
        "2001-12-14T21:59:43+5:00", "2001-12-14T21:59:43+05", "2001-12-14T21:59:43+0500",
        "2001-12-14T21:59:43-05:0", "2001-12-14T21:59:43Z ",
        // spaced form takes no zone, and only spaces
        "2001-12-14 21:59:43Z", "2001-12-14 21:59:43-05:00", "2001-12-14\t21:59:43",
        "2001-12-14 21:59:43.1234567890", "2001-12-14 21:59"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(isTimestamp(text));
  }
}

TEST(Base64, DecodesPaddedGroupsAcrossLineBreaks) {
  struct Case {
    std::string_view text;
    std::string_view bytes;
  };
  // Line breaks may fall inside a group, and input of breaks alone decodes to an empty string, not
  // to a failure. In "YR==", Y is 24 and R is 17: 24*4 + 17/16 gives 97, "a", and the low four
  // bits of R are dropped.
  const Case cases[] = {
      {"", ""},
      {"\n\r\n", ""},
      {"YQ==", "a"},
      {"YWI=", "ab"},
      {"YWJj", "abc"},
      {"aGVsbG8gd29ybGQ=", "hello world"},
      {"aGVs\nbG8g\r\nd29y\nbGQ=\n", "hello world"},
      {"YW\nJ\rj", "abc"},
      {"YR==", "a"},  // nonzero padding bits are dropped
      {"YWJ=", "ab"},
      {"+/+/", "\xfb\xff\xbf"},
      {"AAAA", std::string_view("\0\0\0", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::string> decoded = decodeBase64(c.text);
    // ASSERT leaves the test before the next line would dereference an empty optional, so later
    // cases do not run after a refusal.
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, c.bytes);
  }
}

TEST(Base64, RejectsForeignCharactersBadLengthAndMisplacedPadding) {
  // Padding may only end the whole text, and missing padding is not filled in. Blanks and tabs are
  // refused though line breaks are skipped, as are "-" and "_". The last case gives its length,
  // since a view made from the literal alone would end at the zero byte.
  const std::string_view invalid[] = {
      "YQ",   "YQ=",   "YWJ",  "Y",    "YWJjZ", "YQ===", "Y===",      "====",
      "=",    "==",    "YQ==YQ==", "Y=Q=", "=YQ=", "YQ= =", "YW Jj", "YW\tJj",
      "YW-j", "YW_j",  "YWJj\x80", "YWJj.", std::string_view("YW\0j", 4)};
  for (const std::string_view text : invalid) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(decodeBase64(text).has_value());
  }
}

}  // namespace
}  // namespace yaml
