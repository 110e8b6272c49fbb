// The three-view tool-path plot: plan (XY), front (XZ) and side (ZY) views
// in one viewport, a dot cursor per view at the tool, the path drawn behind
// it, drill marks, and the X, Y, Z read-outs on row 7.
#include <algorithm>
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

// The read-out of one axis: its letter and the millimetres with the picture
// "####.###".  A count is a whole number of thousandths at 250 counts per
// mm, so the text is made from the integers; other scales go through the
// picture formatting.
void show_readout(const std::string& row, int col, char letter, std::int32_t counts,
                  float counts_per_mm) {
  char text[24];
  int n = 0;
  text[n++] = letter;
  const double thousandths = double(counts) * 1000.0 / double(counts_per_mm);
  const std::int64_t t = std::int64_t(thousandths);
  if (double(t) == thousandths) {
    // Digits from the right: three decimals, the point, the whole mm.
    char digits[24];
    int len = 0;
    std::int64_t a = t < 0 ? -t : t;
    for (int i = 0; i < 3; ++i, a /= 10) digits[len++] = char('0' + a % 10);
    digits[len++] = '.';
    do {
      digits[len++] = char('0' + a % 10);
      a /= 10;
    } while (a > 0);
    if (t < 0) digits[len++] = '-';
    if (len > 8) text[n++] = '%';  // wider than the picture
    for (int i = len; i < 8; ++i) text[n++] = ' ';
    while (len > 0) text[n++] = digits[--len];
  } else {
    const std::string f = plat::format_picture("####.###", double(counts) / counts_per_mm);
    for (std::size_t i = 0; i < f.size() && n < int(sizeof text); ++i) text[n++] = f[i];
  }
  // Only the cells that change are printed: the read-outs follow every
  // slice of a move.
  plat::set_color(15);
  for (int i = 0; i < n; ++i)
    if (std::size_t(col - 1 + i) >= row.size() || row[std::size_t(col - 1 + i)] != text[i])
      plat::print_at(7, col + i, std::string_view(text + i, 1));
}

void show_readouts() {
  const MachineConstants& k = ctl.constants;
  const std::string row = plat::screen_row(7);
  show_readout(row, 2, 'X', ctl.counters.x, k.counts_per_mm_x);
  show_readout(row, 25, 'Y', ctl.counters.y, k.counts_per_mm_y);
  show_readout(row, 50, 'Z', ctl.counters.z, k.counts_per_mm_z);
}


// A rectangle of viewport pixels, inclusive.
struct Rect {
  int x1, y1, x2, y2;
  bool meets(const Rect& o) const {
    return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2;
  }
};

Rect dot_rect(int x, int y) { return {x - 2, y - 2, x + 2, y + 2}; }

// One step of the plot: the dots go to (x[i], y[i]), the path drawn behind
// them in `colour` (kPlotPath), a drill mark at the plan view's dot
// (kPlotDrill).  This is what taking all three dots away, drawing and
// putting them back gives; a dot is taken away and put back only where its
// view changes: it moves, the pixel under it takes another colour, or a line
// or the mark of this step reaches under it (a drawing over a dot left in
// place would be put back wrong).
void step_views(std::int16_t mode, const std::int16_t x[3], const std::int16_t y[3],
                int colour) {
  const int vw = kPlotX2 - kPlotX1 + 1, vh = kPlotY2 - kPlotY1 + 1;
  const auto in_view = [&](int px, int py) { return px >= 0 && py >= 0 && px < vw && py < vh; };
  const int dot_centre = ctl.tool_dot.pixels.size() == 25 ? ctl.tool_dot.pixels[12] & 15 : 0;
  bool toggle[3];
  Rect drawn[4];
  int n_drawn = 0;
  for (int i = 0; i < 3; ++i) {
    const PlotView& v = ctl.views[i];
    toggle[i] = x[i] != v.cursor_x || y[i] != v.cursor_y;
    if (!toggle[i] && mode == kPlotPath && in_view(v.cursor_x, v.cursor_y)) {
      // The path's end point under the dot, in this step's colour.
      const bool dot_shown = in_view(v.cursor_x - 2, v.cursor_y - 2) &&
                             in_view(v.cursor_x + 2, v.cursor_y + 2);
      const int under = plat::point(v.cursor_x, v.cursor_y) ^ (dot_shown ? dot_centre : 0);
      toggle[i] = under != colour;
    }
    if (toggle[i] && mode == kPlotPath)
      drawn[n_drawn++] = {std::min<int>(v.last_x, x[i]), std::min<int>(v.last_y, y[i]),
                          std::max<int>(v.last_x, x[i]), std::max<int>(v.last_y, y[i])};
  }
  if (mode == kPlotDrill) drawn[n_drawn++] = dot_rect(x[kViewXY], y[kViewXY]);
  for (int i = 0; i < 3; ++i) {
    const PlotView& v = ctl.views[i];
    for (int k = 0; k < n_drawn && !toggle[i]; ++k)
      toggle[i] = dot_rect(v.cursor_x, v.cursor_y).meets(drawn[k]);
  }
  for (int i = 0; i < 3; ++i)
    if (toggle[i])
      cnc::put_sprite(ctl.views[i].cursor_x - 2, ctl.views[i].cursor_y - 2, ctl.tool_dot);
  for (int i = 0; i < 3; ++i) {
    PlotView& v = ctl.views[i];
    v.cursor_x = x[i];
    v.cursor_y = y[i];
    if (mode == kPlotPath && toggle[i])
      plat::line(v.last_x, v.last_y, v.cursor_x, v.cursor_y, colour);
    v.last_x = v.cursor_x;
    v.last_y = v.cursor_y;
  }
  if (mode == kPlotDrill)
    plat::circle(ctl.views[kViewXY].cursor_x, ctl.views[kViewXY].cursor_y, 2, 12);
  for (int i = 0; i < 3; ++i)
    if (toggle[i])
      cnc::put_sprite(ctl.views[i].cursor_x - 2, ctl.views[i].cursor_y - 2, ctl.tool_dot);
}

}  // namespace

namespace {

// The point of the counters in each view.
void view_points(std::int16_t x[3], std::int16_t y[3]) {
  const MachineConstants& k = ctl.constants;
  const float px = pixels(ctl.counters.x, k.counts_per_mm_x);
  const float py = pixels(ctl.counters.y, k.counts_per_mm_y);
  const float pz = pixels(ctl.counters.z, k.counts_per_mm_z);
  for (int view = 0; view < 3; ++view) {
    const PlotView& v = ctl.views[view];
    const float h = view == kViewZY ? -pz : px;
    const float up = view == kViewXZ ? pz : py;
    x[view] = plat::cint(double(v.origin_x) + h);
    y[view] = plat::cint(double(v.origin_y) - up);
  }
}

}  // namespace

void view_point(int view, std::int16_t& x, std::int16_t& y) {
  std::int16_t xs[3], ys[3];
  view_points(xs, ys);
  x = xs[view];
  y = ys[view];
}

void draw_plot_grid() {
  constexpr int c = 11;
  for (int y = 0; y <= 300; y += 10) plat::line(120, y, 500, y, c);
  for (int x = 120; x <= 500; x += 10) plat::line(x, 0, x, 300, c);
  for (int y = 100; y <= 300; y += 10) plat::line(0, y, 120, y, c);
  for (int x = 0; x <= 120; x += 10) plat::line(x, 100, x, 300, c);
}

void plot_tool_path(std::int16_t mode) {
  plot_views(mode);
  show_readouts();
}

void plot_views(std::int16_t mode) {
  plat::set_viewport(kPlotX1, kPlotY1, kPlotX2, kPlotY2);
  if (mode == kPlotFirst || mode == kPlotClear) {
    toggle_cursors();  // take the dots away
    clear_views(mode == kPlotFirst);
    toggle_cursors();  // and put them back
  } else if (mode == kPlotPath || mode == kPlotCursors || mode == kPlotDrill) {
    std::int16_t x[3], y[3];
    bool moved = false;
    view_points(x, y);
    for (int i = 0; i < 3; ++i)
      moved = moved || x[i] != ctl.views[i].cursor_x || y[i] != ctl.views[i].cursor_y;
    // While no dot moves the views stay as they are: the path drawn so far
    // already ends under the dots.
    if (moved || mode == kPlotDrill) {
      const int colour =
          ctl.feed.current == ctl.constants.fmax ? kRapidColour : kFeedColour;
      step_views(mode, x, y, colour);
    }
  }
  plat::reset_viewport();
}

}  // namespace millcnc
