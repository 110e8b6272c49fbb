// An arc block that the turning editor writes runs on the lathe around the
// centre the editor drew it with: for the same chord and radius, the
// editor's centre of an arc element and the lathe's centre of the G2 or G3
// move the editor writes for it agree, in every direction of travel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cad/hooks.h"
#include "lathecnc/shared.h"

namespace {

struct Chord {
  const char* name;
  float zs, xs, ze, xe, r;  // editor coordinates: Z across, X a radius
};

const Chord kChords[] = {
    {"towards minus Z, X growing", 0, 0, -10, 10, 10},
    {"towards minus Z, X falling", 0, 10, -10, 0, 10},
    {"towards plus Z, X growing", -10, 0, 0, 10, 10},
    {"towards plus Z, X falling", -10, 10, 0, 0, 10},
    {"level in X, minus Z", 0, 20, -30, 20, 25},
    {"level in X, plus Z", -30, 20, 0, 20, 25},
    {"level in Z, X growing", -5, 10, -5, 30, 12},
    {"level in Z, X falling", -5, 30, -5, 10, 12},
    {"half circle", 0, 5, -8, 5, 4},
    {"radius short of the chord", 0, 0, -6, 8, 2},
    {"uneven values", -12.345f, 7.25f, -31.5f, 18.125f, 16.5f},
};

class EditorArcOnLathe : public ::testing::TestWithParam<Chord> {};

TEST_P(EditorArcOnLathe, SameCentreBothWays) {
  const Chord& c = GetParam();
  for (std::int16_t kind : {std::int16_t{2}, std::int16_t{3}}) {
    SCOPED_TRACE(kind == 2 ? "G2" : "G3");
    // The editor: an element of kind 2 finds its centre with code 3, kind 3
    // with code 2 (as its drawing and its program writer do).
    float zc = c.zs, xc = c.xs, ze = c.ze, xe = c.xe, r_editor = c.r;
    std::int16_t code = kind == 2 ? 3 : 2;
    cad::arc_center(zc, xc, ze, xe, r_editor, code);
    // The lathe: the block G<kind> from the start to the end with R.
    float x = c.xs, z = c.zs, ex = c.xe, ez = c.ze, r_lathe = c.r;
    std::int16_t motion = kind;
    lathecnc::arc_center(x, z, ex, ez, r_lathe, motion);
    EXPECT_NEAR(x, xc, 1e-3);
    EXPECT_NEAR(z, zc, 1e-3);
    EXPECT_NEAR(r_lathe, r_editor, 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(Chords, EditorArcOnLathe, ::testing::ValuesIn(kChords),
                         [](const auto& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p)
                             n += (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ? *p : '_';
                           return n;
                         });

}  // namespace
