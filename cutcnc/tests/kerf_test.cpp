// Kerf compensation: the corner of the two shifted elements at every kind
// of joint, on both sides.
#include "fixture.h"

namespace {

using namespace cutcnc;
using cutcnc::test_support::ControllerTest;

struct Corner {
  const char* what;
  float sx, sy, tx, ty;          // the block
  float i, j;                    // its centre (arcs)
  // Takes 41 as well as the motions 1 to 3, and next_motion takes 40. At such a joint only the
  // other block sets the shift: the line along Y 0 before G40 ends at 10, 1 although the next
  // target is 20, 20.
  std::int16_t motion;
  float nx, ny, ni, nj;          // the next block
  std::int16_t next_motion;
  // May be negative: a corner of two lines then stays where the positive value puts it, while an
  // arc shifts to the other side, radius 11 instead of 9 for G41.
  float half;                    // kerf half-width
  float left_x, left_y, right_x, right_y;  // the new target for G41, G42
};

class Kerf : public ControllerTest {};

TEST_F(Kerf, CornersOnBothSides) {
  const Corner cases[] = {
      {"line-line", 0, 0, 10, 0, 0, 0, 1, 10, 10, 0, 0, 1, 1, 9, 1, 11, -1},
      {"line-line, two collinear blocks", 0, 0, 10, 0, 0, 0, 1, 20, 0, 0, 0, 1, 1, 10, 1, 10, -1},
      {"line-line, obtuse", 0, 0, 10, 0, 0, 0, 1, 20, 10, 0, 0, 1, 1, 9.5858f, 1, 10.4142f, -1},
      {"line-arc", 0, 0, 10, 0, 0, 0, 1, 20, 10, 10, 10, 3, 1, 10, 1, 10, -1},
      {"arc-line", 0, 0, 10, 10, 10, 0, 2, 20, 10, 0, 0, 1, 1, 10, 11, 10, 9},
      {"arc-arc, one centre", 10, 0, 0, 10, 0, 0, 3, -10, 0, 0, 0, 3, 1, 0, 9, 0, 11},
      {"arc-arc, S bend", 0, 0, 10, 0, 5, 0, 2, 20, 0, 15, 0, 3, 1, 11, 0, 9, 0},
      {"switching on before a line", 0, 0, 0, 0, 0, 0, 41, 10, 0, 0, 0, 1, 1, 0, 1, 0, -1},
      {"switching on before an arc", 0, 0, 10, 0, 0, 0, 41, 20, 10, 10, 10, 3, 1, 10, 1, 10, -1},
      {"line before G40", 0, 0, 10, 0, 0, 0, 1, 20, 20, 0, 0, 40, 1, 10, 1, 10, -1},
      {"arc before G40", 10, 0, 0, 10, 0, 0, 3, 0, 20, 0, 0, 40, 1, 0, 9, 0, 11},
      {"negative kerf: lines by its size", 0, 0, 10, 0, 0, 0, 1, 10, 10, 0, 0, 1, -1, 9, 1, 11, -1},
      {"negative kerf: arcs to the other side", 10, 0, 0, 10, 0, 0, 3, 0, 20, 0, 0, 40, -1, 0, 11, 0, 9},
  };
  for (const Corner& c : cases) {
    for (std::int16_t side = 0; side < 2; ++side) {
      ctl.modal.kerf_side = side;
      // The controller holds the full kerf width, so the half-width is doubled here.
      ctl.kerf_value = 2 * c.half;
      ctl.block_values.kerf_d = 0;
      // The current block's centre reaches offset_point through the targets, the next block's
      // through the arguments.
      ctl.targets.i = c.i;
      ctl.targets.j = c.j;
      // offset_point overwrites x and y with the corner, so each side starts again from the
      // unshifted target.
      float x = c.tx, y = c.ty;
      offset_point(c.sx, c.sy, x, y, c.nx, c.ny, c.ni, c.nj, c.motion, c.next_motion);
      EXPECT_NEAR(x, side == 0 ? c.left_x : c.right_x, 1e-3) << c.what << " side " << side;
      EXPECT_NEAR(y, side == 0 ? c.left_y : c.right_y, 1e-3) << c.what << " side " << side;
    }
  }
}

// The F6 value is halved but the program's is added whole: 1 / 2 + 0.5 shifts by 1, giving the
// corner 9, 1.
TEST_F(Kerf, TheProgramKerfAddsToTheF6Value) {
  ctl.modal.kerf_side = 0;
  ctl.kerf_value = 1;            // half 0.5
  ctl.block_values.kerf_d = 0.5f;  // D1
  float x = 10, y = 0;
  offset_point(0, 0, x, y, 10, 10, 0, 0, 1, 1);
  EXPECT_NEAR(x, 9, 1e-4);
  EXPECT_NEAR(y, 1, 1e-4);
}

// The way back shifts to Y -1 while the way out lies on Y 1. These parallels never meet, so there
// is no corner to compute.
TEST_F(Kerf, AReversalTakesTheShiftedEndOfTheCurrentLine) {
  ctl.modal.kerf_side = 0;
  ctl.kerf_value = 2;
  float x = 10, y = 0;
  offset_point(0, 0, x, y, 0, 0, 0, 0, 1, 1);
  EXPECT_NEAR(x, 10, 1e-4);
  EXPECT_NEAR(y, 1, 1e-4);
}

}  // namespace
