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
#include <span>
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

void run_editor_menu(std::span<const EditorMenuItem> items, std::int16_t height) {
  const std::size_t n = items.size() < kMaxPopupItems ? items.size() : kMaxPopupItems;
  for (std::size_t i = 0; i < n; ++i) ed.popup.item[i] = std::string(items[i].text);
  ed.popup.item[n] = "Редактор"_cp;
  const auto count_items = static_cast<i16>(n);
  i16 x = 500, y = 15, w = 117, h = height, count = count_items;
  popup_menu(x, y, w, h, count);
  if (count < 0 || count > count_items) return;

  // count_items is a press in the box that hit no item: only the redraw.
  bool failed = false;
  const std::string* file = count < count_items ? items[static_cast<std::size_t>(count)].file : nullptr;
  if (file != nullptr) failed = plat::shell(ed.files.editor_command + *file) != 0;

  set_up_editor_screen();
  if (file == &ed.files.drawing) load_drawing();
  reset_program_and_redraw(2);
  mouse_call(1);
  if (failed) prompt_until_key("Внешний редактор не запустился! Нажмите клавишу"_cp);
}

void editor_menu() {
  const WorkFileNames& f = ed.files;
  const EditorMenuItem items[7] = {
      {"ISO-программа"_cp, &f.program},  {"Клавиши САПР"_cp, &f.hotkey_help},
      {"Справка САПР"_cp, &f.help},      {"Справка Редак"_cp, &f.editor_help},
      {"Параметры"_cp, &f.parameters},   {"Контуры"_cp, &f.contour},
      {"Формы"_cp, &f.drawing}};
  run_editor_menu(items, 119);
}

}  // namespace cad
