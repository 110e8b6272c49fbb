#include "millcnc/cnc_screen.h"

namespace cnc {

int parse_port(std::string_view text) {
  std::string t = plat::ucase(plat::ltrim(plat::rtrim(text)));
  int base = 10;
  if (t.rfind("&H", 0) == 0 || t.rfind("0X", 0) == 0) {
    base = 16;
    t.erase(0, 2);
  }
  if (t.empty() || t.size() > 5) return -1;
  int v = 0;
  for (const char c : t) {
    const int d = (c >= '0' && c <= '9') ? c - '0'
                  : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                         : -1;
    if (d < 0) return -1;
    v = v * base + d;
  }
  return v <= 0x7FFF ? v : -1;
}

std::int16_t port_setting(std::string_view name, std::string_view fallback) {
  int v = parse_port(plat::setting(name, fallback));
  if (v < 0) v = parse_port(fallback);
  return static_cast<std::int16_t>(v < 0 ? 0 : v);
}

bool jog_key_released() {
  switch (plat::inp(0x60)) {
    case 0xC8: case 0xD0: case 0xCB: case 0xCD: case 0xC9: case 0xD1: case 0xAA:
      return true;
    default:
      return false;
  }
}

void mask_keyboard() { plat::outp(0x21, plat::inp(0x21) | 2); }

void unmask_keyboard() { plat::outp(0x21, plat::inp(0x21) & ~2); }

}  // namespace cnc
