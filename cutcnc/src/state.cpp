/*
 * Holds the one controller state that the program shares and turns its axis counters into
 * millimetres: 250 counts at 100 per mm give 2.5.
 */
#include "cutcnc/state.h"

namespace cutcnc {

ControllerState ctl;

void reset_state() { ctl = ControllerState{}; }

float counter_mm_x() { return static_cast<float>(ctl.counters.x) / ctl.constants.counts_per_mm_x; }
float counter_mm_y() { return static_cast<float>(ctl.counters.y) / ctl.constants.counts_per_mm_y; }

void targets_from_counters() {
  ctl.targets.x = counter_mm_x();
  ctl.targets.y = counter_mm_y();
}

}  // namespace cutcnc
