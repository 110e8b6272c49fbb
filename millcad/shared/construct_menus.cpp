// The construction menus of the menu bar: "точка", "линия" and "круг".
// Each opens its pull-down box and hands the chosen method, with its prompt,
// to construct_element; leaving the box chooses nothing.
#include <array>
#include <string>
#include <string_view>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

// Labels fill the popup slots from 0 and the title takes the slot after the last one, so four
// items put it in slot 4.
void run_construction_menu(const ConstructionMenu& menu) {
  for (std::size_t i = 0; i < menu.items.size(); ++i)
    ed.popup.item[i] = std::string(menu.items[i]);
  ed.popup.item[menu.items.size()] = std::string(menu.title);
  i16 x = menu.x, y = menu.y, w = menu.w, h = menu.h;
  // Carries the item count into popup_menu and the picked row back out.
  i16 choice = static_cast<i16>(menu.items.size());
  popup_menu(x, y, w, h, choice);
  // Also keeps the prompt index below in range; an untouched count of 4 stops here.
  if (choice < 0 || choice > 3) return;
  i16 kind = menu.kind;
  // The row number is the method: row 2 of the line menu gives kind 1, method 2, which build()
  // sends to two_point_line.
  float method = choice;
  std::string prompt(menu.prompts[static_cast<std::size_t>(choice)]);
  ed.el.kind = kind;
  construct_element(kind, method, prompt);
}

void point_menu() {
  // Kind 0, then the box position and size; the height 68 is four rows of 17, as in
  // run_contour_menu.
  static const ConstructionMenu menu{
      0, 60, 15, 216, 68,
      {"Задается абсолютно"_cp, "Пересечение 2-х линий"_cp,
       "Пересечение линия_круг"_cp, "Пoлe точек"_cp},
      "точка"_cp,
      {"Выбирите  абсолютную точку!"_cp,
       "Выбирите точку пересечения двух линий"_cp,
       "Выбирите точку пересечения линии с окруностью"_cp,
       "Выбирите левое нижнее место поле точек"_cp}};
  run_construction_menu(menu);
}

void line_menu() {
  // Item order must match the method cases for kind 1 in build(), and each prompt must keep its
  // item's position.
  static const ConstructionMenu menu{
      1, 132, 15, 162, 68,
      {"Горизонтальная"_cp, "Вертикальная"_cp, "Между 2-точками"_cp,
       "Наклон через точку"_cp},
      "линия"_cp,
      {"Задайте горизонтальную линию! "_cp, "Задайте вертикальную линию! "_cp,
       "Выбирите первую точку прямой! "_cp, "Выбирите известную точку! "_cp}};
  run_construction_menu(menu);
}

void circle_menu() {
  // These prompts ask only for the first click; construct_with shows them again before each
  // further circle.
  static const ConstructionMenu menu{
      2, 196, 15, 162, 68,
      {"Центр и радиус"_cp, "Центр и точка"_cp, "Две точки и радиус"_cp,
       "Три точки"_cp},
      "круг"_cp,
      {"Левой кнопкой выбирите точку центра окружности! "_cp,
       "Левой кнопкой выбирите точку центра окружности! "_cp,
       "Левой кнопкой выбирите первую точку на окружности!"_cp,
       "Левой кнопкой выбирите первую точку на окружности!"_cp}};
  run_construction_menu(menu);
}

}  // namespace cad
