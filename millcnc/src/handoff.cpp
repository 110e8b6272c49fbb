// Where the interpreter and the run loop hand over to the motion and
// display module: the three-view plot, and the move of a block by its
// motion code.  The arc centre of R words and the drilling cycle's state are
// handed over here as well.
#include "millcnc/controller.h"
#include "millcnc/machining.h"
#include "millcnc/motion.h"

namespace millcnc {

void plot_request(std::int16_t mode) { plot_tool_path(mode); }

void motion_request() { move_by_motion_code(); }

void arc_center_request(float& centre_a, float& centre_b, float start_a,
                        float start_b, float end_a, float end_b, float r,
                        std::int16_t motion) {
  centre_a = start_a;
  centre_b = start_b;
  arc_center(centre_a, centre_b, end_a, end_b, r, motion);
}

void end_drilling_cycle() { ctl.drilling.active = 0; }

}  // namespace millcnc
