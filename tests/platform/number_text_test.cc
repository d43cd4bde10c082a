/*
 * Tests the conversion of doubles to text and back. NumberText puts a blank before non-negative
 * values and a minus before negative ones, drops the zero before the point, and uses an exponent
 * with a sign and three digits at the small and large ends. Non-finite values stop it with code 6.
 * ParseNumber reads the longest leading number form and gives 0 when there is none.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/failure.h"

namespace kestrel {
namespace {

TEST(NumberTextTest, FormsOfNumbers) {
  struct Case {
    double value;
    const char* text;
  };
  // -0.0 prints as " 0"; 0.05 takes the exponent form where 0.1 does not, and 1e16 does where
  // 9999999999999998 is written in full.
  const Case cases[] = {
      {0.0, " 0"},
      {-0.0, " 0"},
      {7, " 7"},
      {-1, "-1"},
      {131071, " 131071"},
      {-32768, "-32768"},
      {65535, " 65535"},
      {0.5, " .5"},
      {-0.25, "-.25"},
      {1.5, " 1.5"},
      {123.456, " 123.456"},
      {0.05, " 5E-002"},
      {1e20, " 1E+020"},
      {1.5e20, " 1.5E+020"},
      {1e16, " 1E+016"},
      {9999999999999998, " 9999999999999998"},
      {0.1, " .1"},
      {1.0 / 3, " .3333333333333333"},
      {2.0 / 3 * 1e-5, " 6.666666666666667E-006"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberTextTest, NotFiniteStopsWithCode6) {
  for (double value : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    try {
      NumberText(value);
      FAIL() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), 6);
    }
  }
}

TEST(ParseNumberTest, ReadsWhatFitsTheNumberForm) {
  struct Case {
    const char* text;
    double value;
  };
  // D serves as an exponent letter like E; an exponent with no digits is dropped and the digits
  // before it kept; an out-of-range "1e999" gives 0; reading stops at a blank or comma.
  const Case cases[] = {
      {"1234", 1234}, {" -1234", -1234}, {"\t+12abc", 12}, {"abc", 0}, {"", 0},
      {".5", 0.5},    {"1.5E3", 1500},   {"2d2", 200},     {"3e", 3},  {"4E+", 4},
      {"-", 0},       {"1e999", 0},      {"12 34", 12},    {"7,8", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
}

// Each value's text reads back to exactly the same double.
TEST(ParseNumberTest, InvertsNumberText) {
  for (double value : {1234.0, -1234.0, 0.5, 1.5e20, 65535.0}) {
    EXPECT_EQ(ParseNumber(NumberText(value)), value);
  }
}

}  // namespace
}  // namespace kestrel
