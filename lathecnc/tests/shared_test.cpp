// The procedures the cutting controller links from the lathe.
#include <gtest/gtest.h>

#include "lathecnc/shared.h"
#include "plat/testing.h"

namespace {

struct ArcCase {
  const char* name;
  float sx, sz, ex, ez, r;
  std::int16_t motion;
  float cx, cz, r_used;
};

// Centres in every direction of travel, both turning senses, a radius too
// short for the chord, a negative radius and a motion code that is no arc.
const ArcCase kArcs[] = {
    {"level in X, G2", 0, 0, 0, 10, 5, 2, 0, 5, 5},
    {"level in X, G3", 0, 0, 0, 10, 5, 3, 0, 5, 5},
    {"half circle through X 20", 10, 0, 10, -20, 10, 2, 10, -10, 10},
    {"G3 towards minus Z: larger X", 0, 0, 10, -10, 10, 3, 10, 0, 10},
    {"G2 towards minus Z: smaller X", 0, 0, 10, -10, 10, 2, 0, -10, 10},
    {"G3 towards plus Z: smaller X", 0, 0, 10, 10, 10, 3, 0, 10, 10},
    {"G2 towards plus Z: larger X", 0, 0, 10, 10, 10, 2, 10, 0, 10},
    {"radius raised to half the chord", 0, 0, 0, 10, 2, 2, 0, 5, 5},
    {"negative radius: half circle", 4, 0, 4, 6, -3, 3, 4, 3, 3},
    {"coincident ends: midpoint", 7, 3, 7.001f, 3, 5, 2, 7.0005f, 3, 5},
    {"no arc code", 3, 4, 5, 6, 2, 1, 0, 0, 2},
};

class ArcCenter : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcCenter, CentreAndRadius) {
  const ArcCase& c = GetParam();
  float x = c.sx, z = c.sz, ex = c.ex, ez = c.ez, r = c.r;
  std::int16_t m = c.motion;
  lathecnc::arc_center(x, z, ex, ez, r, m);
  EXPECT_NEAR(x, c.cx, 1e-3);
  EXPECT_NEAR(z, c.cz, 1e-3);
  EXPECT_NEAR(r, c.r_used, 1e-4);
  EXPECT_EQ(ex, c.ex);
  EXPECT_EQ(ez, c.ez);
}

INSTANTIATE_TEST_SUITE_P(Lathe, ArcCenter, ::testing::ValuesIn(kArcs),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(PlotGrid, LinesEveryTenPixelsInsideTheViewport) {
  plat::testing::init_headless("lathecnc");
  plat::screen_mode();
  plat::set_viewport(10, 130, 510, 390);
  lathecnc::draw_plot_grid();
  EXPECT_EQ(plat::point(0, 0), 11);
  EXPECT_EQ(plat::point(500, 250), 11);
  EXPECT_EQ(plat::point(250, 7), 11);   // on a vertical line
  EXPECT_EQ(plat::point(7, 120), 11);   // on a horizontal line
  EXPECT_EQ(plat::point(5, 5), 0);      // between the lines
  EXPECT_EQ(plat::point(500, 255), 0);  // below the last line
  plat::reset_viewport();
  // Nothing outside the viewport's 500 x 250 area.
  EXPECT_EQ(plat::point(10 + 500, 130 + 260), 0);
  EXPECT_EQ(plat::point(5, 130), 0);
}

TEST(Hooks, StartupAndRestartDoNothing) {
  plat::testing::init_headless("lathecnc");
  plat::screen_mode();
  const auto before = plat::testing::port_log().size();
  lathecnc::hook_startup();
  lathecnc::hook_restart();
  EXPECT_EQ(plat::testing::port_log().size(), before);
}

}  // namespace
