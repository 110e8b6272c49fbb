// The status header, the soft-key bar, the right-hand key panel and the two
// message lines of the milling machine.
#include <string>

#include "cad/base.h"
#include "millcnc/cnc_screen.h"
#include "millcnc/controller.h"

namespace millcnc {

namespace {

constexpr std::string_view kCaptions[8] = {
    "F1_Коман"_cp, "F2_Шагов"_cp, "F3_АВТО"_cp,  "F4_Рисов"_cp,
    "F5_Ввод"_cp,  "F6_Корре"_cp, "F7_000"_cp,   "F8_Выход"_cp};

std::string num(int v) { return std::to_string(v); }

}  // namespace

// A factor of 0 gives 100 percent, 0.25 gives 80 and 1 gives 50. Only the digits are written,
// because draw_status_frame puts the V in the column before them.
void show_override() {
  const std::int16_t percent =
      plat::cint(100.0f / (1.0f + ctl.feed.override_factor));
  // The trailing blank wipes the last digit left over when 100 drops to 80.
  text_at(4, 42, num(percent) + " ");
}

void show_mode_readouts() {
  text_at(4, 25, "G" + num(ctl.modal.absolute));
  // The blank clears the second digit when a code such as G81 gives way to G1.
  text_at(4, 30, "G" + num(ctl.modal.motion) + " ");
}

void draw_status_frame() {
  cnc::draw_maker_mark();
  // The marker of the program window: a small right-pointing triangle.
  plat::set_graphics_cursor(100, 446);
  plat::draw("C4 D16 E8 H8");
  // The fill starts inside the closed outline and stops at colour 4, so the outline has to be
  // drawn first in that colour.
  plat::paint(102, 450, 4, 4);

  text_at(3, 46, "F [мм \\ мин]"_cp);
  text_at(3, 4, "S [об.\\ мин.]"_cp);
  text_at(4, 25, "G" + num(ctl.modal.absolute));
  text_at(4, 30, "G" + num(ctl.modal.motion));
  text_at(4, 41, "V" + num(plat::cint(100.0f / (1.0f + ctl.feed.override_factor))) + " ");
  // Direction 0 reads M3 and 1 reads M4.
  text_at(4, 20, "M" + num(ctl.modal.spindle_dir + 3));
  // Positions come from the counters, not from the programmed targets, so they show where the tool
  // stands.
  text_at(7, 2, "X" + plat::format_picture("####.###", counter_mm_x()));
  text_at(7, 25, "Y" + plat::format_picture("####.###", counter_mm_y()));
  text_at(7, 50, "Z" + plat::format_picture("####.###", counter_mm_z()));
  text_at(4, 35, "T" + num(ctl.tools.tool));
  text_at(4, 48, plat::format_picture("####", ctl.feed.current));
  text_at(4, 6, plat::format_picture("####", ctl.spindle_speed));
  text_at(3, 24, std::string("Шаг сетки:"_cp) + cad::short_text(ctl.constants.grid_step) + "  ");
}

std::int16_t poll_softkeys() {
  return cnc::poll_softkeys(ctl.flags.softkey_state, ctl.flags.softkey_item, kCaptions,
                            ctl.arrow, ctl.key);
}

void draw_key_help() {
  const ToolTables& t = ctl.tools;
  // A tool number outside 0 to 14 would index past the lengths, so entry 0 is used; tool 20 is
  // still labelled T20 but shows the length of entry 0.
  const int tool = (t.tool >= 0 && t.tool < 15) ? t.tool : 0;
  text_at(4, 35, "T" + num(t.tool));
  text_at(3, 68, std::string("Т"_cp) + num(t.tool) + "=" + " " +
                     plat::format_picture("###.###", t.length[tool]));
  text_at(6, 68, "Xo=" + plat::format_picture("####.###", t.xo));
  text_at(7, 68, "Yo=" + plat::format_picture("####.###", t.yo));
  text_at(13, 68, "Авария привод"_cp);
  text_at(14, 68, "Авария огран"_cp);
  static constexpr std::string_view kKeys[7] = {
      "F10 управклав"_cp, "1--9 масштаб"_cp,  "НОМЕ Чистка"_cp,
      "INS обнуленТ0"_cp, "M66 справка"_cp,   "M77 сортировк"_cp,
      "M99 выход ДОС"_cp};
  for (int i = 0; i < 7; ++i) text_at(17 + i, 68, kKeys[i]);
}

// Row 5 is kept apart from row 6 of show_message, so neither text overwrites the other.
void show_info(std::string_view text) { cnc::message_line(5, 9, 50, text); }

void show_message(std::string_view text) { cnc::message_line(6, 14, 48, text); }

}  // namespace millcnc
