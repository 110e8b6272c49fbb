// The parameter table's file and the numbers every editor derives from it:
// the 30 texts of tekpar.dat, one per line.  The editors' parameter_table
// members differ only in the numbers they derive besides these.
//   mode 0  load the file, then derive
//   mode 1  save all 30 texts
//   mode 2  take P1..P25 from the panel on the screen, then save those 25
//   mode 3  redraw the panel
//   mode 4  redraw the panel, then save P1..P25
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {
namespace {

void load_texts() {
  ItemReader reader{std::string()};
  // A missing file leaves the texts as they are (empty after a start).
  if (!open_reader(ed.files.parameters, reader)) return;
  for (int k = 1; k <= kParameterCount && !reader.at_end(); ++k)
    ed.params.p[k] = reader.text();
}

void set_axis_letters(const std::string& plane) {
  static const std::array<std::string, 6> g17{"X", "Y", "Z", "I", "J", "K"};
  static const std::array<std::string, 6> g18{"X", "Z", "Y", "I", "K", "J"};
  static const std::array<std::string, 6> g19{"Y", "Z", "X", "J", "K", "I"};
  // Anything but exactly G18 or G19 works in the G17 plane: empty address
  // letters would make every program word unreadable.
  if (plane == "G18")
    ed.axes.letter = g18;
  else if (plane == "G19")
    ed.axes.letter = g19;
  else
    ed.axes.letter = g17;
}

// Mode 2: the panel rows 3..27 as the screen shows them (columns 1..5).
void take_from_screen() {
  for (int row = 3; row <= 27; ++row) {
    std::string text;
    for (int col = 1; col <= 5; ++col) {
      const int c = plat::screen_char(row, col);
      if (c != ' ') text += static_cast<char>(c);
    }
    ed.params.p[row - 2] = text;
  }
}

}  // namespace

void save_parameter_texts(int count) {
  std::string bytes;
  for (int k = 1; k <= count && k <= kParameterCount; ++k) bytes += ed.params.p[k] + "\r\n";
  if (!plat::file_write_all(ed.files.parameters, bytes))
    show_prompt("Не удалось записать файл параметров!"_cp);
}

void derive_common_numbers() {
  const auto& p = ed.params.p;
  ParameterNumbers& n = ed.num;
  n.abs_code = parameter_number(p[1]);
  n.cutter_diameter = parameter_number(p[11]);
  ed.offset.width = n.cutter_diameter;
  n.start_z = parameter_number(p[12]);
  n.end_z = parameter_number(p[13]);
  n.z_step = parameter_number(p[14]);
  n.safe_z = parameter_number(p[15]);
  n.blank_length = parameter_number(p[18]);
  n.safe_distance = parameter_number(p[23]);

  ed.view.screen_w = 640.0f;
  ed.view.screen_h = 480.0f;
  set_axis_letters(p[2]);

  // A blank length that is not positive, or that rounds to 0, gives the
  // standard view of 1000 units.
  i16 width = n.blank_length > 0 ? plat::cint(n.blank_length) : i16(0);
  if (width <= 0) width = 1000;
  ed.view.width = width;
  ed.view.height = plat::cint(static_cast<float>(width) * 480.0f / 640.0f);
}

void run_parameter_table(std::int16_t mode, void (*derive)()) {
  switch (mode) {
    case 0:
      load_texts();
      derive_common_numbers();
      if (derive != nullptr) derive();
      break;
    case 1:
      save_parameter_texts(kParameterCount);
      break;
    case 2:
      take_from_screen();
      save_parameter_texts(25);
      break;
    case 3:
      draw_parameter_panel();
      break;
    case 4:
      draw_parameter_panel();
      save_parameter_texts(25);
      break;
    default:
      break;
  }
}

}  // namespace cad
