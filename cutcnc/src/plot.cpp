// The XY plot of the tool path in the viewport (10,130)-(510,390): nine
// origins to choose from, the path in colour 12 behind a dot cursor, pierce
// marks, and the X and Y read-outs on row 7.
#include <string>

#include "cutcnc/controller.h"
#include "lathecnc/shared.h"

namespace cutcnc {

namespace {

constexpr int kX1 = 10, kY1 = 130, kX2 = 510, kY2 = 390;

constexpr std::int16_t kOrigins[9][2] = {{10, 240},  {10, 125},  {10, 10},
                                         {250, 10},  {490, 10},  {490, 125},
                                         {490, 240}, {250, 240}, {250, 125}};

void put_dot(std::int16_t x, std::int16_t y) { cnc::put_sprite(x - 3, y - 3, ctl.tool_dot); }

void clear_plot() {
  plat::fill_box(0, 0, 500, 250, 1);
  lathecnc::draw_plot_grid();
}

void origin_cross() {
  plat::set_graphics_cursor(ctl.plot.origin_x, ctl.plot.origin_y);
  plat::draw("c6 u10d20u10r10l20");
}

// One read-out: only the cells that changed are printed, since every
// quantum of a move shows its position.
void show_readout(int col, char letter, float mm, std::string& shown) {
  std::string text(1, letter);
  text += plat::format_picture("#####.##", mm);
  if (text == shown) return;
  plat::set_color(15);
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i >= shown.size() || shown[i] != text[i])
      plat::print_at(7, col + int(i), std::string_view(&text[i], 1));
  shown = text;
}

void show_readouts() {
  static std::string x_shown, y_shown;
  // The cache is only trusted while the row still holds it.
  if (plat::screen_char(7, 50) != 'X') x_shown.clear();
  if (plat::screen_char(7, 2) != 'Y') y_shown.clear();
  show_readout(50, 'X', counter_mm_x(), x_shown);
  show_readout(2, 'Y', counter_mm_y(), y_shown);
}

}  // namespace

void plot_pixel(std::int16_t& x, std::int16_t& y) {
  const MachineConstants& k = ctl.constants;
  const double px = double(ctl.counters.x) / (double(k.counts_per_mm_x) * k.plot_scale);
  const double py = double(ctl.counters.y) / (double(k.counts_per_mm_y) * k.plot_scale);
  x = plat::cint(double(ctl.plot.origin_x) + px);
  y = plat::cint(double(ctl.plot.origin_y) - py);
}

void plot_tool_path(std::int16_t mode) {
  PlotState& p = ctl.plot;
  plat::set_viewport(kX1, kY1, kX2, kY2);
  switch (mode) {
    case kPlotReset:
      clear_plot();
      p.origin_index = 0;
      p.origin_x = kOrigins[0][0];
      p.origin_y = kOrigins[0][1];
      plat::pset(p.origin_x, p.origin_y, 6);
      origin_cross();
      text_at(5, 71, "+Y");
      text_at(6, 77, "+X");
      p.cur_x = p.prev_x = p.origin_x;
      p.cur_y = p.prev_y = p.origin_y;
      plat::pset(p.cur_x, p.cur_y, 0);
      put_dot(p.cur_x, p.cur_y);
      break;
    case kPlotNextOrigin:
      clear_plot();
      p.origin_index = static_cast<std::int16_t>(p.origin_index >= 8 ? 0 : p.origin_index + 1);
      p.origin_x = kOrigins[p.origin_index][0];
      p.origin_y = kOrigins[p.origin_index][1];
      origin_cross();
      plot_pixel(p.cur_x, p.cur_y);
      plat::pset(p.cur_x, p.cur_y, 0);
      put_dot(p.cur_x, p.cur_y);
      p.prev_x = p.cur_x;
      p.prev_y = p.cur_y;
      break;
    case kPlotClear:
      clear_plot();
      origin_cross();
      plot_pixel(p.cur_x, p.cur_y);
      put_dot(p.cur_x, p.cur_y);
      p.prev_x = p.cur_x;
      p.prev_y = p.cur_y;
      break;
    case kPlotPath:
    case kPlotCursor: {
      show_readouts();
      std::int16_t x, y;
      plot_pixel(x, y);
      // While the pixel stays, the path drawn so far already ends under the
      // dot and nothing changes.
      if (x != p.cur_x || y != p.cur_y || x != p.prev_x || y != p.prev_y) {
        put_dot(p.cur_x, p.cur_y);
        p.cur_x = x;
        p.cur_y = y;
        if (mode == kPlotPath) plat::line(p.prev_x, p.prev_y, p.cur_x, p.cur_y, 12);
        put_dot(p.cur_x, p.cur_y);
        p.prev_x = p.cur_x;
        p.prev_y = p.cur_y;
      }
      break;
    }
    case kPlotPierce:
      plat::circle(p.cur_x, p.cur_y, 3, 14);
      break;
    default:
      show_readouts();
      break;
  }
  plat::reset_viewport();
}

}  // namespace cutcnc
