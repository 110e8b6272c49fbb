// The cutting editor's start-up and its main loop's own parts.  The loop is
// the milling editor's (millcad/shared/main_loop.cpp) with the process
// menu in the sixth title's place, the cutting machining and contour
// menus, the right button choosing where the machining of the contour
// starts, and the cutting letter keys and hints.
#include <cstdint>
#include <string>

#include "cutcad/cutcad.h"
#include "plat/platform.h"

namespace cutcad {

namespace {

using cad::FollowUp;
using cad::LetterKey;
using cad::MenuTitle;

constexpr MenuTitle kMenuBar[] = {
    {1, 36, file_menu},             // "файл"
    {60, 100, cad::point_menu},     // "точка"
    {132, 177, cad::line_menu},     // "линия"
    {196, 233, cad::circle_menu},   // "круг"
    {260, 300, contour_menu},       // "контур"
    {325, 378, process_menu},       // "процесс"
    {396, 470, machining_menu},     // "обработка"
    {500, 546, cad::editor_menu},   // "редактор"
};

// "p" and "q" both edit the safe height; there are no "T", "w", "l" and
// "g".
constexpr LetterKey kLetterKeys[] = {
    {'t', 7, FollowUp::SaveOnly}, {'r', 12, FollowUp::Redraw},
    {'z', 13, FollowUp::Redraw},  {'q', 15, FollowUp::Redraw},
    {'v', 14, FollowUp::Redraw},  {'p', 15, FollowUp::Redraw},
    {'d', 11, FollowUp::Marker},  {'D', 8, FollowUp::Marker},
    {'f', 6, FollowUp::Marker},   {'F', 6, FollowUp::Marker},
    {'s', 5, FollowUp::Marker},   {'S', 5, FollowUp::Marker},
};

// The hints of the panel rows 3..27 (P1..P25), with their trailing blanks
// (the hint box is as wide as its text).
constexpr std::array<std::string_view, 25> kHints = {
    "1.Относительно\\абсолютное задание "_cp,
    "2.Выбор плоскости G17-G19 "_cp,
    "3.Плавающие нули G53-G59"_cp,
    "4.Шпиндель по(против) часовой "_cp,
    "5.Обороты шпинделя об\\мин "_cp,
    "6.Рабочая скорость подачи мм\\мин "_cp,
    "7.Номер текущего инструмента "_cp,
    "8.Номер корректора на текущий инструмент "_cp,
    "9.Резерв  "_cp,
    "10.Резерв  "_cp,
    "11.Ширина реза (диаметр луча) "_cp,
    "12.Начальная координата обработки(сверления) по Z "_cp,
    "13.Конечная координата обработки(сверления) по Z "_cp,
    "14.Глубина обработки(сверления) на 1 проход по Z "_cp,
    "15.Координата безопасной высоты переходов по Z "_cp,
    "16.Пауза слома стружки (сек) при сверлении "_cp,
    "17.Диапазон скоростей шпинделя М40-М41 "_cp,
    "18.Длина заготовки детали вдоль Х (мм) "_cp,
    "19.Есть команда повторения кадров Н(da/ne) "_cp,
    "20.Конец повторения кадров М20 "_cp,
    "21.Сверление выполняется автоциклами (G81-G89), или нет G(0) "_cp,
    "22.Текущий режим:0-резка, 1-сверление, 2-прессование  "_cp,
    "23.Небольшое безопасное растояние до контура при подходе к нему  "_cp,
    "24.Опускание(G71)\\подъем(G74),(врезка, пресование) по вертикали Z"_cp,
    "25.% Обозначение и номер программы "_cp,
};

// The right button chooses where the machining of a contour starts; keys
// typed before it stay for the loop's keyboard step.
const cad::MainLoop kLoop{kMenuBar, false, choose_machining_start, kLetterKeys};

}  // namespace

std::span<const LetterKey> cutting_letter_keys() { return kLetterKeys; }
std::span<const std::string_view, 25> cutting_hints() { return kHints; }
const cad::MainLoop& cutting_main_loop() { return kLoop; }

void set_work_file_names() {
  cad::set_work_file_names();
  cad::ed.files.store_ext = ".sor";
}

void run_editor() {
  set_work_file_names();
  cad::use_parameter_hints(kHints);
  cad::init_editor();
  cad::run_main_loop(kLoop);
}

}  // namespace cutcad
