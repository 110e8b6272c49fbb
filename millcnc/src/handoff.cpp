// Where the interpreter and the run loop hand over to the motion and
// display module: the three-view plot, and the move of a block by its
// motion code.  The arc centre of R words and the drilling cycle's state are
// kept here as well; the centre keeps what the block's I, J, K words gave it.
#include "millcnc/controller.h"
#include "millcnc/motion.h"

namespace millcnc {

void plot_request(std::int16_t mode) { plot_tool_path(mode); }

void motion_request() { move_by_motion_code(); }

void arc_center_request(float& centre_a, float& centre_b, float start_a,
                        float start_b, float end_a, float end_b, float r,
                        std::int16_t motion) {
  // The centre of an R arc is computed here by the arc-centre procedure;
  // until then the centre keeps what the block's I, J, K words gave it.
  (void)centre_a, (void)centre_b, (void)start_a, (void)start_b;
  (void)end_a, (void)end_b, (void)r, (void)motion;
}

void end_drilling_cycle() { ctl.drilling.active = 0; }

}  // namespace millcnc
