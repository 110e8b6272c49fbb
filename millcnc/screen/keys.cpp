#include <cmath>

#include "cad/base.h"
#include "millcnc/cnc_screen.h"

namespace cnc {

namespace {
// An extended key ("\0" + scan code) becomes its scan-code character.
std::string reduce(const std::string& k) {
  if (k.empty()) return k;
  if (k.size() >= 2 && k[0] == '\0') return std::string(1, k[1]);
  return std::string(1, k[0]);
}
}  // namespace

std::string read_key() { return reduce(plat::inkey()); }

std::string wait_read_key() { return reduce(plat::wait_key()); }

bool dwell_until_esc(float seconds) {
  const double wait = std::fmin(double(seconds), 86399.0);
  const double start = plat::timer();
  while (cad::elapsed_seconds(start, plat::timer()) < wait) {
    const std::string k = read_key();
    if (k.size() == 1 && k[0] == kEsc) return true;
  }
  return false;
}

}  // namespace cnc
