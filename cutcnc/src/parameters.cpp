// The machine parameters in c:\stanok\parametr.dat: 28 numbers as text in
// the work-file item form, of which the controller uses the I/J flag, the
// decimals of the coordinates, the time quantum, Fmax and the counts per
// millimetre of both axes.  The file is read strictly: items are separated
// as in every work file (blanks, line ends, or blanks around one comma),
// but every item must be wholly a number, and only blanks, line ends and a
// DOS end-of-file byte may follow the 28th.  A file that is missing, short,
// has an item that is no number or one too many, or holds a value that
// would divide by zero or overflow is refused with a message naming the
// item, and nothing of it is used.
#include <cfloat>
#include <cmath>
#include <string_view>

#include "cad/base.h"
#include "cutcnc/controller.h"

namespace cutcnc {

namespace {

constexpr int kItems = 28;

// Item numbers (1-based) the controller uses.
constexpr int kIjFlag = 3, kDecimals = 4, kQuantum = 6, kFmax = 8;
constexpr int kCountsX = 9, kCountsY = 10, kItem11 = 11, kItem20 = 20;

bool is_single_item(int n) { return n == kCountsX || n == kCountsY || n == kItem11; }

constexpr char kEndOfText = 0x1A;  // a DOS editor's end-of-file mark

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The items of the file, cut as the work files' list reading cuts them:
// blanks and line ends before an item are passed; an item ends at a blank,
// a comma, a line end or the end-of-file byte; then its blanks and one
// comma or one line end go with it.  So "1,,2" holds an empty item, and a
// comma inside a number ("100,5") makes two.
struct Items {
  std::string_view data;
  std::size_t pos = 0;

  // False at the end of the text (the end of the file or its end-of-file
  // byte; what follows that byte is not read).
  bool more() {
    while (pos < data.size() && (is_blank(data[pos]) || is_line_end(data[pos]))) ++pos;
    return pos < data.size() && data[pos] != kEndOfText;
  }
  std::string_view next() {
    const std::size_t start = pos;
    while (pos < data.size() && !is_blank(data[pos]) && !is_line_end(data[pos]) &&
           data[pos] != ',' && data[pos] != kEndOfText)
      ++pos;
    const std::string_view item = data.substr(start, pos - start);
    while (pos < data.size() && is_blank(data[pos])) ++pos;
    if (pos < data.size() && data[pos] == ',') {
      ++pos;
    } else if (pos < data.size() && data[pos] == '\r') {
      ++pos;
      if (pos < data.size() && data[pos] == '\n') ++pos;
    } else if (pos < data.size() && data[pos] == '\n') {
      ++pos;
    }
    return item;
  }
};

// A number and nothing else: a sign, digits with at most one point (at
// least one digit), and an exponent E or D with a sign and digits.  "1OO",
// "100.5.1", "12x", "-" or an empty item are not.
bool whole_number(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (is_digit(t[i])) digits = true;
    else if (t[i] == '.' && !point) point = true;
    else break;
  }
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (i >= t.size()) return false;
    while (i < t.size() && is_digit(t[i])) ++i;
  }
  return i == t.size();
}

// The value of a number item, as a single (beyond its range the largest).
float item_value(std::string_view t) {
  const double v = plat::val(t);
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

std::string item_fault(int n, std::string_view what) {
  return std::string("Ошибка в c:\\stanok\\parametr.dat, число "_cp) + std::to_string(n) +
         " (" + std::string(what) + ")!";
}

}  // namespace

std::string read_machine_parameters() {
  std::string bytes;
  if (!plat::file_read_all(kParameterFile, bytes))
    return std::string("Нет файла c:\\stanok\\parametr.dat!"_cp);

  Items items{bytes};
  float v[kItems + 1] = {};
  for (int n = 1; n <= kItems; ++n) {
    if (!items.more()) return item_fault(n, "нет числа"_cp);
    const std::string_view item = items.next();
    if (!whole_number(item)) return item_fault(n, "не число"_cp);
    v[n] = item_value(item);
    // An integer item must fit 16 bits, as the list input into an integer
    // variable requires.
    if (!is_single_item(n) && !(std::fabs(v[n]) <= 32767.0f))
      return item_fault(n, "переполнение"_cp);
  }
  // A 29th item is one too many: a decimal comma, or an item put twice,
  // would shift every item after it.
  if (items.more()) return item_fault(kItems + 1, "лишнее число"_cp);

  const std::int16_t decimals = plat::cint(v[kDecimals]);
  if (decimals < 0 || decimals > 4) return item_fault(kDecimals, "знаков после точки"_cp);
  const std::int16_t quantum = plat::cint(v[kQuantum]);
  if (quantum <= 0) return item_fault(kQuantum, "квант времени"_cp);
  std::int16_t fmax = plat::cint(v[kFmax]);
  if (fmax <= 0) return item_fault(kFmax, "Fmax");
  if (!(v[kCountsX] > 0) || !std::isfinite(v[kCountsX]))
    return item_fault(kCountsX, "отсчетов на мм X"_cp);
  if (!(v[kCountsY] > 0) || !std::isfinite(v[kCountsY]))
    return item_fault(kCountsY, "отсчетов на мм Y"_cp);

  MachineConstants& k = ctl.constants;
  k.ij_incremental = plat::cint(v[kIjFlag]);
  k.coord_divisor = plat::cint(std::pow(10.0, decimals));
  k.quantum_ms = quantum;
  if (fmax > 4000) fmax = 4000;
  k.fmax = fmax;
  k.counts_per_mm_x = v[kCountsX];
  k.counts_per_mm_y = v[kCountsY];
  k.item11 = v[kItem11];
  k.item20 = plat::cint(v[kItem20]);
  return std::string();
}

}  // namespace cutcnc
