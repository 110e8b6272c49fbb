// The milling editor's start-up and its main loop's own parts: the menu
// bar, the right button's element editor and the parameter letter keys.
// The loop itself is shared (millcad/shared/main_loop.cpp).
//
// A menu that is added later is one line of the menu-bar table below.
#include <cstdint>
#include <string>

#include "cad/drilling.h"
#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

namespace {

// The ranges match the title columns that draw_main_frame prints.
constexpr MenuTitle kMenuBar[] = {
    {1, 36, file_menu},        // "файл"
    {60, 100, point_menu},     // "точка"
    {132, 177, line_menu},     // "линия"
    {196, 233, circle_menu},   // "круг"
    {260, 300, contour_menu},  // "контур"
    {325, 378, drilling_menu},  // "сверли"
    {396, 470, machining_menu},  // "обработка"
    {500, 546, editor_menu},   // "редактор"
};

}  // namespace

void run_editor() {
  set_work_file_names();
  init_editor();
  run_main_loop({kMenuBar, true, edit_element_under_pointer, milling_letter_keys()});
}

}  // namespace cad
