// millcad's screen frame: message rows and menu bar cleared, the sunken
// drawing area, the menu titles.  The title columns match the x ranges the
// main loop opens the menus by.
#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

void draw_main_frame() {
  mouse_call(2);
  plat::fill_box(0, 446, 639, 480, ed.colors.background);
  plat::fill_box(0, 0, 639, 20, ed.colors.background);
  draw_area_frame();

  plat::set_color(ed.colors.text);
  plat::print_at(1, 2, "файл"_cp);
  plat::print_at(1, 10, "точка"_cp);
  plat::print_at(1, 18, "линия"_cp);
  plat::print_at(1, 26, "круг"_cp);
  plat::print_at(1, 34, "контур"_cp);
  plat::print_at(1, 43, "сверли"_cp);
  plat::print_at(1, 52, "обработка"_cp);
  plat::print_at(1, 64, "редактор"_cp);
  mouse_call(1);
}

}  // namespace cad
