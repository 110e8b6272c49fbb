// The white text of the machine screens and the counter arithmetic of their
// moves.
#include <cmath>

#include "millcnc/cnc_screen.h"

namespace cnc {

void text_at(int row, int col, std::string_view text) {
  plat::set_color(15);
  plat::print_at(row, col, text);
}

std::int32_t add_counts(std::int32_t counter, double delta) {
  if (std::isnan(delta)) return counter;
  return plat::clng(double(counter) + delta);
}

bool fits_counts(double mm, double counts_per_mm) {
  return std::fabs(mm * counts_per_mm) <= 2147483647.0;
}

}  // namespace cnc
