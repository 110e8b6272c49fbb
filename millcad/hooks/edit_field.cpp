// millcad's in-place text field: edits what the screen shows in the cells
// column .. column + width of a text row and, on Enter, returns what they
// show with the blanks left out.  Right button or Esc cancels (the Esc text).
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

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

void edit_field(std::int16_t& column, std::int16_t& row, std::int16_t& width,
                std::string& text) {
  const int first = column;
  // The cells being edited stop at the grid's right edge.
  const int last = std::max(first, std::min(first + std::max<int>(width, 0), plat::kCols));
  const int limit = last - first;  // highest cursor position
  mouse_call(2);
  int pos = 0;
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
    pos = std::min<int>(end == std::string::npos ? 0 : static_cast<int>(end) + 1, limit);
  }
  mouse_call(1);
  draw_cursor_bar(row, static_cast<std::int16_t>(first + pos), kCursorColour);
  for (;;) {
    mouse_call(5);
    std::string key;
    if ((mouse.ax & 2) == 0) key = plat::inkey();
    const int old_pos = pos;
    if ((mouse.ax & 2) != 0 || key == "\x1b") {
      draw_cursor_bar(row, static_cast<std::int16_t>(first + pos), ed.colors.background);
      text = kEscText;
      wait_no_button();
      return;
    }
    if (key == "\r") {
      draw_cursor_bar(row, static_cast<std::int16_t>(first + pos), ed.colors.background);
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
    draw_cursor_bar(row, static_cast<std::int16_t>(first + old_pos), ed.colors.background);
    draw_cursor_bar(row, static_cast<std::int16_t>(first + pos), kCursorColour);
    mouse_call(1);
  }
}

}  // namespace cad
