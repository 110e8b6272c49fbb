// The edit box near the bottom of the drawing area, typed coordinates on
// the status row, and the field cursor.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

void draw_cursor_bar(std::int16_t row, std::int16_t column, std::int16_t colour, int lift) {
  const int x = (column - 1) * 8;
  plat::fill_box(x, row * 16 - 1 - lift, x + 7, row * 16 - lift, colour);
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

namespace {

constexpr std::int16_t kCursorColour = 4;

bool on_grid(int row, int col) {
  return row >= 1 && row <= plat::kRows && col >= 1 && col <= plat::kCols;
}

int cell(int row, int col) { return plat::screen_char(row, col); }

void put_cell(int row, int col, int code) {
  if (!on_grid(row, col)) return;
  plat::locate(row, col);
  plat::print(std::string(1, static_cast<char>(code)));
}

// Cells from `from` to `last` move one column left; `last` becomes blank.
void close_gap(int row, int from, int last) {
  for (int c = from; c < last; ++c) put_cell(row, c, cell(row, c + 1));
  put_cell(row, last, ' ');
}

std::string read_field(int row, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) {
    const int code = cell(row, c);
    if (code != ' ' && code != 0) out.push_back(static_cast<char>(code));
  }
  return out;
}

}  // namespace

void edit_text_field(std::int16_t column, std::int16_t row, std::int16_t width,
                     std::string& text, const FieldStyle& style) {
  const int first = column;
  // The cells being edited stop at the grid's right edge.
  const int last = std::max(first, std::min(first + std::max<int>(width, 0), plat::kCols));
  const int limit = last - first;  // highest cursor position
  mouse_call(2);
  int pos = 0;
  if (style.start >= 0) pos = std::min<int>(style.start, limit);
  if (!text.empty()) {
    // Printed on the field's row only (a long text stops at the grid edge).
    if (on_grid(row, column)) {
      plat::locate(row, column);
      plat::print(std::string_view(text).substr(
          0, static_cast<std::size_t>(plat::kCols + 1 - column)));
    }
    // The cursor goes after the text proper: a text padded with blanks to
    // leave room for typing ("N12" and its blanks) is typed on after "N12".
    const auto end = text.find_last_not_of(' ');
    if (style.start < 0)
      pos = std::min<int>(end == std::string::npos ? 0 : static_cast<int>(end) + 1, limit);
  }
  mouse_call(1);
  draw_cursor_bar(row, static_cast<std::int16_t>(first + pos), kCursorColour, style.bar_lift);
  for (;;) {
    mouse_call(5);
    std::string key;
    if ((mouse.ax & 2) == 0) key = plat::inkey();
    const int old_pos = pos;
    if ((mouse.ax & 2) != 0 || key == "\x1b") {
      draw_cursor_bar(row, static_cast<std::int16_t>(first + pos), ed.colors.background, style.bar_lift);
      text = kEscText;
      wait_no_button();
      return;
    }
    if (key == "\r") {
      draw_cursor_bar(row, static_cast<std::int16_t>(first + pos), ed.colors.background, style.bar_lift);
      const int read_width = width == 0 ? 5 : std::max<int>(width, 0);
      text = read_field(row, first, std::min(first + read_width, plat::kCols));
      wait_no_button();
      return;
    }
    if (key.empty()) continue;
    mouse_call(2);
    if (key == "\b") {
      pos = std::max(pos - 1, 0);
      close_gap(row, first + pos, last);
    } else if (key.size() == 1 && key[0] >= 30 && key[0] <= 126) {
      // A character is typed only while the field's last cell is free, so
      // that no typed character is ever pushed out of the field unseen.
      if (cell(row, last) == ' ' || cell(row, last) == 0) {
        for (int c = last; c > first + pos; --c) put_cell(row, c, cell(row, c - 1));
        put_cell(row, first + pos, static_cast<unsigned char>(key[0]));
        pos = std::min(pos + 1, limit);
      }
    } else if (key.size() == 2 && key[0] == '\0') {
      const int scan = static_cast<unsigned char>(key[1]);
      if (scan == 75) pos = std::max(pos - 1, 0);
      if (scan == 77) pos = std::min(pos + 1, limit);
      if (scan == 83) close_gap(row, first + pos, last);
    }
    draw_cursor_bar(row, static_cast<std::int16_t>(first + old_pos), ed.colors.background,
                    style.bar_lift);
    draw_cursor_bar(row, static_cast<std::int16_t>(first + pos), kCursorColour, style.bar_lift);
    mouse_call(1);
  }
}

}  // namespace cad
