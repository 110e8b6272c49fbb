// The launcher's question, menu and hand-over to the chosen editor.
#include "launcher.h"

#include <string_view>

#include "cad/base.h"
#include "plat/platform.h"

namespace cncmenu {

namespace {

// Asks for the machine type with a mouse menu and replaces itself with the matching editor.
// run_launcher sets up the screen and fills items before popup_menu draws them; the choice comes
// back through count and indexes kEditors, so both arrays must keep the same order. Esc or a
// failed start leads to the ordinary end of the program.
constexpr int kTextColour = 2;
constexpr int kBackground = 0;
constexpr int kHighlight = 4;

// The editor of each choice, started in the launcher's place.
constexpr std::array<std::string_view, 3> kEditors = {
    "c:\\kalniro\\saprfrez\\millcad.exe",
    "c:\\kalniro\\saprtok\\lathecad.exe",
    "c:\\kalniro\\saprrez\\cutcad.exe",
};

// Puts the text colour back afterwards, so later printing is unaffected; an index outside the
// items prints nothing.
void print_item(int row, int column, int index, int count, int colour) {
  if (index < 0 || index >= count || index >= static_cast<int>(items.size()))
    return;
  plat::set_color(colour);
  plat::print_at(row, column, items[static_cast<std::size_t>(index)]);
  plat::set_color(kTextColour);
}

}  // namespace

std::array<std::string, 3> items;

void popup_menu(std::int16_t& x, std::int16_t& y, std::int16_t& width,
                std::int16_t& height, std::int16_t& count) {
  const int shown = count < 0 ? 0
                              : (count > static_cast<int>(items.size())
                                     ? static_cast<int>(items.size())
                                     : count);
  const int x2 = x + width, y2 = y + height;

  cad::mouse_call(2);
  // The later inner fill is one pixel smaller on each side, so this colour survives only as the
  // right and bottom edges.
  plat::fill_box(x, y, x2, y2, 2);
  plat::line(x, y, x2, y, 7);
  plat::line(x, y, x, y2, 7);
  plat::fill_box(x + 1, y + 1, x2 - 1, y2 - 1, kBackground);

  // With y 15 and x 196 this gives row 2 and column 26. The loop subtracts a fixed 2 from the
  // pointer's row, so the two agree only for y from 15 to 29.
  const int first_row = y / 15 + 1;
  const int column = x / 8 + 2;
  plat::set_color(kTextColour);
  for (int i = 0; i < shown; ++i)
    plat::print_at(first_row + i, column, items[static_cast<std::size_t>(i)]);
  int tracked = first_row;
  bool highlighted = false;
  std::int16_t choice = 27;
  cad::mouse_call(1);

  for (;;) {
    if (plat::inkey() == "\x1b") {
      choice = 27;
      break;
    }
    cad::mouse_call(3);
    const int row = cad::mouse.dx / 16 + 1;
    const int mx = cad::mouse.cx;
    // With count 3, rows 2 to 4 pass, that is pointer y 16 to 63.
    if (row < 2 || row > count - 1 + 2 || mx <= 200 || mx >= 500) {
      choice = 27;  // off the items: a click here does nothing
      continue;
    }
    choice = static_cast<std::int16_t>(row - 2);
    bool hidden = false;
    // Moving to another item takes two passes: the first restores the old row and records the new
    // one, the next highlights it. Off the items neither variable changes, so the last highlight
    // stays.
    if (row == tracked && !highlighted) {
      cad::mouse_call(2);
      hidden = true;
      print_item(row, column, row - 2, shown, kHighlight);
      highlighted = true;
    } else if (row != tracked) {
      cad::mouse_call(2);
      hidden = true;
      print_item(tracked, column, tracked - 2, shown, kTextColour);
      tracked = row;
      highlighted = false;
    }
    cad::mouse_call(5);
    if ((cad::mouse.ax & 1) != 0) {
      if (hidden) cad::mouse_call(1);
      break;
    }
    if (hidden) cad::mouse_call(1);
  }

  cad::mouse_call(2);
  plat::fill_box(x, y, x2, y2, kBackground);
  cad::mouse_call(1);
  count = choice;
}

void run_launcher() {
  plat::screen_mode();
  plat::set_palette(0, 40, 40, 40);
  plat::set_palette(7, 45, 45, 45);
  plat::set_palette(2, 1, 1, 1);
  plat::set_color(kTextColour);

  cad::mouse_call(1);

  items[0] = "Фрезерный (расточной) станок"_cp;
  items[1] = "Токарный станок"_cp;
  items[2] = "Резательный (сверлильный, прессовальный)"_cp;
  plat::print_at(10, 10,
                 "Выберите тип станка для которого хотите сделать программу?"_cp);

  std::int16_t x = 196, y = 15, width = 360, height = 17 * 3, choice = 3;
  popup_menu(x, y, width, height, choice);

  // The 27 of Esc fails this test, so no editor is started.
  if (choice >= 0 && choice <= 2) {
    plat::run_in_place(kEditors[static_cast<std::size_t>(choice)]);
    // The start failed (the platform has logged it): the launcher simply
    // ends, as it does on Esc.
  }
  plat::end_program();
}

}  // namespace cncmenu
