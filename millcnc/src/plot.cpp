// The three-view tool-path plot: plan (XY), front (XZ) and side (ZY) views
// in one viewport, a dot cursor per view at the tool, the path drawn behind
// it, drill marks, and the X, Y, Z read-outs on row 7.
#include <string>

#include "millcnc/cnc_screen.h"
#include "millcnc/controller.h"
#include "millcnc/motion.h"

namespace millcnc {

namespace {

// The area of each view (viewport pixels) and its default origin.
struct ViewArea {
  int x1, y1, x2, y2;
  std::int16_t origin_x, origin_y;
};
constexpr ViewArea kAreas[3] = {
    {120, 100, 500, 300, 300, 180},  // XY: +X right, +Y up
    {120, 0, 500, 92, 300, 10},      // XZ: +X right, +Z up
    {0, 100, 110, 300, 10, 180},     // ZY: +Z left, +Y up
};

// The tool dot is 5 x 5 pixels, put centred on the cursor.  Each put
// toggles it; a put that would reach outside the viewport is skipped, and
// so is the put that would take it away again.
void toggle_cursors() {
  for (const PlotView& v : ctl.views)
    cnc::put_sprite(v.cursor_x - 2, v.cursor_y - 2, ctl.tool_dot);
}

// Offset in pixels of `counts` on an axis at the grid step in force.
float pixels(std::int32_t counts, float counts_per_mm) {
  float grid = ctl.constants.grid_step;
  if (!(grid > 0)) grid = 1;
  return float(counts) / (counts_per_mm * grid) * 10.0f;
}

void clear_views(bool first) {
  for (const ViewArea& a : kAreas) plat::fill_box(a.x1, a.y1, a.x2, a.y2, 1);
  draw_plot_grid();
  // The axis mark: X to the right, Z up, Y up and to the right.
  plat::set_graphics_cursor(15, 48);
  plat::draw("C14 NR24 NU20 NE20");
  text_at(10, 2, "+Z");
  text_at(11, 8, "+X");
  text_at(10, 7, "+Y");
  for (int i = 0; i < 3; ++i) {
    PlotView& v = ctl.views[i];
    if (first) {
      v.origin_x = kAreas[i].origin_x;
      v.origin_y = kAreas[i].origin_y;
    }
    plat::set_graphics_cursor(v.origin_x, v.origin_y);
    plat::draw("C6 U10 D20 U10 R10 L20");
    if (first) {
      v.cursor_x = v.last_x = v.origin_x;
      v.cursor_y = v.last_y = v.origin_y;
    }
  }
}

void show_readouts() {
  text_at(7, 2, "X" + plat::format_picture("####.###", counter_mm_x()));
  text_at(7, 25, "Y" + plat::format_picture("####.###", counter_mm_y()));
  text_at(7, 50, "Z" + plat::format_picture("####.###", counter_mm_z()));
}

}  // namespace

void view_point(int view, std::int16_t& x, std::int16_t& y) {
  const MachineConstants& k = ctl.constants;
  const PlotView& v = ctl.views[view];
  const float px = pixels(ctl.counters.x, k.counts_per_mm_x);
  const float py = pixels(ctl.counters.y, k.counts_per_mm_y);
  const float pz = pixels(ctl.counters.z, k.counts_per_mm_z);
  switch (view) {
    case kViewXY:
      x = plat::cint(double(v.origin_x) + px);
      y = plat::cint(double(v.origin_y) - py);
      break;
    case kViewXZ:
      x = plat::cint(double(v.origin_x) + px);
      y = plat::cint(double(v.origin_y) - pz);
      break;
    default:
      x = plat::cint(double(v.origin_x) - pz);
      y = plat::cint(double(v.origin_y) - py);
      break;
  }
}

void draw_plot_grid() {
  constexpr int c = 11;
  for (int y = 0; y <= 300; y += 10) plat::line(120, y, 500, y, c);
  for (int x = 120; x <= 500; x += 10) plat::line(x, 0, x, 300, c);
  for (int y = 100; y <= 300; y += 10) plat::line(0, y, 120, y, c);
  for (int x = 0; x <= 120; x += 10) plat::line(x, 100, x, 300, c);
}

void plot_tool_path(std::int16_t mode) {
  plat::set_viewport(kPlotX1, kPlotY1, kPlotX2, kPlotY2);
  const bool views = mode == kPlotFirst || mode == kPlotClear || mode == kPlotPath ||
                     mode == kPlotCursors || mode == kPlotDrill;
  if (views) {
    toggle_cursors();  // take the dots away
    if (mode == kPlotFirst || mode == kPlotClear) {
      clear_views(mode == kPlotFirst);
    } else {
      const int colour =
          ctl.feed.current == ctl.constants.fmax ? kRapidColour : kFeedColour;
      for (int i = 0; i < 3; ++i) {
        PlotView& v = ctl.views[i];
        view_point(i, v.cursor_x, v.cursor_y);
        if (mode == kPlotPath) plat::line(v.last_x, v.last_y, v.cursor_x, v.cursor_y, colour);
        v.last_x = v.cursor_x;
        v.last_y = v.cursor_y;
      }
      if (mode == kPlotDrill)
        plat::circle(ctl.views[kViewXY].cursor_x, ctl.views[kViewXY].cursor_y, 2, 12);
    }
    toggle_cursors();  // and put them at their places
  }
  show_readouts();
  plat::reset_viewport();
}

}  // namespace millcnc
