// The cutting editor's "процесс" and "файл" pull-downs.
#include <string>

#include "cutcad/cutcad.h"
#include "plat/platform.h"

namespace cutcad {

namespace {

constexpr i16 kMark = 251, kNoMark = 32;

std::string marked(i16 mark, std::string_view text) {
  return std::string(1, static_cast<char>(mark)) + std::string(text);
}

}  // namespace

void set_process_marks(i16 kind) {
  if (kind < 0 || kind > 2) return;
  for (int k = 0; k < 3; ++k) cut.process_mark[k] = k == kind ? kMark : kNoMark;
  cut.process_mark[3] = kNoMark;
}

// The process stays chosen while the menu is open: every press stores it
// into P22 (its first character, then the number) and saves the parameter
// file, and the menu shows again with the new mark until the pointer
// leaves it.
void process_menu() {
  auto& p22 = cad::ed.params.p[22];
  i16 kind = plat::cint(cad::parameter_number(p22));
  cad::ed.num.process_kind = kind;
  set_process_marks(kind);
  for (;;) {
    auto& item = cad::ed.popup.item;
    item[0] = marked(cut.process_mark[0], " ГазПлазЛазерРезание"_cp);
    item[1] = marked(cut.process_mark[1], " Cверление(расточка)"_cp);
    item[2] = marked(cut.process_mark[2], " Прессование"_cp);
    item[3] = std::string("процесс"_cp);
    i16 x = 325, y = 15, w = 180, h = 51, count = 3;
    cad::popup_menu(x, y, w, h, count);
    if (count < 0 || count > 3) return;
    if (count <= 2) {
      kind = count;
      cad::ed.num.process_kind = kind;
      set_process_marks(kind);
    }
    p22 = p22.substr(0, 1) + cad::number_text(static_cast<std::int32_t>(kind));
    cad::parameter_table(1);
    // Shown again once the press that chose the item is over.
    cad::wait_no_button();
  }
}

void file_menu() { cad::run_file_menu(70, 430); }

}  // namespace cutcad
