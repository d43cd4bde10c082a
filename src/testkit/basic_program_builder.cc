#include "testkit/basic_program_builder.h"

#include <cmath>
#include <cstdint>

#include "bytes/little_endian.h"
#include "failure/failure.h"

namespace kestrel {
namespace {

// The builders are tools for making images, not operations of the program, so
// their failures carry no pgm-ctr location.
constexpr int kNoLocation = 0;

}  // namespace

std::string StoredNumber(double value) {
  std::string out;
  if (value == std::trunc(value) && std::fabs(value) <= 65535) {
    const int whole = static_cast<int>(value);
    out.push_back(0);
    out.push_back(static_cast<char>(whole < 0 ? 0xFF : 0x00));
    little_endian::AppendWord(out, whole < 0 ? whole + 65536 : whole);
    out.push_back(0);
    return out;
  }
  if (!std::isfinite(value)) Fail(error::kOverflow, kNoLocation);
  // value = mantissa * 2^exponent with the mantissa in [0.5, 1): the mantissa's
  // top bit is always set, so the stored form uses that bit for the sign.
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(value), &exponent);
  uint64_t bits = static_cast<uint64_t>(std::llround(std::ldexp(mantissa, 32)));
  if (bits == (uint64_t{1} << 32)) {  // rounded up to the next power of two
    bits >>= 1;
    ++exponent;
  }
  if (exponent + 128 < 1 || exponent + 128 > 255) Fail(error::kOverflow, kNoLocation);
  out.push_back(static_cast<char>(exponent + 128));
  const uint8_t sign = value < 0 ? 0x80 : 0x00;
  out.push_back(static_cast<char>(((bits >> 24) & 0x7F) | sign));
  out.push_back(static_cast<char>((bits >> 16) & 0xFF));
  out.push_back(static_cast<char>((bits >> 8) & 0xFF));
  out.push_back(static_cast<char>(bits & 0xFF));
  return out;
}

std::string WrittenNumber(std::string_view written, double value) {
  std::string out(written);
  out.push_back(static_cast<char>(stored::kNumberMarker));
  return out + StoredNumber(value);
}

std::string WrittenNumber(int value) { return WrittenNumber(std::to_string(value), value); }

BasicLine::BasicLine(int number) : number_(number) {
  if (number < 0 || number > 65535) Fail(error::kInvalidValue, kNoLocation);
}

BasicLine& BasicLine::Keyword(uint8_t token) {
  text_.push_back(static_cast<char>(token));
  return *this;
}

BasicLine& BasicLine::Text(std::string_view text) {
  text_.append(text);
  return *this;
}

BasicLine& BasicLine::Number(int value) { return Number(std::to_string(value), value); }

BasicLine& BasicLine::Number(std::string_view written, double value) {
  return Text(WrittenNumber(written, value));
}

BasicLine& BasicLine::Microdrive(int drive, std::string_view name) {
  Text("*\"m\";").Number(drive).Text(";\"");
  return Text(name).Text("\"");
}

std::string BasicLine::Bytes() const {
  std::string out;
  out.push_back(static_cast<char>((number_ >> 8) & 0xFF));  // line number: high byte first
  out.push_back(static_cast<char>(number_ & 0xFF));
  little_endian::AppendWord(out, static_cast<int>(text_.size()) + 1);
  out.append(text_);
  out.push_back(static_cast<char>(stored::kLineEnd));
  return out;
}

std::string BasicProgram(const std::vector<BasicLine>& lines) {
  std::string out;
  for (const BasicLine& line : lines) out.append(line.Bytes());
  return out;
}

}  // namespace kestrel
