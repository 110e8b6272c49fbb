// The tool-path plot in the Z-X plane: Z to the right, X (the radius)
// downwards from the axis of rotation, which is the row of the origin; the
// tool dot at the tool, the path drawn behind it, and the read-outs.
#include <string>

#include "lathecnc/controller.h"
#include "millcnc/cnc_screen.h"

namespace lathecnc {

namespace {

struct Origin {
  std::int16_t x, y;
};
constexpr Origin kOrigins[6] = {{10, 10},  {210, 10},  {420, 10},
                                {420, 120}, {210, 120}, {10, 120}};

void toggle_dot() { cnc::put_sprite(ctl.plot.px - 2, ctl.plot.py - 2, ctl.tool_dot); }

// Only the cells that change are printed: the read-outs follow every slice.
void print_changed(int row, int col, const std::string& text) {
  const std::string now = plat::screen_row(row);
  plat::set_color(15);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t at = std::size_t(col - 1) + i;
    if (at >= now.size() || now[at] != text[i])
      plat::print_at(row, col + int(i), std::string_view(text).substr(i, 1));
  }
}

void show_readouts() {
  print_changed(8, 50, "X" + plat::format_picture("#####.###", 2.0f * x_mm()));
  print_changed(8, 2, "Z" + plat::format_picture("#####.###", z_mm()));
}

void clear_plot() {
  plat::fill_box(0, 0, 500, 250, 1);
  draw_plot_grid();
  plat::set_graphics_cursor(ctl.plot.ox, ctl.plot.oy);
  plat::draw("C6 U10 D20 U10 R10 L20");
}

void set_origin(std::int16_t position) {
  PlotState& p = ctl.plot;
  p.origin = position;
  p.ox = kOrigins[position - 1].x;
  p.oy = kOrigins[position - 1].y;
}

}  // namespace

void plot_pixel(std::int32_t x_counts, std::int32_t z_counts, std::int16_t& px,
                std::int16_t& py) {
  const PlotState& p = ctl.plot;
  const float x = float(x_counts) / ctl.constants.counts_x;
  const float z = float(z_counts) / ctl.constants.counts_z;
  px = plat::cint(double(p.ox) + double(z * p.scale));
  py = plat::cint(double(p.oy) + double(x * p.scale));
}

std::int16_t plot_tool_path(std::int16_t mode) {
  PlotState& p = ctl.plot;
  plat::set_viewport(kPlotX1, kPlotY1, kPlotX2, kPlotY2);
  switch (mode) {
    case kPlotReset:
      set_origin(3);
      clear_plot();
      p.px = p.prev_x = p.ox;
      p.py = p.prev_y = p.oy;
      toggle_dot();
      break;
    case kPlotNextOrigin:
    case kPlotClear:
      if (mode == kPlotNextOrigin) set_origin(static_cast<std::int16_t>(p.origin % 6 + 1));
      clear_plot();
      plot_pixel(ctl.counters.x, ctl.counters.z, p.px, p.py);
      p.prev_x = p.px;
      p.prev_y = p.py;
      toggle_dot();
      break;
    default: {
      show_readouts();
      std::int16_t x = 0, y = 0;
      plot_pixel(ctl.counters.x, ctl.counters.z, x, y);
      // While the dot stands still the plot stays as it is: the path drawn
      // so far already ends under it.
      if (x != p.px || y != p.py) {
        toggle_dot();
        if (mode == kPlotTrace) plat::line(p.prev_x, p.prev_y, x, y, 12);
        p.px = x;
        p.py = y;
        toggle_dot();
      }
      p.prev_x = p.px;
      p.prev_y = p.py;
      break;
    }
  }
  plat::reset_viewport();
  return static_cast<std::int16_t>(p.py);
}

}  // namespace lathecnc
