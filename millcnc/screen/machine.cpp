#include "millcnc/cnc_screen.h"

namespace cnc {

void set_machine_palette() {
  plat::set_palette(0, 45, 45, 50);
  plat::set_palette(1, 63, 63, 63);
  plat::set_palette(2, 1, 1, 1);
  plat::set_palette(3, 50, 50, 50);
  plat::set_palette(5, 40, 40, 40);
  plat::set_palette(15, 1, 1, 1);
  plat::set_color(15);
}

void capture_arrow(plat::Image& arrow) {
  plat::line(100, 200, 110, 220, 14);
  plat::line(110, 220, 115, 215, 14);
  plat::line(115, 215, 100, 200, 14);
  plat::paint(110, 215, 14, 14);
  plat::get_image(100, 200, 115, 220, arrow);
  plat::put_image_xor(100, 200, arrow);
}

void capture_dot(plat::Image& dot, int r, int colour, int fill) {
  plat::circle(300, 300, r, colour);
  plat::paint(300, 300, fill, colour);
  plat::get_image(300 - r, 300 - r, 300 + r, 300 + r, dot);
  plat::put_image_xor(300 - r, 300 - r, dot);
}

void capture_machine_sprites(plat::Image& arrow, plat::Image& tool_dot, int dot_fill) {
  capture_arrow(arrow);
  capture_dot(tool_dot, 2, 14, dot_fill);
}

void scroll_text_rows(int first_row, int last_row, int first_col, int last_col,
                      int colour) {
  plat::set_color(colour);
  for (int row = first_row; row < last_row; ++row) {
    std::string below;
    for (int col = first_col; col <= last_col; ++col)
      below.push_back(static_cast<char>(plat::screen_char(row + 1, col)));
    plat::print_at(row, first_col, below);
  }
}

bool push_repeat(RepeatStack& s, std::int32_t position, std::int16_t count) {
  if (s.top < 0 || s.top >= kRepeatLevels) return false;
  ++s.top;
  s.position[std::size_t(s.top)] = position;
  s.count[std::size_t(s.top)] = count;
  return true;
}

bool push_call(CallStack& s, std::int32_t position, std::int16_t label) {
  if (s.top < 0 || s.top >= kCallLevels) return false;
  ++s.top;
  s.position[std::size_t(s.top)] = position;
  s.label[std::size_t(s.top)] = label;
  return true;
}

bool repeat_end(RepeatStack& s, std::int32_t& file_pos) {
  if (s.top < 1) return false;
  const std::size_t t = std::size_t(s.top);
  s.count[t] = static_cast<std::int16_t>(s.count[t] - 1);
  if (s.count[t] < 1) {
    --s.top;
    return false;
  }
  file_pos = s.position[t];
  return true;
}

bool call_return(CallStack& s, std::int32_t& file_pos) {
  if (s.top < 1) return false;
  file_pos = s.position[std::size_t(s.top)];
  --s.top;
  return true;
}

}  // namespace cnc
