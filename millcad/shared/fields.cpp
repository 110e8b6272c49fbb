// The edit box near the bottom of the drawing area, typed coordinates on
// the status row, and the field cursor.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

void draw_cursor_bar(std::int16_t row, std::int16_t column, std::int16_t colour) {
  const int x = (column - 1) * 8;
  plat::fill_box(x, row * 16 - 1, x + 7, row * 16, colour);
}

void edit_box(std::string& text) {
  std::int16_t column = 8, row = 27;
  const int length = static_cast<int>(std::min<std::size_t>(text.size(), 200));
  std::int16_t width = static_cast<std::int16_t>(length + 7);
  const int x = 56, y = 414;
  // The box stays on the screen even for a text too long for it (the field
  // itself stops at the grid's edge), so that what it covers comes back.
  const int x2 = std::min(x + length * 8 + 72, plat::kScreenW - 1), y2 = y + 20;
  // The pointer stays hidden from opening the box until it is put back.
  mouse_call(2);
  const bool saved = open_framed_box(x, y, x2, y2);
  edit_field(column, row, width, text);
  restore_framed_box(x, y, x2, y2, saved);
  mouse_call(1);
}

namespace {

bool number_start(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

}  // namespace

void enter_point(std::string& text) {
  std::string working = text;
  plat::print_at(30, 2, std::string(40, ' '));
  std::int16_t column = 2, row = 30, width = 24;
  edit_field(column, row, width, working);
  if (working == kEscText) {
    text = kEscText;
    return;
  }
  // The numbers are read from the field as it shows them, blanks included:
  // a blank separates two numbers as a letter does ("12 5" is 12 and 5).
  std::string shown;
  for (int c = column; c <= column + width; ++c) {
    const int code = plat::screen_char(row, c);
    shown.push_back(code == 0 ? ' ' : static_cast<char>(code));
  }
  std::size_t p = 0;
  for (int k = 0; k < 3; ++k) {
    while (p < shown.size() && !number_start(shown[p])) ++p;
    if (p >= shown.size()) break;
    const std::size_t start = p;
    while (p < shown.size() && number_start(shown[p])) ++p;
    const float value = static_cast<float>(
        std::clamp(plat::val(std::string_view(shown).substr(start, p - start)),
                   -3.0e38, 3.0e38));
    if (k == 0) {
      ed.el.x = value;
      ed.el.sx = view_screen_x(value);
    } else if (k == 1) {
      ed.el.y = value;
      ed.el.sy = view_screen_y(value);
    } else {
      ed.el.r = value;
    }
  }
}

}  // namespace cad
