// The turning editor's own pull-down menus: "файл" (new form, save as, the
// virtual lathe, end), "Редактор" (six work and help files), "круг" (the
// circle methods with the lathe prompts; its title slot, never drawn, is
// "окружн", so the pointer may rest a little wider on the bar) and "контур"
// (without the DXF polyline).
#include <string>

#include "lathecad/lathecad.h"
#include "plat/platform.h"

namespace lathe {

using namespace cad;

void file_menu() {
  const std::string_view texts[5] = {" Создать новую форму"_cp, " Сохранить ISO как..."_cp,
                                     " Виртуальный станок ЧПУ"_cp, " Выход в ДОС"_cp,
                                     "файл"_cp};
  for (std::size_t i = 0; i < 5; ++i) ed.popup.item[i] = std::string(texts[i]);
  i16 x = 2, y = 15, w = 220, h = 68, count = 4;
  popup_menu(x, y, w, h, count);
  switch (count) {
    case 0:
      ask_new_form(kStartOriginX, kStartOriginY);
      break;
    case 1:
      save_program_as();
      break;
    case 2:
      parameter_table(1);
      // Returns only when the virtual lathe could not be started.
      plat::run_in_place("c:\\kalniro\\sapr\\lathecnc.exe");
      prompt_until_key(
          "Не удалось запустить виртуальный станок lathecnc.exe! Нажмите клавишу"_cp);
      break;
    case 3:
      parameter_table(1);
      plat::end_program();
    default:
      break;
  }
}

void editor_menu() {
  const WorkFileNames& f = ed.files;
  const EditorMenuItem items[6] = {
      {"ISO-программа"_cp, &f.program},   {"Формы"_cp, &f.drawing},
      {"Контуры"_cp, &f.contour},         {"Параметры"_cp, &f.parameters},
      {"Клавиши"_cp, &f.hotkey_help},     {"Справка"_cp, &f.help}};
  run_editor_menu(items, 102);
}

void circle_menu() {
  static const ConstructionMenu menu{
      2, 196, 15, 162, 68,
      {"Центр и радиус"_cp, "Центр и точка"_cp, "Две точки и радиус"_cp, "Три точки"_cp},
      "окружн"_cp,
      {"Выбирите точку центра окружности! "_cp, "Выбирите точку центра окружности! "_cp,
       "Левой кнопкой выбирите первую точку окружности!"_cp,
       "Левой кнопкой выбирите первую точку окружности!"_cp}};
  run_construction_menu(menu);
}

void contour_menu() { run_contour_menu(135, 5); }

}  // namespace lathe
