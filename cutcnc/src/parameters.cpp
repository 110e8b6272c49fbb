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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True while an item follows: blanks and line ends are passed, and the end
// of the text is the end of the file or its DOS end-of-file byte (what
// follows that byte is not read).
bool more_items(cad::ItemReader& r) {
  while (r.pos < r.data.size() &&
         (r.data[r.pos] == ' ' || r.data[r.pos] == '\t' || r.data[r.pos] == '\r' ||
          r.data[r.pos] == '\n'))
    ++r.pos;
  return !r.at_end();
}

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

std::string item_fault(int n, std::string_view what) {
  return std::string("Ошибка в c:\\stanok\\parametr.dat, число "_cp) + std::to_string(n) +
         " (" + std::string(what) + ")!";
}

}  // namespace

std::string read_machine_parameters() {
  cad::ItemReader r{std::string()};
  if (!cad::open_reader(kParameterFile, r)) return std::string("Нет файла c:\\stanok\\parametr.dat!"_cp);

  // The items are cut as in every work file (so "1,,2" holds an empty item
  // and "100,5" two), but each must be wholly a number.
  float v[kItems + 1] = {};
  for (int n = 1; n <= kItems; ++n) {
    if (!more_items(r)) return item_fault(n, "нет числа"_cp);
    // The item is looked at, then read as every work file's number is.
    const std::size_t at = r.pos;
    if (!whole_number(r.number_item())) return item_fault(n, "не число"_cp);
    r.pos = at;
    v[n] = r.number();
    // An integer item must fit 16 bits, as the list input into an integer
    // variable requires.
    if (!is_single_item(n) && !(std::fabs(v[n]) <= 32767.0f))
      return item_fault(n, "переполнение"_cp);
  }
  // A 29th item is one too many: a decimal comma, or an item put twice,
  // would shift every item after it.
  if (more_items(r)) return item_fault(kItems + 1, "лишнее число"_cp);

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
