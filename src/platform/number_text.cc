#include "platform/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/failure.h"
#include "platform/program_location.h"

namespace kestrel {
namespace {

void StripTrailingZeros(std::string& digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

// The text of a magnitude that is not a whole number below 10^16: 16
// significant digits, in fixed notation from 0.1 up, otherwise with a
// three-digit exponent.
std::string FractionText(double magnitude) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);
  // buffer is "D.DDDDDDDDDDDDDDDe+XX": the rounded 16 digits and the exponent
  // of the leading digit after rounding.
  std::string digits;
  digits.push_back(buffer[0]);
  digits.append(buffer + 2, 15);
  const int exponent = std::atoi(buffer + 18);
  // The notation follows the leading digit's exponent before rounding; a
  // rounding that carries (0.0999... to 0.1) does not move the number across.
  char exact[64];
  std::snprintf(exact, sizeof exact, "%.40e", magnitude);
  const int leading_exponent = std::atoi(std::strchr(exact, 'e') + 1);
  if (leading_exponent >= -1 && leading_exponent <= 15) {
    const int point = exponent + 1;  // digits before the point
    if (point > static_cast<int>(digits.size())) digits.append(point - digits.size(), '0');
    std::string whole = point > 0 ? digits.substr(0, point) : std::string();
    std::string fraction = point > 0 ? digits.substr(point) : digits;
    StripTrailingZeros(fraction);
    return fraction.empty() ? whole : whole + "." + fraction;
  }
  std::string rest = digits.substr(1);
  StripTrailingZeros(rest);
  std::string text(1, digits[0]);
  if (!rest.empty()) text += "." + rest;
  char exponent_text[16];
  std::snprintf(exponent_text, sizeof exponent_text, "E%c%03d", exponent > 0 ? '+' : '-',
                std::abs(exponent));
  return text + exponent_text;
}

}  // namespace

std::string NumberText(double value) {
  if (!std::isfinite(value)) Fail(error::kOverflow, location::kNumberText);
  if (value == 0) return " 0";
  std::string text(1, value < 0 ? '-' : ' ');
  const double magnitude = std::fabs(value);
  if (magnitude < 1e16 && magnitude == std::floor(magnitude)) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
    return text + buffer;
  }
  return text + FractionText(magnitude);
}

ScannedNumber ScanNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  std::string form;
  auto digit = [&](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) form.push_back(text[i++]);
  bool any_digit = false;
  while (digit(i)) {
    form.push_back(text[i++]);
    any_digit = true;
  }
  if (i < text.size() && text[i] == '.') {
    form.push_back(text[i++]);
    while (digit(i)) {
      form.push_back(text[i++]);
      any_digit = true;
    }
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t k = i + 1;
    std::string exponent = "e";
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) exponent.push_back(text[k++]);
    if (digit(k)) {
      while (digit(k)) exponent.push_back(text[k++]);
      form += exponent;
      i = k;
    }
  }
  if (!any_digit) return {0, i};
  const double value = std::strtod(form.c_str(), nullptr);
  // A text beyond the range of the number format reads as 0.
  return {std::isfinite(value) ? value : 0, i};
}

double ParseNumber(std::string_view text) { return ScanNumber(text).value; }

}  // namespace kestrel
