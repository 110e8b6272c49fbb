// The screen of the cutting-table controller: the status header, the
// soft-key bar, the right-hand panel with the status captions and the key
// legend, the message line, the scale figures and the deviation lines.
#include <string>

#include "cad/base.h"
#include "cutcnc/controller.h"

namespace cutcnc {

namespace {

constexpr std::string_view kCaptions[8] = {
    "F1_Коман"_cp, "F2_Назад"_cp, "F3_Впере"_cp, "F4_Рисун"_cp,
    "F5_Ввод"_cp,  "F6_Корре"_cp, "F7_Позиц"_cp, "F8_Редак"_cp};

std::string num(int v) { return std::to_string(v); }

// A number as the list output prints it: sign column, digits, one blank.
std::string listed(std::int32_t v) { return cad::number_text(v) + " "; }

}  // namespace

void text_at(int row, int col, std::string_view text) {
  plat::set_color(15);
  plat::print_at(row, col, text);
}

void show_motion_code() { text_at(4, 30, "G" + num(ctl.modal.motion) + " "); }

void show_feed(std::int16_t feed) { text_at(4, 48, plat::format_picture("####", feed)); }

void show_clock() { text_at(30, 64, plat::time_of_day()); }

void show_scale() {
  const float s = ctl.constants.plot_scale;
  const std::int16_t a = plat::cint(480.0f * s);
  const std::int16_t b = plat::cint(240.0f * s);
  const std::int16_t c = plat::cint(float(a) / 48.0f);
  text_at(8, 20, listed(a) + ":" + listed(b) + ":" + listed(c) + "  ");
}

void draw_status_frame() {
  cnc::draw_maker_mark();
  // The marker of the program window: a small right-pointing triangle.
  plat::set_graphics_cursor(100, 464);
  plat::draw("c4 d16 e8 h8");
  plat::paint(102, 468, 4, 4);

  text_at(3, 49, "F [мм\\мин]"_cp);
  text_at(3, 6, "S");
  text_at(3, 25, "W" + plat::format_picture("##.#", ctl.torch.lift_s));
  text_at(4, 4, plat::format_picture("###", ctl.torch.preheat_s));
  text_at(4, 25, "G" + num(ctl.modal.absolute));
  text_at(4, 30, "G" + num(ctl.modal.motion));
  text_at(4, 20, "M9");
  text_at(4, 41, "dF" + num(plat::cint(100.0f / (1.0f + ctl.feed.correction))) + " ");
  show_feed(ctl.feed.current);
  text_at(29, 1, "N");
  text_at(7, 50, "X" + plat::format_picture("#####.##", counter_mm_x()));
  text_at(7, 2, "Y" + plat::format_picture("#####.##", counter_mm_y()));
  show_scale();
}

std::int16_t poll_softkeys() {
  return cnc::poll_softkeys(ctl.softkey_state, ctl.softkey_item, kCaptions, ctl.arrow, ctl.key);
}

void show_message(std::string_view text) { cnc::message_line(6, 14, 58, text); }

void draw_key_help() {
  static constexpr std::string_view kStatus[4] = {
      "Привод готов"_cp, "Давлени газа"_cp, "Давл кислор"_cp, "Режущ. кисл"_cp};
  for (int i = 0; i < 4; ++i) text_at(7 + i, 68, kStatus[i]);
  static constexpr std::string_view kKeys[18] = {
      "S время прогрев"_cp, "W время припод"_cp, "Up\\Dow прогВ\\Н"_cp,
      "INS фиксация 0"_cp,  "k начало коорд"_cp, "1--9 масштаб"_cp,
      "DEL Чистка Экр"_cp,  "F9 Автоповтор"_cp,  "F10 управклав"_cp,
      "F12 Пробивка"_cp,    "F11 ВыклРезПод"_cp, "END ВклКисГаз"_cp,
      "HOME ВыклВсе"_cp,    "+  коррекц.+F"_cp,  "-  коррекц.-F"_cp,
      "M10 сброс"_cp,       "M66 Справка"_cp,    "M99 выход ДОС"_cp};
  plat::set_color(12);
  for (int i = 0; i < 18; ++i) plat::print_at(12 + i, 66, kKeys[i]);
  plat::set_color(15);
  // The +X and +Y arrows.
  plat::set_viewport(10, 50, 620, 390);
  plat::set_graphics_cursor(570, 38);
  plat::draw("c14r24");
  plat::set_graphics_cursor(570, 38);
  plat::draw("c14u20");
  text_at(5, 71, "+Y");
  text_at(6, 77, "+X");
  plat::reset_viewport();
  plat::set_color(15);
}

void read_position_counter(std::int16_t channel, std::int32_t& value) {
  // The table's serial position counter is not read: the value stays.
  (void)channel;
  (void)value;
}

void show_deviation_line() {
  std::int32_t& t = ctl.deviation_toggle;
  t = t == 0 ? 1 : 0;
  std::int32_t value = 0;
  const bool x = t == 0;
  read_position_counter(x ? 1 : 2, value);
  text_at(x ? 27 : 28, 1, std::string(x ? "dX=" : "dY=") + listed(value) + "   ");
}

void apply_feed_correction() {
  const float f = ctl.feed.correction;
  write_timer_count(plat::cint(float(ctl.ports.timer_base) * (1.0f + f)));
  text_at(4, 42, num(plat::cint(100.0f / (1.0f + f))) + " ");
}

}  // namespace cutcnc
