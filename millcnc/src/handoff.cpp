// Where the interpreter and the run loop hand over to the motion and
// display module.  The module's routines (the three-view plot, the straight,
// circular, instant and polar moves, the canned cycles, the cutter offset
// and the arc centre) are called from here; until they are part of the
// machine, a plot request refreshes only the position read-outs and a block
// moves nothing: its targets and modal state are set and the counters stay.
#include "millcnc/controller.h"

namespace millcnc {

void plot_request(std::int16_t mode) {
  (void)mode;  // the views themselves are drawn by the plot
  plat::set_color(15);
  plat::print_at(7, 2, "X" + plat::format_picture("####.##", counter_mm_x()));
  plat::print_at(7, 25, "Y" + plat::format_picture("####.##", counter_mm_y()));
  plat::print_at(7, 50, "Z" + plat::format_picture("####.##", counter_mm_z()));
}

void motion_request() {
  // The move of the block by its motion code (1 and 28 straight, 2 and 3
  // arcs, 62 to 65, 74 and 81 to 89 the cycles), with the end point under
  // cutter offset, is made here by the motion module.
}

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
