// The numeric conventions of the programs: CINT/CLNG rounding, INT, FIX,
// integer division, VAL, picture formatting of the read-outs, and the small
// text helpers (ASCII upper case, trimming blanks).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "plat/platform.h"

namespace plat {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// "&H..." / "&O..." / "&..." (octal): the value as BASIC gives it, a 16-bit
// integer when it fits in four hex digits' worth, else 32 bits.
double val_radix(std::string_view s, std::size_t i) {
  int base = 8;
  while (i < s.size() && is_blank(s[i])) ++i;
  if (i < s.size() && (s[i] == 'H' || s[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < s.size() && (s[i] == 'O' || s[i] == 'o')) {
    ++i;
  }
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    if (is_blank(s[i])) continue;
    const int d = digit_value(s[i]);
    if (d >= base) break;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    if (v > 0xFFFFFFFFu) return 0;  // overflow: no number
  }
  if (v <= 0xFFFF) return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
  return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

// The rounded decimal digits of |x| to `decimals` places, half away from
// zero on the exact binary value: integer digits ("0" when none) and the
// fraction digits.
void decimal_digits(double ax, int decimals, std::string& int_part, std::string& frac_part) {
  // A short expansion decides almost every case; only a tail that looks
  // like an exact half ("5000..." or "4999...") needs the full expansion.
  auto expand = [&](int extra) {
    const int prec = decimals + extra;
    // The common case (a read-out of a few digits) without the C library's
    // two passes; the same digits, correctly rounded at `prec`.
    char quick[128];
    if (const auto r = std::to_chars(quick, quick + sizeof quick, ax, std::chars_format::fixed, prec);
        r.ec == std::errc())
      return std::string(quick, r.ptr);
    // The long expansion: a sign, 309 integer digits, the point and the
    // fraction digits fit with room to spare.
    std::string s(static_cast<std::size_t>(prec) + 400, '\0');
    const auto r = std::to_chars(s.data(), s.data() + s.size(), ax, std::chars_format::fixed, prec);
    s.resize(r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - s.data()) : 0);
    return s;
  };
  // Six digits past the last place, correctly rounded, decide unless they
  // read 500000 or 499999 (the exact tail may lie on either side of the half).
  constexpr int kTail = 6;
  std::string s = expand(kTail);
  auto tail_ambiguous = [&](const std::string& t) {
    const std::string rest = t.substr(t.size() - kTail);
    return (rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos) ||
           (rest[0] == '4' && rest.find_first_not_of('9', 1) == std::string::npos);
  };
  if (tail_ambiguous(s)) s = expand(1100);
  const std::size_t dot = s.find('.');
  std::string ip = s.substr(0, dot);
  std::string fp = s.substr(dot + 1);
  const bool up = fp[static_cast<std::size_t>(decimals)] >= '5';
  std::string digits = ip + fp.substr(0, static_cast<std::size_t>(decimals));
  if (up) {
    std::size_t k = digits.size();
    while (k > 0) {
      --k;
      if (digits[k] == '9') {
        digits[k] = '0';
      } else {
        ++digits[k];
        break;
      }
      if (k == 0) digits.insert(digits.begin(), '1');
    }
  }
  const std::size_t nint = digits.size() - static_cast<std::size_t>(decimals);
  int_part = digits.substr(0, nint);
  frac_part = digits.substr(nint);
  const auto nz = int_part.find_first_not_of('0');
  int_part = nz == std::string::npos ? "0" : int_part.substr(nz);
}

}  // namespace

double val(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  if (i < s.size() && s[i] == '&') return val_radix(s, i + 1);
  // Gather the number without its blanks, then let strtod convert it.
  std::string num;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
  bool digits = false, dot = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (is_blank(c)) continue;
    if (c >= '0' && c <= '9') {
      num += c;
      digits = true;
    } else if (c == '.' && !dot) {
      num += c;
      dot = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::string ex = "e";
    std::size_t j = i + 1;
    while (j < s.size() && is_blank(s[j])) ++j;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex += s[j++];
    bool exp_digits = false;
    for (; j < s.size(); ++j) {
      if (is_blank(s[j])) continue;
      if (s[j] < '0' || s[j] > '9') break;
      if (ex.size() < 8) ex += s[j];  // more exponent digits overflow anyway
      exp_digits = true;
    }
    if (exp_digits) num += ex;
  }
  double v = std::strtod(num.c_str(), nullptr);
  if (std::isinf(v)) v = std::copysign(std::numeric_limits<double>::max(), v);
  return v;
}

std::string format_picture(std::string_view picture, double value) {
  // The numeric field: an optional '+', '#' digit positions with at most one
  // '.', an optional trailing '-'.  Other characters print as they are.
  std::size_t start = picture.find_first_of("#.");
  while (start != std::string_view::npos && picture[start] == '.' &&
         (start + 1 >= picture.size() || picture[start + 1] != '#'))
    start = picture.find_first_of("#.", start + 1);
  if (start == std::string_view::npos) return std::string(picture);
  std::size_t end = start;
  int int_pos = 0, decimals = 0;
  bool has_dot = false;
  for (; end < picture.size(); ++end) {
    const char c = picture[end];
    if (c == '#') {
      (has_dot ? decimals : int_pos)++;
    } else if (c == '.' && !has_dot) {
      has_dot = true;
    } else {
      break;
    }
  }
  const bool plus = start > 0 && picture[start - 1] == '+';
  const bool trailing_minus = end < picture.size() && picture[end] == '-';
  const std::size_t field_start = plus ? start - 1 : start;
  const std::size_t field_end = trailing_minus ? end + 1 : end;
  const std::size_t width = field_end - field_start;

  if (std::isnan(value)) value = 0;
  if (std::isinf(value)) value = std::copysign(std::numeric_limits<double>::max(), value);
  const bool negative = std::signbit(value) && value != 0;
  std::string ip, fp;
  decimal_digits(std::fabs(value), decimals, ip, fp);
  std::string sign;
  if (plus) sign = negative ? "-" : "+";
  else if (negative && !trailing_minus) sign = "-";
  const std::string suffix = trailing_minus ? (negative ? "-" : " ") : "";
  const std::string frac = has_dot ? "." + fp : "";
  // The sign and the integer digits share the digit positions (and the '+'
  // position); a lone zero before the point is printed when there is room.
  const std::size_t room = static_cast<std::size_t>(int_pos) + (plus ? 1 : 0);
  std::string lead = sign + ip;
  bool overflow = lead.size() > room;
  if (ip == "0" && overflow && has_dot && sign.size() <= room) {
    lead = sign;
    overflow = false;
  }
  std::string body = lead + frac + suffix;
  if (overflow) body.insert(0, 1, '%');
  else if (body.size() < width) body.insert(0, width - body.size(), ' ');
  return std::string(picture.substr(0, field_start)) + body + std::string(picture.substr(field_end));
}

std::string ucase(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string ltrim(std::string_view text) {
  const auto p = text.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(text.substr(p));
}

std::string rtrim(std::string_view text) {
  const auto p = text.find_last_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(text.substr(0, p + 1));
}

}  // namespace plat
