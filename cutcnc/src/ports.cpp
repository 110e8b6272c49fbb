// The cutting table's electronics as the controller sees them: two 8255
// chips set up with 92h, two valve outputs (active low), a status input and
// the timer count at 302h.  Every port number and the timer base count are
// settings; the bus is the platform's, in memory and logged.
#include <csignal>
#include <cstdlib>
#include <exception>

#include "cutcnc/controller.h"
#include "plat/program_end.h"

namespace cutcnc {

namespace {

std::int16_t number_setting(std::string_view name, std::int16_t fallback, int low, int high) {
  const std::string v = plat::setting(name);
  if (v.empty()) return fallback;
  const double d = plat::val(v);
  if (!(d >= low && d <= high)) return fallback;
  return plat::cint(d);
}

volatile std::sig_atomic_t g_exit_safety = 0;

void all_off_at_exit() { valves_all_off_now(); }

[[noreturn]] void all_off_on_fault() {
  valves_all_off_now();
  std::_Exit(3);
}

}  // namespace

void load_port_settings() {
  CuttingTablePorts& p = ctl.ports;
  p.control1 = cnc::port_setting("CNC_CUTCNC_CONTROL1", "&H303");
  p.control2 = cnc::port_setting("CNC_CUTCNC_CONTROL2", "&H307");
  p.out_a = cnc::port_setting("CNC_CUTCNC_PORT_A", "&H306");
  p.out_b = cnc::port_setting("CNC_CUTCNC_PORT_B", "&H308");
  p.status = cnc::port_setting("CNC_CUTCNC_STATUS", "&H300");
  p.timer = cnc::port_setting("CNC_CUTCNC_TIMER", "&H302");
  // The largest count written is base * 8 (the ramp and the slow-down
  // together), which must stay a 16-bit count.
  p.timer_base = number_setting("CNC_CUTCNC_TIMER_BASE", 1000, 1, 8191);
  p.configured = 1;
  // An end that cannot run the exit handlers (a fault, a lost display)
  // still sets both valves off.
  plat::set_fault_port_bytes({{p.out_a, 0xFF}, {p.out_b, 0xFF}});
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
