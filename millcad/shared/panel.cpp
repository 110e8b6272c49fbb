// The parameter panel on the left of the editor screen (P1..P25 on rows
// 3..27, the motion label on row 28), the hint box of the row under the
// mouse, editing a row in place or by its letter key, and the drilling-cycle
// text taken apart into the drilling parameters.
#include <array>
#include <string>
#include <string_view>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {
namespace {

// millcad's hints of the panel rows 3..27 (P1..P25).
constexpr std::array<std::string_view, 25> kMillingHints = {
    "1.Относительно\\абсолютное задание"_cp,
    "2.Выбор плоскости G17-G19"_cp,
    "3.Плавающие нули G53-G59"_cp,
    "4.Шпиндель по(против) часовой"_cp,
    "5.Обороты шпинделя об\\мин"_cp,
    "6.Рабочая скорость подачи мм\\мин"_cp,
    "7.Номер текущего инструмента"_cp,
    "8.Номер корректора на текущий инструмент"_cp,
    "9.Эквидистантное удаление от контура"_cp,
    "10.Глубина реза на 1 проход по контуру"_cp,
    "11.Диаметр фрезы"_cp,
    "12.Начальная координата обработки(сверления) по Z"_cp,
    "13.Конечная координата обработки(сверления) по Z"_cp,
    "14.Глубина обработки(сверления) на 1 проход по Z"_cp,
    "15.Координата безопасной высоты переходов по Z"_cp,
    "16.Пауза слома стружки (сек) при сверлении"_cp,
    "17.Диапазон скоростей шпинделя М40-М41"_cp,
    "18.Длина заготовки детали вдоль Х (мм)"_cp,
    "19.Есть команда повторения кадров Н(da/ne)"_cp,
    "20.Конец повторения кадров М20"_cp,
    "21.Радиус шара или радиус основания конуса"_cp,
    "22.Угол шага по шару ИЛИ угол наклона образующей конуса к высоте"_cp,
    "23.Небольшое безопасное растояние до контура при подходет к нему"_cp,
    "24.Резерв  "_cp,
    "25.% Обозначение и номер программы"_cp,
};
// Indexed by row - 3, so entry 0 belongs to row 3 and P1.
std::span<const std::string_view, 25> row_hints = kMillingHints;

// Hint of row 28, the motion label.
constexpr std::string_view kMotionHint =
    "G00,01,02,03.Задается клавишами 0,1,2,3 при рисовании контура "_cp;

// The hint shown now: its row (0 none), box and the screen under it.
struct HintBox {
  i16 row = 0;
  i16 width = 0;  // pixels
  i16 top = 0;
  plat::Image under;
  bool saved = false;
};
HintBox hint;

constexpr int kHintLeft = 52;
constexpr int kHintHeight = 18;

// Harmless when no hint is up: a row of 0 ends it at once.
void remove_hint() {
  if (hint.row == 0) return;
  const int x2 = kHintLeft + hint.width, y2 = hint.top + kHintHeight;
  // The saved image goes back by XOR, which combines with the pixels already there, so the hint is
  // wiped first. When no image could be taken, the box stays plain background.
  plat::fill_box(kHintLeft, hint.top, x2, y2, ed.colors.background);
  if (hint.saved) plat::put_image_xor(kHintLeft, hint.top, hint.under);
  hint.row = 0;
  hint.saved = false;
}

void show_hint(i16 row) {
  if (hint.row == row) return;
  // The old hint must go before the screen is saved again. Boxes of neighbouring rows overlap (row
  // 3 covers y 30..48, row 4 covers 46..64), so the new image would otherwise keep a strip of the
  // old hint.
  remove_hint();
  std::string_view text;
  if (row >= 3 && row <= 27)
    text = row_hints[static_cast<std::size_t>(row - 3)];
  else if (row == 28)
    text = kMotionHint;
  // A row without a hint still removes the old one and leaves hint.row at 0.
  if (text.empty()) return;
  hint.row = row;
  hint.width = static_cast<i16>(9 * text.size());
  // Text rows are 16 pixels high: row 10 covers y 144..159, and its box runs from 142 to 160.
  hint.top = static_cast<i16>(row * 16 - 18);
  const int x2 = kHintLeft + hint.width, y2 = hint.top + kHintHeight;
  hint.saved = plat::get_image(kHintLeft, hint.top, x2, y2, hint.under);
  plat::box(kHintLeft, hint.top, x2, y2, 2);
  plat::line(kHintLeft, hint.top, x2, hint.top, 7);
  plat::line(kHintLeft, hint.top, kHintLeft, y2, 7);
  plat::print_at(row, 9, text);
}

void refuse_comma() {
  prompt_until_key("Запятая в тексте параметра недопустима! Нажмите клавишу"_cp);
}

void rebuild_marker() {
  i16 mode = 23;
  draw_element(mode);
}

// The save has to come first: mode 0 reads the texts back from the file before deriving the
// numbers, and would replace the edited text with the stored one.
void save_and_reload() {
  parameter_table(1);
  parameter_table(0);
}

// Each entry gives the key, the parameter number and what follows a change. Case matters: 'd'
// edits P11, 'D' edits P8.
constexpr LetterKey kMillingKeys[] = {
    {'g', 1, FollowUp::Marker},   {'s', 5, FollowUp::Marker},
    {'f', 6, FollowUp::Marker},   {'t', 7, FollowUp::SaveOnly},
    {'T', 7, FollowUp::SaveOnly}, {'D', 8, FollowUp::Marker},
    {'w', 9, FollowUp::Redraw},   {'l', 10, FollowUp::Redraw},
    {'d', 11, FollowUp::Marker},  {'r', 12, FollowUp::Redraw},
    {'z', 13, FollowUp::Redraw},  {'v', 14, FollowUp::Redraw},
    {'q', 15, FollowUp::Redraw},  {'p', 16, FollowUp::Redraw},
};

}  // namespace

// Drops the leading address letter and reads the rest: "Z-5.5" gives -5.5. An empty text or a bare
// letter gives 0.
float parameter_number(std::string_view text) {
  if (text.size() < 2) return 0.0f;
  return static_cast<float>(plat::val(text.substr(1)));
}

bool parameter_text_ok(std::string_view text) {
  return text.find(',') == std::string_view::npos;
}

void draw_parameter_panel() {
  mouse_call(2);
  plat::fill_box(0, ed.layout.menu_bottom, ed.layout.panel_right,
                 ed.layout.area_bottom, ed.colors.background);
  plat::line(48, 20, 48, 448, 2);
  plat::set_color(4);
  plat::print_at(28, 2, ed.motion_labels[1]);
  plat::set_color(ed.colors.text);
  // P1 goes to row 3, column 1. Mode 2 of the parameter table reads the texts back from these same
  // screen cells, so the two layouts must stay in step.
  for (int k = 1; k <= 25; ++k) plat::print_at(k + 2, 1, ed.params.p[k]);
  plat::line(44, 20, 44, 448, 7);
  plat::line(0, 20, 44, 20, 2);
  plat::line(0, 447, 44, 447, 7);
  mouse_call(1);
}

// Mode 1 shows the hint of the row; any other mode removes the hint and ignores the row. The
// pointer is hidden meanwhile, so that it does not get into the saved image.
void show_parameter_hint(std::int16_t mode, std::int16_t row) {
  mouse_call(2);
  if (mode == 1)
    show_hint(row);
  else
    remove_hint();
  mouse_call(1);
}

void parameter_panel_mouse(std::int16_t x, std::int16_t y,
                           std::int16_t& hint_flag) {
  (void)x;
  // y = 200 gives row 13, which is P11.
  const i16 row = static_cast<i16>(y / 16 + 1);
  // Rows 3..27 hold P1..P25, row 28 the motion label (stored into P26);
  // the rows above hold no parameter.
  if (row < 3 || row > 28) return;
  show_parameter_hint(1, row);
  hint_flag = 1;
  mouse_call(5);
  // Without a left press the hint stays up and hint_flag stays 1.
  if (mouse.ax != 1) return;
  show_parameter_hint(2, 0);
  hint_flag = 0;
  wait_no_button();
  std::string text;
  i16 col = 1, r = row, width = 6;
  edit_field(col, r, width, text);
  if (text == kEscText) return;
  if (!parameter_text_ok(text)) {
    refuse_comma();
    draw_parameter_panel();
    return;
  }
  // Reached only with an accepted text; Esc and a comma both leave the old parameter in place.
  ed.params.p[static_cast<std::size_t>(row - 2)] = text;
  save_and_reload();
  draw_parameter_panel();
  // Row 13 is P11, the cutter diameter; row 20 is P18, the blank length that sets the view width;
  // row 4 is P2, the plane that chooses the axis letters. These steps come after the reload, when
  // the derived numbers already match the new text.
  if (row == 13) rebuild_marker();
  if (row == 20) reset_program_and_redraw(2);
  if (row == 4) reset_program_and_redraw(3);
}

std::span<const LetterKey> milling_letter_keys() { return kMillingKeys; }

// Keeps a view, not a copy: the caller's array must outlive every later hint.
void use_parameter_hints(std::span<const std::string_view, 25> hints) {
  row_hints = hints;
}

bool parameter_letter_key(std::string_view key) {
  return parameter_letter_key(key, kMillingKeys);
}

// Returns true once the key belongs to the table, even if the edit was cancelled or refused; false
// means the key is still free for other uses. The edit box starts from the current text.
bool parameter_letter_key(std::string_view key, std::span<const LetterKey> keys) {
  if (key.size() != 1) return false;
  for (const LetterKey& k : keys) {
    if (k.key != key[0]) continue;
    std::string text = ed.params.p[static_cast<std::size_t>(k.parameter)];
    edit_box(text);
    if (text != kEscText) {
      if (!parameter_text_ok(text)) {
        refuse_comma();
      } else {
        ed.params.p[static_cast<std::size_t>(k.parameter)] = text;
        // SaveOnly writes the file without deriving the numbers again; the other follow-ups need
        // the reload.
        if (k.then == FollowUp::SaveOnly) {
          parameter_table(1);
        } else {
          save_and_reload();
          if (k.then == FollowUp::Marker)
            rebuild_marker();
          else
            reset_program_and_redraw(2);
        }
      }
    }
    draw_parameter_panel();
    return true;
  }
  return false;
}

// Expects the letters in the order Z, V, R, Q, P, in either case. With start_flag 0,
// "G81Z-10V2R3Q5P1" gives P13 "Z-10", P14 "V2", P12 "R3", P15 "Q5" and P16 "P1". If a letter is
// missing, the value before it takes the rest of the text and the later parameters become bare
// letters. A comma refuses the whole text before any parameter changes.
void parse_cycle_text(std::string text, std::int16_t start_flag) {
  if (!parameter_text_ok(text)) {
    refuse_comma();
    return;
  }
  std::size_t pos = 0;
  const auto is = [](char c, char upper) {
    return c == upper || c == static_cast<char>(upper - 'A' + 'a');
  };
  // Skips to just past the next `letter` (either case).
  const auto skip_past = [&](char letter) {
    while (pos < text.size() && !is(text[pos], letter)) ++pos;
    if (pos < text.size()) ++pos;
  };
  // The characters up to the next `letter`, which is consumed.
  const auto up_to = [&](char letter) {
    const std::size_t from = pos;
    while (pos < text.size() && !is(text[pos], letter)) ++pos;
    std::string value = text.substr(from, pos - from);
    if (pos < text.size()) ++pos;
    return value;
  };
  auto& p = ed.params.p;
  // Any other start_flag looks for Z from the start of the text.
  if (start_flag == 0) skip_past('G');
  skip_past('Z');
  p[13] = "Z" + up_to('V');
  p[14] = "V" + up_to('R');
  p[12] = "R" + up_to('Q');
  p[15] = "Q" + up_to('P');
  // The last value has no letter after it, so a blank, the next G or the end of the text closes
  // it.
  const std::size_t from = pos;
  while (pos < text.size() && text[pos] != ' ' && !is(text[pos], 'G')) ++pos;
  p[16] = "P" + text.substr(from, pos - from);

  parameter_table(4);
  // Mode 4 only redraws and saves, so the four drilling numbers are derived here.
  ed.num.start_z = parameter_number(p[12]);
  ed.num.end_z = parameter_number(p[13]);
  ed.num.z_step = parameter_number(p[14]);
  ed.num.safe_z = parameter_number(p[15]);
}

}  // namespace cad
