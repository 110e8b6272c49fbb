/*
 * Holds the one controller state the other code shares, and converts between its position counters
 * and millimetres by each axis's counts_per_mm.
 */
#include "millcnc/state.h"

namespace millcnc {

ControllerState ctl;

void reset_state() { ctl = ControllerState{}; }

float counter_mm_x() { return static_cast<float>(ctl.counters.x) / ctl.constants.counts_per_mm_x; }
float counter_mm_y() { return static_cast<float>(ctl.counters.y) / ctl.constants.counts_per_mm_y; }
float counter_mm_z() { return static_cast<float>(ctl.counters.z) / ctl.constants.counts_per_mm_z; }

std::int32_t counts_x(float mm) { return plat::clng(mm * ctl.constants.counts_per_mm_x); }
std::int32_t counts_y(float mm) { return plat::clng(mm * ctl.constants.counts_per_mm_y); }
std::int32_t counts_z(float mm) { return plat::clng(mm * ctl.constants.counts_per_mm_z); }

// Makes the tool's actual position the programmed one: 2500 counts at 250 per mm become 10.0.
void targets_from_counters() {
  ctl.targets.x = counter_mm_x();
  ctl.targets.y = counter_mm_y();
  ctl.targets.z = counter_mm_z();
}

}  // namespace millcnc
