// The machine parameters in c:\stanok\parametr.dat: 28 numbers as text in
// the work-file item form, of which the controller uses the I/J flag, the
// decimals of the coordinates, the time quantum, Fmax and the counts per
// millimetre of both axes.  A file that is missing, short, or holds a value
// that would divide by zero or overflow is refused with a message naming
// the item, and nothing of it is used.
#include <cmath>

#include "cad/base.h"
#include "cutcnc/controller.h"

namespace cutcnc {

namespace {

constexpr int kItems = 28;

// Item numbers (1-based) the controller uses.
constexpr int kIjFlag = 3, kDecimals = 4, kQuantum = 6, kFmax = 8;
constexpr int kCountsX = 9, kCountsY = 10, kItem11 = 11, kItem20 = 20;

bool is_single_item(int n) { return n == kCountsX || n == kCountsY || n == kItem11; }

bool more_items(cad::ItemReader& r) {
  while (r.pos < r.data.size() &&
         (r.data[r.pos] == ' ' || r.data[r.pos] == '\t' || r.data[r.pos] == '\r' ||
          r.data[r.pos] == '\n'))
    ++r.pos;
  return !r.at_end();
}

std::string item_fault(int n, std::string_view what) {
  return std::string("Ошибка в c:\\stanok\\parametr.dat, число "_cp) + std::to_string(n) +
         " (" + std::string(what) + ")!";
}

}  // namespace

std::string read_machine_parameters() {
  cad::ItemReader r{std::string()};
  if (!cad::open_reader(kParameterFile, r)) return std::string("Нет файла c:\\stanok\\parametr.dat!"_cp);

  float v[kItems + 1] = {};
  for (int n = 1; n <= kItems; ++n) {
    if (!more_items(r)) return item_fault(n, "нет числа"_cp);
    v[n] = r.number();
    // An integer item must fit 16 bits, as the list input into an integer
    // variable requires.
    if (!is_single_item(n) && !(std::fabs(v[n]) <= 32767.0f))
      return item_fault(n, "переполнение"_cp);
  }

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
