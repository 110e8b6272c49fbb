// The editor screen's pull-down menu box and the click wait, shared by the
// three editors, and the screen frame that the milling and the cutting
// editor's draw_main_frame members draw.  The prompt and status rows and
// the coordinate read-out are hook members (each editor may draw its
// own), see millcad/hooks/.
#include <cstring>
#include <string>
#include <string_view>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

// Large enough for any menu box or edit box: the platform's images grow to
// the rectangle captured.
plat::Image screen_image;

void wait_no_button() {
  do {
    mouse_call(5);
  } while (mouse.ax != 0);
}

bool open_framed_box(int x1, int y1, int x2, int y2) {
  const bool saved = plat::get_image(x1, y1, x2, y2, screen_image);
  plat::box(x1, y1, x2, y2, 2);
  plat::line(x1, y1, x2, y1, 7);
  plat::line(x1, y1, x1, y2, 7);
  plat::fill_box(x1 + 1, y1 + 1, x2 - 1, y2 - 1, ed.colors.background);
  return saved;
}

void restore_framed_box(int x1, int y1, int x2, int y2, bool saved) {
  // The box area is cleared to attribute 0 first, so the exclusive-or put
  // brings back exactly what was under it.
  plat::fill_box(x1, y1, x2, y2, ed.colors.background);
  if (saved) plat::put_image_xor(x1, y1, screen_image);
}

void close_framed_box(int x1, int y1, int x2, int y2, bool saved) {
  mouse_call(2);
  restore_framed_box(x1, y1, x2, y2, saved);
  mouse_call(1);
}

namespace {

// The text of item `index`, or nothing for an index outside the list (the
// highlighted row can only name an item, but a caller may place its box so
// that the first row is not row 2).
std::string_view popup_item(std::int16_t index, std::int16_t count) {
  if (index < 0 || index >= count || index >= kMaxPopupItems) return {};
  return ed.popup.item[static_cast<std::size_t>(index)];
}

void print_popup_item(std::int16_t row, std::int16_t column,
                      std::int16_t index, std::int16_t count, int colour) {
  const std::string_view text = popup_item(index, count);
  if (text.empty()) return;
  plat::set_color(colour);
  plat::print_at(row, column, text);
  plat::set_color(ed.colors.text);
}

}  // namespace

void popup_menu(std::int16_t& x, std::int16_t& y, std::int16_t& w,
                std::int16_t& h, std::int16_t& count) {
  const std::int16_t entry_count = count;
  const std::int16_t items =
      entry_count < 0 ? 0
                      : (entry_count > kMaxPopupItems ? kMaxPopupItems
                                                      : entry_count);
  const int x2 = x + w, y2 = y + h;

  mouse_call(2);
  const bool saved = open_framed_box(x, y, x2, y2);

  const std::int16_t first_row = static_cast<std::int16_t>(y / 15 + 1);
  const std::int16_t column = static_cast<std::int16_t>(x / 8 + 2);
  plat::set_color(ed.colors.text);
  for (std::int16_t i = 0; i < items; ++i)
    plat::print_at(first_row + i, column, ed.popup.item[i]);

  // The title sits in the slot after the last item; the pointer may rest on
  // it in the menu bar without closing the menu.
  const int title_width =
      9 * static_cast<int>(ed.popup.item[static_cast<std::size_t>(items)].size());
  std::int16_t highlighted = first_row;
  bool highlight_drawn = false;
  std::int16_t result = entry_count;
  mouse_call(1);

  for (;;) {
    mouse_call(3);
    const int mx = mouse.cx, my = mouse.dx;
    if (mx < x || mx > x2 || (mx > x + title_width && my < ed.layout.menu_bottom) ||
        my > y2) {
      result = static_cast<std::int16_t>(entry_count + 1);
      break;
    }
    const int row = my / 16 + 1;
    if (row >= 2 && row <= items + 1 && my > row * 16 - 12) {
      result = static_cast<std::int16_t>(row - 2);
      if (row != highlighted) {
        mouse_call(2);
        print_popup_item(highlighted, column,
                         static_cast<std::int16_t>(highlighted - 2), items,
                         ed.colors.text);
        highlighted = static_cast<std::int16_t>(row);
        highlight_drawn = false;
        mouse_call(1);
      } else if (!highlight_drawn) {
        mouse_call(2);
        print_popup_item(highlighted, column,
                         static_cast<std::int16_t>(row - 2), items, 4);
        highlight_drawn = true;
        mouse_call(1);
      }
    }
    mouse_call(5);
    if (mouse.ax == 1) break;
  }

  close_framed_box(x, y, x2, y2, saved);
  count = result;
}

void draw_editor_frame(std::string_view sixth) {
  mouse_call(2);
  plat::fill_box(0, 446, 639, 480, ed.colors.background);
  plat::fill_box(0, 0, 639, 20, ed.colors.background);
  draw_area_frame();

  // The title columns match the x ranges the main loop opens the menus by.
  plat::set_color(ed.colors.text);
  plat::print_at(1, 2, "файл"_cp);
  plat::print_at(1, 10, "точка"_cp);
  plat::print_at(1, 18, "линия"_cp);
  plat::print_at(1, 26, "круг"_cp);
  plat::print_at(1, 34, "контур"_cp);
  plat::print_at(1, 43, sixth);
  plat::print_at(1, 52, "обработка"_cp);
  plat::print_at(1, 64, "редактор"_cp);
  mouse_call(1);
}

void print_padded(int row, int column, std::string_view text, std::size_t width) {
  plat::locate(row, column);
  plat::print(text);
  if (text.size() < width) plat::print(std::string(width - text.size(), ' '));
}

void print_read_out(int colour, int row, int column, std::string_view letter, float value) {
  // The read-outs follow every block of the generator, mostly with values
  // they showed already: the last texts are kept, and the display takes
  // cells given what they show at no cost.
  struct Shown {
    float value;
    std::string text;
  };
  static Shown last[4] = {};
  static unsigned next = 0;
  const Shown* hit = nullptr;
  for (const Shown& s : last)
    if (!s.text.empty() && std::memcmp(&s.value, &value, sizeof value) == 0) hit = &s;
  if (!hit) {
    Shown& s = last[next++ % 4];
    s = {value, plat::format_picture("#####.###", value)};
    hit = &s;
  }
  plat::set_color(colour);
  plat::print_at(row, column, letter);
  plat::print(hit->text);
}

void prompt_until_key(std::string_view text) {
  show_prompt(text);
  plat::wait_key();
}

namespace {

// The wait of wait_click and wait_pick: the buttons that went down (1 left,
// 2 right, 3 both), released again before it returns, or 0 for Esc.
std::int16_t buttons_or_esc() {
  wait_no_button();
  for (;;) {
    show_coordinates(0);
    if (plat::inkey() == "\x1b") return 0;
    mouse_call(5);
    if (mouse.ax != 0) break;
  }
  const std::int16_t buttons = mouse.ax;
  wait_no_button();
  return buttons;
}

}  // namespace

void wait_click(std::int16_t& result) {
  const std::int16_t buttons = buttons_or_esc();
  result = buttons == 0 ? std::int16_t{3} : buttons;
}

void wait_pick(std::int16_t& result) {
  const std::int16_t buttons = buttons_or_esc();
  result = buttons == 0 ? std::int16_t{2} : buttons;
}

}  // namespace cad
