// The hardware hooks: the places where a real lathe would drive its
// spindle, turret and position counters.  The virtual machine drives
// nothing; only the port helpers touch the (in-memory) port bus.
#include <cstdlib>

#include "cad/base.h"
#include "lathecnc/controller.h"

namespace lathecnc {

void hook_main_loop() {}
void clear_stop_code() { ctl.stop_code = 0; }
void hook_tool_change(std::int16_t&) {}
void hook_spindle_speed(std::int16_t&) {}
void hook_spindle_speed_alt(std::int16_t&) {}
void read_position_counter(std::int16_t&) {}
void hook_unused_1(std::int16_t&) {}
void hook_unused_3(std::int16_t&, std::int16_t&, std::int16_t&) {}

// Reads the port and writes it back with one bit masked out, so its neighbours keep their state:
// bit 5 gives the mask 255 - 32 = 223. A bit outside 0 to 7 leaves the port alone.
void clear_port_bit(std::int16_t& port, std::int16_t& bit) {
  if (bit < 0 || bit > 7) return;
  plat::outp(port, plat::inp(port) & (255 - (1 << bit)));
}

// Returns the value just written, or the plain reading when the bit number is out of range.
std::int16_t set_port_bit(std::int16_t& port, std::int16_t& bit) {
  if (bit < 0 || bit > 7) return static_cast<std::int16_t>(plat::inp(port));
  const int v = plat::inp(port) | (1 << bit);
  plat::outp(port, v);
  return static_cast<std::int16_t>(v);
}

std::int16_t test_port_bit(std::int16_t& port, std::int16_t& bit) {
  if (bit < 0 || bit > 7) return 0;
  return (plat::inp(port) >> bit) & 1 ? 1 : 0;
}

void wait_seconds(float& seconds) {
  if (seconds > 0) plat::sleep_ms(plat::clng(double(seconds) * 1000.0));
}

// A drive of 0 gets the size of the change without its sign, so callers set change_dir first;
// other drives get the target speed.
void spindle_hook(std::int16_t change, std::int16_t speed) {
  if (ctl.spindle.drive == 0) {
    // Worked out as int because the size of -32768 does not fit 16 bits; it becomes 32767.
    std::int16_t magnitude = static_cast<std::int16_t>(std::abs(int(change)) > 32767 ? 32767 : std::abs(int(change)));
    hook_spindle_speed(magnitude);
  } else {
    hook_spindle_speed_alt(speed);
  }
}

// Stops a turning spindle and remembers its speed, or restarts it at that speed. False means there
// was neither.
bool toggle_spindle() {
  SpindleState& sp = ctl.spindle;
  if (sp.s != 0) {
    sp.change_dir = static_cast<std::int16_t>(1 - sp.change_dir);
    sp.remembered = sp.s;
    spindle_hook(sp.s, 0);
    sp.s = 0;
    return true;
  }
  if (sp.remembered != 0) {
    sp.change_dir = static_cast<std::int16_t>(1 - sp.change_dir);
    sp.s = sp.remembered;
    spindle_hook(sp.s, sp.s);
    return true;
  }
  return false;
}

}  // namespace lathecnc
