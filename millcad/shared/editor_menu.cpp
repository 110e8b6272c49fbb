// The "Редактор" pull-down of the milling and the cutting editor: one of
// the seven work and help files opened in the outside text editor through
// the command interpreter, then the screen set up and drawn again.
//
// The redraw reads the contour file again.  When the drawing file was the
// one edited, the drawing in memory is read again as well: deleting or
// picking works on the buffer, and a stale buffer would act on elements
// that are no longer where the file has them and write them back over the
// operator's edit.  The parameter table in memory stays as it is (an edit
// of tekpar.dat counts from the next start).
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

void set_up_editor_screen() {
  plat::screen_mode();
  plat::set_palette(0, 40, 40, 40);
  plat::set_palette(7, 45, 45, 45);
  plat::set_palette(2, 1, 1, 1);
  ed.colors.background = 0;
  ed.colors.text = 2;
  ed.colors.drawing = 1;
  ed.colors.contour = 15;
  plat::set_color(ed.colors.text);
}

void editor_menu() {
  const WorkFileNames& f = ed.files;
  const std::string* const files[7] = {&f.program,     &f.hotkey_help, &f.help,
                                       &f.editor_help, &f.parameters,  &f.contour,
                                       &f.drawing};
  const std::string_view texts[8] = {"ISO-программа"_cp, "Клавиши САПР"_cp, "Справка САПР"_cp,
                                     "Справка Редак"_cp, "Параметры"_cp,    "Контуры"_cp,
                                     "Формы"_cp,         "Редактор"_cp};
  for (std::size_t i = 0; i < 8; ++i) ed.popup.item[i] = std::string(texts[i]);
  i16 x = 500, y = 15, w = 117, h = 119, count = 7;
  popup_menu(x, y, w, h, count);
  if (count < 0 || count > 7) return;

  // Item 7 is a press in the box that hit no item: only the redraw.
  bool failed = false;
  if (count < 7)
    failed = plat::shell(f.editor_command + *files[static_cast<std::size_t>(count)]) != 0;

  set_up_editor_screen();
  if (count == 6) load_drawing();
  reset_program_and_redraw(2);
  mouse_call(1);
  if (failed) prompt_until_key("Внешний редактор не запустился! Нажмите клавишу"_cp);
}

}  // namespace cad
