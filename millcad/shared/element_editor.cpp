// The right-click element editor: the element under the pointer is
// highlighted and described, and may be deleted (Del) or, for a point, made
// the world origin (Enter).  The editors' pick_and_edit_element differ in
// the order of the searches (millcad/shared/pick_and_edit.cpp, cutcad's
// own).
#include <cstdint>
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

void pick_and_edit_in_order(std::int16_t mode, std::span<const std::int16_t> order) {
  probe_under_cursor();
  if (ed.not_found != 0) return;
  bool first_search = true;
  for (const i16 k : order) {
    i16 kind = k;
    pick_nearest_object(kind);
    if (ed.not_found == 0) break;
    first_search = false;
  }
  if (ed.not_found != 0) return;

  // The picked element is kept here: moving the origin redraws the screen,
  // which passes every record through ed.el.
  CurrentElement picked = ed.el;
  picked.sx = view_screen_x(picked.x);
  picked.sy = view_screen_y(picked.y);
  picked.sr = view_screen_r(picked.r);
  ed.el = picked;

  const bool is_point = picked.kind == 0;
  const bool pick_only = ed.contour.pick_only != 0;
  int c = 4;
  if (pick_only && is_point && first_search)
    c = 0;
  else if (is_point)
    show_prompt("Отмена_ESC  Удалить_DEL  Перетащить начало координат_ENTER"_cp);
  else
    show_prompt("Отмена_ESC  Удаление_DEL"_cp);

  const int drawing = ed.colors.drawing;
  bool decided = false;
  for (;;) {
    ed.el = picked;
    const i16 sub = plat::cint(picked.sub);
    mouse_call(2);
    switch (picked.kind) {
      case 0:
        plat::circle(picked.sx, picked.sy, 2, c == drawing ? 11 : c);
        break;
      case 1:
        if (sub == 0)
          plat::line(46, picked.sy, 630, picked.sy,
                     c == drawing && picked.sy == ed.view.origin_y ? 13 : c);
        else if (sub == 1)
          plat::line(picked.sx, 20, picked.sx, 446,
                     c == drawing && picked.sx == ed.view.origin_x ? 13 : c);
        else
          draw_sloped_line(picked.x, picked.y, picked.r, c);
        break;
      case 2:
      case 3:
        plat::circle(picked.sx, picked.sy, picked.sr, c);
        break;
      case 5:
        plat::line(view_screen_x(picked.sub), view_screen_y(picked.x), view_screen_x(picked.y),
                   view_screen_y(picked.r), c);
        break;
      case 7:
        plat::arc(picked.sx, picked.sy, picked.sr, c, picked.start_angle,
                  picked.end_angle);
        break;
      default:
        mouse_call(1);
        return;
    }
    mouse_call(1);
    describe_object(picked.kind, picked.sub);
    // Select only: the element stays highlighted (a point that was only
    // drawn over in colour 0 is first put back).
    if (mode == 1 && c != 0) return;
    if (decided) {
      if (c == ed.colors.background) {
        const bool field = is_point && sub == 3;
        if (delete_picked_record() && field) reset_program_and_redraw(4);
      }
      return;
    }
    if (pick_only) {
      c = drawing;
      decided = true;
      continue;
    }
    const std::string key = plat::wait_key();
    const bool del = key.size() == 2 && key[0] == '\0' &&
                     static_cast<unsigned char>(key[1]) == 83;
    const bool axis = picked.record <= kAxisRecords;
    if (del && axis) {
      prompt_until_key("Оси координат удалить нельзя! Нажмите клавишу"_cp);
      c = drawing;
    } else if (del) {
      c = ed.colors.background;
    } else if (!is_point) {
      c = drawing;
    } else if (key == "\x1b") {
      c = drawing;
    } else if (key == "\r") {
      move_origin(1);
      float dx = 0, dy = 0;
      last_origin_shift(dx, dy);
      picked.x += dx;
      picked.y += dy;
      c = drawing;
    } else {
      continue;
    }
    decided = true;
  }
}

}  // namespace cad
