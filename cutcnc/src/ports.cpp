// The cutting table's electronics as the controller sees them: two 8255
// chips set up with 92h, two valve outputs (active low), a status input and
// the timer count at 302h.  Every port number and the timer base count are
// settings; the bus is the platform's, in memory and logged.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "cutcnc/controller.h"
#include "millcnc/cnc_screen.h"
#include "plat/cp866.h"
#include "plat/program_end.h"

namespace cutcnc {

namespace {

// The table's ports as settings, with the numbers the controller takes
// when a setting is not given.
struct PortEntry {
  const char* name;
  const char* fallback;
  std::int16_t CuttingTablePorts::*port;
};
constexpr PortEntry kPortEntries[] = {
    {"CNC_CUTCNC_CONTROL1", "&H303", &CuttingTablePorts::control1},
    {"CNC_CUTCNC_CONTROL2", "&H307", &CuttingTablePorts::control2},
    {"CNC_CUTCNC_PORT_A", "&H306", &CuttingTablePorts::out_a},
    {"CNC_CUTCNC_PORT_B", "&H308", &CuttingTablePorts::out_b},
    {"CNC_CUTCNC_STATUS", "&H300", &CuttingTablePorts::status},
    {"CNC_CUTCNC_TIMER", "&H302", &CuttingTablePorts::timer},
};
constexpr int kPortCount = sizeof kPortEntries / sizeof kPortEntries[0];

// Ports of the keyboard that the controller itself reads and writes: the
// keyboard data port (the key-release codes of the stop test and jogging)
// and the interrupt controller's mask (the keyboard interrupt masked while
// a key is held).  A valve there would switch with every key.
constexpr int kKeyboardData = 0x60, kInterruptMask = 0x21;

// The largest count written is base * 8 (the ramp and the slow-down
// together), which must stay a 16-bit count.
constexpr int kTimerBaseLow = 1, kTimerBaseHigh = 8191;

std::string hex_port(int port) {
  char b[16];
  std::snprintf(b, sizeof b, "%Xh", static_cast<unsigned>(port));
  return b;
}

// "Настройка NAME=value: <detail> (из <source>)!" for a setting that was
// given; where it came from goes last, as the message line shows what fits.
std::string setting_fault(std::string_view name, std::string_view value,
                          std::string_view detail) {
  const std::string where = plat::setting_source(name);
  const std::string from =
      where == "environment" ? std::string("окружения"_cp) : plat::from_utf8(where);
  return std::string("Настройка "_cp) + std::string(name) + "=" + plat::from_utf8(value) + ": " +
         std::string(detail) + " (" + std::string("из "_cp) + from + ")!";
}

bool whole_decimal(std::string_view t) {
  if (t.empty() || t.size() > 9) return false;
  for (const char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

volatile std::sig_atomic_t g_exit_safety = 0;

void all_off_at_exit() { valves_all_off_now(); }

[[noreturn]] void all_off_on_fault() {
  valves_all_off_now();
  std::_Exit(3);
}

}  // namespace

std::string load_port_settings() {
  CuttingTablePorts p = ctl.ports;
  std::string value[kPortCount];
  for (int i = 0; i < kPortCount; ++i) {
    const PortEntry& e = kPortEntries[i];
    const bool given = !plat::setting_source(e.name).empty();
    value[i] = plat::setting(e.name, e.fallback);
    const int port = cnc::parse_port(value[i]);
    if (port < 0)
      return setting_fault(e.name, value[i], "не номер порта"_cp);
    if (port == kKeyboardData || port == kInterruptMask)
      return setting_fault(e.name, value[i],
                           std::string("порт "_cp) + hex_port(port) + std::string(" занят клавиатурой"_cp));
    for (int j = 0; j < i; ++j) {
      if (p.*kPortEntries[j].port != port) continue;
      // The one that was given is named (the defaults never share a port).
      const int named = given ? i : j, other = given ? j : i;
      return setting_fault(kPortEntries[named].name, value[named],
                           std::string("порт "_cp) + hex_port(port) + std::string(" уже у "_cp) +
                               kPortEntries[other].name);
    }
    p.*e.port = static_cast<std::int16_t>(port);
  }
  constexpr const char* kBase = "CNC_CUTCNC_TIMER_BASE";
  if (!plat::setting_source(kBase).empty()) {
    const std::string base = plat::setting(kBase);
    const std::string t = plat::ltrim(plat::rtrim(base));
    const int v = whole_decimal(t) ? std::atoi(t.c_str()) : 0;
    if (v < kTimerBaseLow || v > kTimerBaseHigh)
      return setting_fault(kBase, base, "нужно целое от 1 до 8191"_cp);
    p.timer_base = static_cast<std::int16_t>(v);
  } else {
    p.timer_base = 1000;
  }
  p.configured = 1;
  ctl.ports = p;
  // An end that cannot run the exit handlers (a fault, a lost display)
  // still sets both valves off.
  plat::set_fault_port_bytes({{p.out_a, 0xFF}, {p.out_b, 0xFF}});
  return std::string();
}

void write_port_setup() {
  const CuttingTablePorts& p = ctl.ports;
  plat::outp(p.control1, 0x92);
  plat::outp(p.control2, 0x92);
  plat::outp(p.out_a, 0xFF);
  plat::outp(p.out_b, 0xFF);
}

void hold_seconds(double seconds) {
  if (!(seconds > 0)) return;
  // The platform's wait is exact: virtual time headless, the monotonic
  // clock in the window (safe across midnight either way).
  const double ms = seconds * 1000.0;
  plat::sleep_ms(ms > 86400000.0 ? 86400000 : static_cast<int>(ms + 0.5));
}

void set_output_bits(std::int16_t port, std::int16_t mask, std::int16_t mode, float hold) {
  int v = plat::inp(port);
  if (mode == 1)
    v |= mask;
  else
    v &= 255 - mask;
  plat::outp(port, v & 0xFF);
  hold_seconds(hold);
}

bool status_bit(int bit) { return (plat::inp(ctl.ports.status) & bit) != 0; }

void write_timer_count(std::int32_t count) {
  const std::int32_t high = plat::idiv(count, 256);
  plat::outp(ctl.ports.timer, count - 256 * high);
  plat::outp(ctl.ports.timer, high);
}

void valves_all_off_now() {
  if (!ctl.ports.configured) return;
  plat::outp(ctl.ports.out_a, 0xFF);
  plat::outp(ctl.ports.out_b, 0xFF);
}

void install_exit_safety() {
  if (g_exit_safety) return;
  g_exit_safety = 1;
  std::atexit(all_off_at_exit);
  std::set_terminate(all_off_on_fault);
}

}  // namespace cutcnc
