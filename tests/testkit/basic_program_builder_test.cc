#include "testkit/basic_program_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/failure.h"
#include "syntax/basic_tokens.h"

namespace kestrel {
namespace {

std::string Bytes(std::vector<int> values) { return std::string(values.begin(), values.end()); }

TEST(BasicLineTest, StoresMicrodriveLoadLine) {
  const std::string expected =
      Bytes({0x00, 0x0A, 0x15, 0x00, 0xEF, 0x2A, 0x22, 0x6D, 0x22, 0x3B, 0x31, 0x0E, 0x00,
             0x00, 0x01, 0x00, 0x00, 0x3B, 0x22, 0x67, 0x61, 0x6D, 0x65, 0x22, 0x0D});
  EXPECT_EQ(BasicLine(10).Keyword(token::kLoad).Text("*\"m\";").Number(1).Text(";\"game\"").Bytes(),
            expected);
  EXPECT_EQ(BasicLine(10).Keyword(token::kLoad).Microdrive(1, "game").Bytes(), expected);
}

TEST(BasicLineTest, StoresSeveralStatements) {
  // 20 BORDER 1: PAPER 1: INK 7: CLS
  const std::string line = BasicLine(20)
                               .Keyword(token::kBorder)
                               .Number(1)
                               .Text(":")
                               .Keyword(token::kPaper)
                               .Number(1)
                               .Text(":")
                               .Keyword(token::kInk)
                               .Number(7)
                               .Text(":")
                               .Keyword(token::kCls)
                               .Bytes();
  EXPECT_EQ(line, Bytes({0x00, 0x14, 0x1D, 0x00,                                //
                         0xE7, 0x31, 0x0E, 0x00, 0x00, 0x01, 0x00, 0x00, 0x3A,  //
                         0xDA, 0x31, 0x0E, 0x00, 0x00, 0x01, 0x00, 0x00, 0x3A,  //
                         0xD9, 0x37, 0x0E, 0x00, 0x00, 0x07, 0x00, 0x00, 0x3A,  //
                         0xFB, 0x0D}));
}

TEST(BasicLineTest, WritesNumberHighFirstAndLengthLowFirst) {
  const std::string line = BasicLine(9999).Keyword(token::kRem).Text(std::string(300, 'x')).Bytes();
  ASSERT_EQ(line.size(), 306u);
  EXPECT_EQ(line.substr(0, 5), Bytes({0x27, 0x0F, 0x2E, 0x01, 0xEA}));
  EXPECT_EQ(line.back(), '\x0D');

  EXPECT_EQ(BasicLine(30).Keyword(token::kPrint).Number("0.5", 0.5).Bytes(),
            Bytes({0x00, 0x1E, 0x0B, 0x00, 0xF5, '0', '.', '5', 0x0E, 0x80, 0, 0, 0, 0, 0x0D}));
}

TEST(BasicLineTest, RejectsLineNumberOutsideTwoBytes) {
  for (int number : {-1, 65536}) {
    try {
      BasicLine line(number);
      ADD_FAILURE() << number << " accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), error::kInvalidValue);
    }
  }
}

TEST(BasicProgramTest, StoresLinesInOrderGiven) {
  const BasicLine first = BasicLine(10).Keyword(token::kCls);
  const BasicLine second = BasicLine(5).Keyword(token::kStop);
  EXPECT_EQ(BasicProgram({first, second}), first.Bytes() + second.Bytes());
  EXPECT_EQ(BasicProgram({first, second}),
            Bytes({0x00, 0x0A, 0x02, 0x00, 0xFB, 0x0D, 0x00, 0x05, 0x02, 0x00, 0xE2, 0x0D}));
}

TEST(StoredNumberTest, ShortAndFloatingForms) {
  struct Case {
    double value;
    std::vector<int> stored;
  };
  const Case cases[] = {
      {0, {0x00, 0x00, 0x00, 0x00, 0x00}},
      {1, {0x00, 0x00, 0x01, 0x00, 0x00}},
      {32768, {0x00, 0x00, 0x00, 0x80, 0x00}},
      {65535, {0x00, 0x00, 0xFF, 0xFF, 0x00}},
      {-1, {0x00, 0xFF, 0xFF, 0xFF, 0x00}},
      {-65535, {0x00, 0xFF, 0x01, 0x00, 0x00}},
      {65536, {0x91, 0x00, 0x00, 0x00, 0x00}},
      {-65536, {0x91, 0x80, 0x00, 0x00, 0x00}},
      {0.5, {0x80, 0x00, 0x00, 0x00, 0x00}},
      {-0.5, {0x80, 0x80, 0x00, 0x00, 0x00}},
      {1.5, {0x81, 0x40, 0x00, 0x00, 0x00}},
      {0.1, {0x7D, 0x4C, 0xCC, 0xCC, 0xCD}},
      {-3.25, {0x82, 0xD0, 0x00, 0x00, 0x00}},
      // The mantissa rounds up to 1.0, which the form holds as 0.5 * 2^1.
      {0.999999999999, {0x81, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoredNumber(c.value), Bytes(c.stored)) << c.value;
  }
}

TEST(StoredNumberTest, FailsBeyondFloatingRange) {
  for (double value : {1e40, -1e40, 1e-40}) {
    try {
      StoredNumber(value);
      ADD_FAILURE() << value << " accepted";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), error::kOverflow);
    }
  }
}

}  // namespace
}  // namespace kestrel
