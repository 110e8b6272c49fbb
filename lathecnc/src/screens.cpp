// The fixed screen of the virtual lathe: the status header, the soft-key
// bar, the right-hand panel, the message and deviation lines, the mark.
#include <string>

#include "cad/base.h"
#include "lathecnc/controller.h"
#include "millcnc/cnc_screen.h"

namespace lathecnc {

namespace {

// The order is that of softkey_item, counted from 0: F1 is item 0 and F7 item 6.
constexpr std::string_view kCaptions[8] = {
    "F1_Коман"_cp, "F2_Шагов"_cp, "F3_АВТО"_cp,  "F4_Рисов"_cp,
    "F5_Ввод"_cp,  "F6_Инстр"_cp, "F7_000"_cp,   "F8_Выход"_cp};

std::string num(int v) { return std::to_string(v); }

std::string picture(std::string_view p, double v) { return plat::format_picture(p, v); }

}  // namespace

void show_motion_code() {
  std::string t = "G" + num(ctl.modal.motion);
  // Padded to three characters so that "G1" wipes the last digit of an earlier "G25".
  if (t.size() < 3) t += ' ';
  text_at(4, 30, t);
}

void show_absolute() { text_at(4, 25, ctl.modal.absolute ? "G90" : "G91"); }

void show_spindle_speed() { text_at(4, 6, picture("#####", ctl.spindle.s)); }

void show_feed() { text_at(4, 48, picture("#####", ctl.feed.current)); }

void show_override() {
  // The factor lengthens the time of a move, so the percentage is its inverse: 0 shows 100, 1
  // shows 50 and -0.25 shows 133. The added space clears the third digit when 100 becomes 95.
  const std::int16_t percent = plat::cint(100.0f / (1.0f + ctl.feed.override_factor));
  text_at(4, 41, num(percent) + " ");
}

void draw_status_frame() {
  plat::set_graphics_cursor(28, 105);
  plat::draw("C14 R24");
  // The first stroke moved the cursor, so it is set back to draw the second axis from the same
  // corner.
  plat::set_graphics_cursor(28, 105);
  plat::draw("C14 U20");
  text_at(6, 2, "-X");
  text_at(7, 8, "+Z");
  plat::set_graphics_cursor(100, 432);
  // The strokes close a triangle with corners (100,432), (100,448) and (108,440). It must be
  // closed before the fill from (102,438), which spreads until it meets colour 4.
  plat::draw("C4 D16 E8 H8");
  plat::paint(102, 438, 4, 4);
  plat::set_color(15);

  text_at(3, 4, "S [об.\\ мин.]"_cp);
  text_at(3, 25, std::string("Q[м\\мин]"_cp) + cad::number_text(ctl.spindle.cutting_speed));
  text_at(3, 46, "F [мм \\ мин]"_cp);
  text_at(4, 6, picture("####", ctl.spindle.s));
  text_at(4, 20, ctl.modal.m4 ? "M4" : "M3");
  show_absolute();
  show_motion_code();
  text_at(4, 35, ctl.modal.per_minute ? "G94 " : "G95 ");
  text_at(4, 40, "V100 ");
  text_at(4, 48, picture("####", ctl.feed.current));
  text_at(8, 2, "Z" + picture("#####.###", z_mm()));
  // The grid step is 10 divided by the scale: scale 1 shows 10.00 mm, scale 10 shows 1.00.
  text_at(8, 20, std::string("Сетка [мм]:"_cp) + picture("##.##", 10.0f / ctl.plot.scale));
  // X is held as a radius and shown as a diameter, hence the factor 2; 5000 counts at 250 per mm
  // read 40.000.
  text_at(8, 50, "X" + picture("#####.###", 2.0f * x_mm()));
  text_at(25, 2, "B 1");
}

std::int16_t poll_softkeys() {
  return cnc::poll_softkeys(ctl.flags.softkey_state, ctl.flags.softkey_item, kCaptions,
                            ctl.arrow, ctl.key);
}

void draw_key_help() {
  const ToolTable& t = ctl.tools;
  // A tool number outside 0 to kTools takes the offsets of entry 0, which keeps the index inside
  // the tables; the number shown below is still the one set.
  const int n = (t.tool >= 0 && t.tool <= kTools) ? t.tool : 0;
  text_at(3, 65, std::string("Xс"_cp) + picture("#####.###", 2.0f * ctl.change_place.x));
  text_at(4, 65, std::string("Zс"_cp) + picture("#####.###", ctl.change_place.z));
  text_at(7, 65, std::string("Xи"_cp) + picture("#####.###", 2.0f * t.x[n]));
  text_at(8, 65, std::string("Zи"_cp) + picture("#####.###", t.z[n]));
  text_at(9, 68, std::string("Т"_cp) + num(t.tool) + " ");
  text_at(11, 67, "Привод готов"_cp);
  text_at(12, 67, "Смазка в норме"_cp);
  static constexpr std::string_view kKeys[] = {
      "ENTER выполни"_cp,  "ESC останов"_cp,   "F10 управ клав"_cp,
      "ЕND нач.Коорд."_cp, "НОМЕ Чистка"_cp,   "INS Обнуление"_cp};
  for (int i = 0; i < 6; ++i) text_at(15 + i, 67, kKeys[i]);
  text_at(21, 67, std::string(1, char(18)) + std::string("Масштаб"_cp));
  static constexpr std::string_view kCodes[] = {
      "M10 перезапуск"_cp, "M66 Справка"_cp, "M77 Сортировка"_cp, "M99 выход ДОС"_cp};
  for (int i = 0; i < 4; ++i) text_at(22 + i, 67, kCodes[i]);
}

void show_message(std::string_view text) { cnc::message_line(6, 14, 62, text); }

void show_deviation_line() {
  static constexpr std::string_view kNames[3] = {"dX", "dS", "dZ"};
  for (int i = 0; i < 3; ++i)
    text_at(27 + i, 2, std::string(kNames[i]) + cad::number_text(std::int32_t{0}) + "        ");
}

void draw_maker_mark() { cnc::draw_maker_mark_at(250, 470); }

}  // namespace lathecnc
