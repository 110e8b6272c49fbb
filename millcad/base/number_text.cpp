// The one text form of numbers in every work file and program word.
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cad/base.h"

namespace cad {

namespace {

constexpr int kDigits = 7;  // significant digits kept

// The magnitude of `value` rounded to 7 significant digits, half away from
// zero on its exact decimal expansion: the digits without trailing zeros
// into `digits` (their count returned) and the power of ten of the first
// digit.
int round_digits(float value, char (&digits)[kDigits], int& exponent) {
  // A single widened to double is exact, and the C library prints the exact
  // decimal expansion of a double: 150 digits hold every single completely,
  // so the digits past the seventh decide the rounding without any rounding
  // of their own (a tie is a 5 followed only by zeros, and goes up).
  //
  // Thirteen correctly rounded digits decide the same way unless the six
  // past the seventh read exactly 500000 (the exact tail may lie just below
  // the half): only then is the full expansion needed.  The short form keeps
  // the block writer fast.
  const double magnitude = std::fabs(static_cast<double>(value));
  char buf[200];
  const auto quick = std::to_chars(buf, buf + sizeof buf - 1, magnitude,
                                   std::chars_format::scientific, 12);
  *quick.ptr = '\0';
  // buf is "d.dddddddddddde+XX": digits 8 to 13 stand at buf[8] .. buf[13].
  if (quick.ec != std::errc() || std::string_view(buf + 8, 6) == "500000")
    std::snprintf(buf, sizeof buf, "%.150e", magnitude);
  int n = 0;
  bool up = false;  // the eighth digit is 5 or more
  const char* p = buf;
  for (int seen = 0; *p != 'e' && *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') continue;
    if (seen < kDigits) digits[n++] = *p;
    if (seen == kDigits) up = *p >= '5';
    ++seen;
  }
  exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
  if (up) {
    int k = n - 1;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k >= 0) {
      ++digits[k];
    } else {  // 9999999.5 -> 1E+07
      digits[0] = '1';
      n = 1;
      ++exponent;
    }
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  return n;
}

// The text of number_text into `out` (at least 32 characters); its length.
int number_chars(float value, char* out) {
  // No work file can hold an infinity or a non-number: they are written as
  // the largest single and as 0, which read back as numbers.
  if (std::isnan(value) || value == 0) {
    out[0] = ' ';
    out[1] = '0';
    return 2;
  }
  if (std::isinf(value)) value = std::copysign(FLT_MAX, value);
  int len = 0;
  out[len++] = value < 0 ? '-' : ' ';
  char digits[kDigits];
  int first = 0;  // power of ten of the first digit
  const int n = round_digits(value, digits, first);
  const int e = first - n + 1;  // power of ten of the last digit
  const auto put = [&](const char* from, int count) {
    for (int k = 0; k < count; ++k) out[len++] = from[k];
  };
  const auto zeros = [&](int count) {
    for (int k = 0; k < count; ++k) out[len++] = '0';
  };
  if (std::abs(e) <= 7 && n + e <= 7) {
    if (e >= 0) {
      put(digits, n);
      zeros(e);
    } else if (n + e > 0) {
      put(digits, n + e);
      out[len++] = '.';
      put(digits + n + e, -e);
    } else {
      out[len++] = '.';
      zeros(-(n + e));
      put(digits, n);
    }
    return len;
  }
  out[len++] = digits[0];
  if (n > 1) {
    out[len++] = '.';
    put(digits + 1, n - 1);
  }
  len += std::snprintf(out + len, 16, "E%c%02d", first < 0 ? '-' : '+', std::abs(first));
  return len;
}

}  // namespace

std::string number_text(float value) {
  char out[32];
  return std::string(out, static_cast<std::size_t>(number_chars(value, out)));
}

std::string number_text(std::int32_t value) {
  const std::int64_t v = value;
  return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v);
}

std::string short_text(float value) {
  char out[32];
  const int len = number_chars(value, out);
  const int skip = value < 0 ? 0 : 1;  // the sign stays, the blank goes
  return std::string(out + skip, static_cast<std::size_t>(len - skip));
}

std::string short_text(std::int32_t value) {
  return number_text(value).substr(value < 0 ? 0 : 1);
}

float round_to_thousandth(float value) {
  if (!std::isfinite(value)) return value;
  // CLNG(value * 1000) / 1000 in double, halves to even (12.0625 -> 12.062),
  // without the 32-bit limit of CLNG (a single that large is whole anyway);
  // a result of zero is a plain zero, never a negative one.
  const double r = std::nearbyint(static_cast<double>(value) * 1000.0) / 1000.0;
  if (r == 0) return 0.0f;
  return static_cast<float>(r);
}

float floor_to_thousandth(float value) {
  if (!std::isfinite(value)) return value;
  // The fraction's thousandths in single precision on purpose: the product
  // is rounded to a single before its floor is taken, which keeps 0.35 at
  // .35 (in double it would become .349).  The whole part and the
  // thousandths are then joined without a second rounding, so the result
  // is the single nearest to the cut decimal: joined in single precision,
  // -9.447 would be written -9.447001 and -0.001 as -9.999871E-04.
  const float whole = std::floor(value);
  const float fraction = value - whole;
  const float thousandths = std::floor(fraction * 1000.0f);
  const float cut = static_cast<float>(static_cast<double>(whole) +
                                       static_cast<double>(thousandths) / 1000.0);
  return cut == 0.0f ? 0.0f : cut;
}

}  // namespace cad
