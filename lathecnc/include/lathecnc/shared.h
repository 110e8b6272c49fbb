// Procedures of the virtual lathe that the cutting-table controller links as
// well: the arc centre of an R arc, the grid under the tool-path plot and
// the start-up and restart hooks.  They keep no state of their own.
#pragma once
#include <cstdint>

namespace lathecnc {

// The centre of the arc of radius r from (start_x, start_z) to (end_x,
// end_z), written into (start_x, start_z).  Motion code 2 turns clockwise,
// 3 counter-clockwise in the (X, Z) plane (the angle atan2(z - zc, x - xc)
// falls for 2, rises for 3); the centre is that of the arc of at most a half
// circle in that direction.  A radius shorter than half the chord (also a
// negative one) is raised to it, and r returns the radius used.  Start and
// end within 0.002 of each other give their midpoint; any other motion code
// gives the centre (0, 0).
void arc_center(float& start_x, float& start_z, float& end_x, float& end_z,
                float& r, std::int16_t& motion);

// The plot grid in colour 11 inside the current viewport: lines every 10
// pixels, horizontal from y 0 to 250 across x 0-500, vertical from x 0 to
// 500 across y 0-250.
void draw_plot_grid();

// Where the drives would be set up at start, and restarted (M10).  The
// machines drive no hardware: both do nothing.
void hook_startup();
void hook_restart();

}  // namespace lathecnc
