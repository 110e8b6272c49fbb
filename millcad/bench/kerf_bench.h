// What the milling and cutting editors' generator benchmarks share: a long
// contour of 1,000 elements (a zigzag of lines with an arc at every fifth
// corner) and a headless editor drawing it with the tool marker of a
// 0.4 kerf on the left, absolute, with no animation delay.
#pragma once
#include <cstdint>

#include "cad/editor.h"
#include "cad/toolpath.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace cad::bench {

inline ContourArray long_contour() {
  ContourArray c;
  c.set(1, {0, -250, 0, 0});
  float x = -250, y = 0;
  for (int k = 2; k <= 1001; ++k) {
    x += 0.5f;
    y = (k % 2 == 0) ? 3.0f : 0.0f;
    // Every fifth element a counter-clockwise or clockwise arc of radius 4
    // over the same chord.
    const i16 kind = k % 5 == 0 ? static_cast<i16>(2 + (k / 5) % 2) : i16(1);
    c.set(k, {kind, x, y, kind == 1 ? 0.0f : 4.0f});
  }
  c.elements = 1000;
  return c;
}

// The headless editor of `program`, its work-file names given by
// `set_names`, ready to generate: P1 G90, corrector D1, side 42, kerf 0.4,
// safe distance 1, the marker shown.
inline void start_editor(const char* program, void (*set_names)()) {
  plat::testing::init_headless(program);
  plat::testing::set_idle_limit(0);
  plat::screen_mode();
  ed = EditorState{};
  set_names();
  ed.block.step = 2;
  ed.params.p[1] = "G90";
  ed.params.p[8] = "D1";
  ed.num.abs_code = 90;
  ed.offset.side = 42;
  ed.num.cutter_diameter = 0.4f;
  ed.num.safe_distance = 1;
  ed.sprite.animation_delay_ms = 0;
}

inline void show_marker() {
  std::int16_t marker = 23;
  draw_element(marker);
}

}  // namespace cad::bench
