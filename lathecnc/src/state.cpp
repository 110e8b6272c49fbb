/*
 * Holds the one shared controller state and converts between counts and millimetres; reset_state
 * puts back its defaults.
 */
#include "lathecnc/state.h"

namespace lathecnc {

ControllerState ctl;

void reset_state() { ctl = ControllerState{}; }

float x_mm() { return static_cast<float>(ctl.counters.x) / ctl.constants.counts_x; }
float z_mm() { return static_cast<float>(ctl.counters.z) / ctl.constants.counts_z; }
std::int32_t counts(float mm) { return plat::clng(mm * 250.0f); }

}  // namespace lathecnc
