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

}  // namespace cnc
