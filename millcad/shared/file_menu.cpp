// The "файл" pull-down of the milling and the cutting editor: a new form,
// the DXF import, the program saved into the store or shown, the milling
// machine started in the editor's place, and the end of the editor.  The
// two editors differ only in where a new form puts the origin.
#include <string>

#include "cad/drilling.h"
#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

void run_file_menu(std::int16_t new_form_x, std::int16_t new_form_y) {
  const std::string_view texts[7] = {
      " Создать новую форму"_cp,   " Открыть AUTOCAD.dxf"_cp,    " Сохранить ISO как..."_cp,
      " Просмотреть  ISO"_cp,      " Виртуальный станок ЧПУ"_cp, " Выход в ДОС"_cp,
      "файл"_cp};
  for (std::size_t i = 0; i < 7; ++i) ed.popup.item[i] = std::string(texts[i]);
  i16 x = 2, y = 15, w = 220, h = 102, count = 6;
  popup_menu(x, y, w, h, count);
  switch (count) {
    case 0:
      ask_new_form(new_form_x, new_form_y);
      break;
    case 1:
      load_dxf_drawing();
      break;
    case 2:
      save_program_as();
      break;
    case 3:
      view_program(44, 328, 380, 120);
      break;
    case 4:
      parameter_table(1);
      // Returns only when the machine could not be started.
      plat::run_in_place("c:\\kalniro\\sapr\\millcnc.exe");
      prompt_until_key(
          "Не удалось запустить виртуальный станок millcnc.exe! Нажмите клавишу"_cp);
      break;
    case 5:
      parameter_table(1);
      plat::end_program();
    default:
      break;
  }
}

}  // namespace cad
