#include <cstdint>

#include "millcnc/cnc_screen.h"

namespace cnc {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

float read_number(const char* cells, int size, std::int16_t& p) {
  if (p < 0) p = 0;
  std::int64_t whole = 0;
  while (p < size && is_digit(cells[p])) {
    if (whole < 100000000000LL) whole = whole * 10 + (cells[p] - '0');
    ++p;
  }
  std::int64_t thousandths = 0;
  if (p < size && (cells[p] == '.' || cells[p] == ',')) {
    ++p;
    int digits = 0;
    while (p < size && is_digit(cells[p])) {
      const int d = cells[p] - '0';
      if (digits < 3) thousandths = thousandths * 10 + d;
      else if (digits == 3 && d >= 5) thousandths += 1;  // rounds the third
      if (digits < 4) ++digits;
      ++p;
    }
    for (int k = digits; k < 3; ++k) thousandths *= 10;
  }
  return static_cast<float>(double(whole) + double(thousandths) / 1000.0);
}

}  // namespace cnc
