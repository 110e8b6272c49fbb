// The cutting editor's "процесс", "обработка" and "файл" pull-downs.
#include <string>

#include "cutcad/cutcad.h"
#include "plat/platform.h"

namespace cutcad {

using cad::kMark;
using cad::kNoMark;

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
    item[0] = cad::mark_item(cut.process_mark[0], " ГазПлазЛазерРезание"_cp);
    item[1] = cad::mark_item(cut.process_mark[1], " Cверление(расточка)"_cp);
    item[2] = cad::mark_item(cut.process_mark[2], " Прессование"_cp);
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

namespace {

using cad::number_of;

// The state from P26 to P29, while MachiningKind is 0.  The side goes into
// every compensation block: anything but 41 is taken as 42.
void take_machining_state() {
  cad::MachiningMenuState& m = cad::ed.machining;
  const auto& p = cad::ed.params.p;
  m.kind = number_of(p[26]);
  i16& side = cad::ed.offset.side;
  side = number_of(p[27]);
  if (side != 41) side = 42;
  m.pattern_mark[0] = number_of(p[28]);
  m.pattern_mark[1] = number_of(p[29]);
  if (m.pattern_mark[0] != kNoMark) {
    m.pattern_mark = {kMark, kNoMark, kNoMark};
    m.pattern = 1;
  } else if (m.pattern_mark[1] == kNoMark) {
    m.pattern_mark[2] = kMark;
    m.pattern = 3;
  } else {
    m.pattern_mark[2] = kNoMark;
    m.pattern = 2;
  }
}

void choose_pattern(i16 pattern) {
  cad::MachiningMenuState& m = cad::ed.machining;
  m.pattern = pattern;
  for (int k = 0; k < 3; ++k) m.pattern_mark[k] = k + 1 == pattern ? kMark : kNoMark;
}

}  // namespace

void machining_menu() {
  cad::MachiningMenuState& m = cad::ed.machining;
  if (m.kind == 0) take_machining_state();
  for (;;) {
    cad::begin_machining_menu();
    auto& item = cad::ed.popup.item;
    item[3] = cad::mark_item(m.pattern_mark[0], " Произвольно шагами"_cp);
    item[4] = cad::mark_item(m.pattern_mark[1], " Повторение по кругу"_cp);
    item[5] = cad::mark_item(m.pattern_mark[2], " Повторение по ХУ"_cp);
    item[6] = " ";
    item[7] = std::string(" Начать обработку"_cp);
    item[8] = std::string(" Удалить программу"_cp);
    item[9] = std::string("обработка"_cp);
    i16 x = 396, y = 15, w = 198, h = 153, count = 9;
    cad::popup_menu(x, y, w, h, count);
    if (count < 0 || count > 9) return;
    switch (count) {
      case 0:
      case 1:
        cad::ed.offset.side = count == 0 ? 41 : 42;
        break;
      case 3:
      case 4:
      case 5:
        choose_pattern(static_cast<i16>(count - 2));
        break;
      case 7:
        // Pattern 1: one contour after another until a choice is cancelled.
        do {
          generate_toolpath(m.kind, m.pattern);
        } while (m.pattern == 1 && cad::ed.not_found != 1);
        return;
      case 8:
        cad::reset_program_and_redraw(1);
        return;
      default:
        break;
    }
    // Shown again once the press that chose the item is over.
    cad::wait_no_button();
  }
}

}  // namespace cutcad
