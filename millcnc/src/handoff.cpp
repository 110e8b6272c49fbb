// Where the interpreter hands a block's words over to the machining
// module: the arc centre of an R word in the plane's two axes, and the end
// of the drilling cycle at G80.
#include "millcnc/controller.h"
#include "millcnc/machining.h"

namespace millcnc {

void arc_center_request(float& centre_a, float& centre_b, float start_a,
                        float start_b, float end_a, float end_b, float r,
                        std::int16_t motion) {
  centre_a = start_a;
  centre_b = start_b;
  arc_center(centre_a, centre_b, end_a, end_b, r, motion);
}

void end_drilling_cycle() { ctl.drilling.active = 0; }

}  // namespace millcnc
