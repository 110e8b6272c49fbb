// The operator dialogs: the text window over the store listing or the help
// text with its row picker, the tools dialog (change place and touch-off),
// jogging with the arrow keys and the handwheel prompt.
#include <cmath>
#include <string>

#include "cad/base.h"
#include "lathecnc/controller.h"
#include "millcnc/cnc_screen.h"

namespace lathecnc {

namespace {

// Rows 5 to 28 make the 24 lines of a page; from column 67 to column 80 there is room for 14
// characters.
constexpr int kFirstRow = 5, kLastRow = 28, kCol = 67;

// Erasing before the frame is drawn removes the old contents; list_file relies on this to start a
// new page.
void open_window(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
  cnc::draw_3d_frame(x, y, w, h, cnc::kErase);
  cnc::draw_3d_frame(x, y, w, h, cnc::kRaised);
}

void close_window(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
  cnc::draw_3d_frame(x, y, w, h, cnc::kErase);
}

// The file in the window, in pages of 24 lines: Enter clears the window and
// goes on, any other key ends the listing.  A file that cannot be read
// lists nothing.
void list_file(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
               std::string_view name) {
  if (plat::file_open(name, plat::OpenMode::Input, kListingFile) != 0) return;
  int row = kFirstRow;
  std::string line;
  // Cuts a line to the window's 14 characters rather than wrapping it. An empty line prints
  // nothing but still takes a row, because the caller advances the row.
  const auto flush = [&] {
    if (!line.empty()) text_at(row, kCol, line.substr(0, std::size_t(80 - kCol + 1)));
    line.clear();
  };
  // A negative value ends the file. Carriage returns are dropped, so CR LF and bare LF line ends
  // list alike.
  for (int b = plat::file_get_char(kListingFile); b >= 0; b = plat::file_get_char(kListingFile)) {
    if (b == '\r') continue;
    if (b != '\n') {
      line.push_back(static_cast<char>(b));
      continue;
    }
    flush();
    if (++row > kLastRow) {
      // The line was flushed just before, so leaving here prints nothing more and still reaches
      // the close below.
      if (cnc::wait_read_key() != std::string(1, cnc::kEnter)) break;
      open_window(x, y, w, h);
      row = kFirstRow;
    }
  }
  // Shows a last line that has no line end.
  flush();
  plat::file_close(kListingFile);
}

// X offsets are stored as radii and shown as diameters: 12.5 appears as 25.000. Z is shown as
// stored.
std::string tool_line_x(int n) {
  return "T" + std::to_string(n) + ":X=" + plat::format_picture("###.###", 2.0f * ctl.tools.x[n]);
}
std::string tool_line_z(int n) {
  return "   Z=" + plat::format_picture("###.###", ctl.tools.z[n]);
}

void change_place_dialog() {
  open_window(510, 50, 120, 150);
  ToolChangePlace& c = ctl.change_place;
  text_at(6, kCol, "X=" + cad::short_text(2.0f * c.x));
  text_at(7, kCol, "Z=" + cad::short_text(c.z));
  // The operator types a diameter, so 80 is stored as a radius of 40; Z is taken as typed.
  c.x = float(plat::number_input_at(9, kCol, "X=")) / 2.0f;
  c.z = float(plat::number_input_at(10, kCol, "Z="));
  close_window(510, 50, 120, 150);
}

// Handles one tool per turn and shows the table again with the new offsets. Esc, an empty pick or
// a row without a tool number from 1 to 8 ends it, as does a stop during a tool change.
void touch_off_dialog() {
  ToolTable& t = ctl.tools;
  for (;;) {
    open_window(510, 50, 120, 400);
    for (int n = 1; n <= kTools; ++n) {
      // Three rows per tool: T1 on rows 5 and 6, T8 on rows 26 and 27. The picker's step of 3
      // below must match this spacing.
      text_at(kFirstRow + 3 * (n - 1), kCol, tool_line_x(n));
      text_at(kFirstRow + 3 * (n - 1) + 1, kCol, tool_line_z(n));
    }
    std::string picked;
    pick_screen_row(picked, 3);
    if (picked.empty() || picked == std::string(1, cnc::kEsc)) {
      close_window(510, 50, 120, 400);
      return;
    }
    // The tool number follows the T: from "T3:X=..." the two characters "3:" are taken and read as
    // 3.
    const int n = plat::cint(plat::val(picked.size() > 1 ? picked.substr(1, 2) : ""));
    if (n < 1 || n > kTools) {
      close_window(510, 50, 120, 400);
      return;
    }
    close_window(510, 50, 120, 400);
    open_window(510, 50, 120, 140);
    text_at(5, kCol, tool_line_x(n));
    text_at(6, kCol, tool_line_z(n));
    if (n != t.tool) {
      move_to_tool_change_place();
      std::int16_t tool = static_cast<std::int16_t>(n);
      hook_tool_change(tool);
      // Leaves before the tool number and counters are touched, so the state still names the
      // previous tool.
      if (ctl.stop_code == 1) {
        close_window(510, 50, 120, 140);
        return;
      }
      t.tool = static_cast<std::int16_t>(n);
      // The new tool stands at the change place, which is relative to its offsets: an offset of 20
      // mm and a place of 40 mm give 60 mm, or 15000 counts.
      ctl.counters.x = counts(t.x[n] + ctl.change_place.x);
      ctl.counters.z = counts(t.z[n] + ctl.change_place.z);
      plot_tool_path(kPlotCursor);
    }
    const std::string xs = plat::ltrim(plat::rtrim(plat::line_input_at(9, kCol, "X=")));
    if (!xs.empty()) {
      const float x = float(plat::val(xs)) / 2.0f;
      // Shifts the offset by the error of the displayed position, so it must come before the
      // counter is overwritten. With offset 20, counter 15 mm and a typed diameter of 32, the
      // offset becomes 20 - 15 + 16 = 21 and the counter 4000. An empty answer leaves the axis
      // alone.
      t.x[n] = t.x[n] - x_mm() + x;
      ctl.counters.x = counts(x);
      plot_tool_path(kPlotTrace);
    }
    const std::string zs = plat::ltrim(plat::rtrim(plat::line_input_at(10, kCol, "Z=")));
    if (!zs.empty()) {
      const float z = float(plat::val(zs));
      // The same correction for Z, with the typed value not halved.
      t.z[n] = t.z[n] - z_mm() + z;
      ctl.counters.z = counts(z);
      plot_tool_path(kPlotTrace);
    }
    close_window(510, 50, 120, 140);
  }
}

}  // namespace

// Port 0x21 is the mask register of the PC's first interrupt controller; bit 1 holds back the
// keyboard interrupt. The other bits are read and written back unchanged. Each call needs a
// matching unmask_keyboard.
void mask_keyboard() { plat::outp(0x21, plat::inp(0x21) | 2); }
void unmask_keyboard() { plat::outp(0x21, plat::inp(0x21) & ~2); }

void pick_screen_row(std::string& result, std::int16_t step) {
  // A fresh index on each call, so the picker does not start from the row chosen last time.
  std::int16_t index = 0;
  result = cnc::pick_screen_row(index, 23, step, ctl.arrow);
}

void choose_program_file(std::int16_t x, std::int16_t y, std::int16_t w,
                         std::int16_t h, std::string_view name) {
  open_window(x, y, w, h);
  list_file(x, y, w, h, name);
  // While a typed block is being handled the file is only listed, with no pick offered.
  if (!ctl.flags.typed) {
    std::string picked;
    pick_screen_row(picked, 1);
    if (picked != std::string(1, cnc::kEsc) && cnc::missing_from_store(kStoreDir, picked)) {
      // A name the store does not hold is never made: the loaded program
      // stays.
      show_message("Программа не введена!"_cp);
    } else if (picked != std::string(1, cnc::kEsc)) {
      // Reached only after the store check, so Esc or an unknown name does not close the loaded
      // program.
      close_program();
      const std::string path = std::string(kStoreDir) + picked;
      // Only a plain name inside the store is opened.
      if (!cnc::is_bare_file_name(picked) || !open_program(path)) {
        ctl.program_path = path;
        show_message("Программа не введена!"_cp);
      }
      ctl.resume = 0;
      std::string shown = path;
      // Padding to 50 characters overwrites the rest of a longer name shown before.
      if (shown.size() < 50) shown.append(50 - shown.size(), ' ');
      text_at(29, 16, shown);
    }
  }
  close_window(x, y, w, h);
}

void edit_corrections(std::int16_t) {
  open_window(510, 50, 120, 60);
  text_at(5, kCol, "Привязка"_cp);
  text_at(6, kCol, "Место смены"_cp);
  std::string picked;
  pick_screen_row(picked, 1);
  close_window(510, 50, 120, 60);
  if (picked.empty() || picked == std::string(1, cnc::kEsc)) return;
  // The first letter of the picked row decides: the row drawn at 5 begins with it and leads to
  // touch-off, any other to the change place. Rewording the rows means changing this test.
  if (std::string_view(picked).substr(0, 1) != "П"_cp)
    change_place_dialog();
  else
    touch_off_dialog();
}

void jog_with_keys() {
  // Jogging runs as G1, so the program's motion code is kept here and restored on leaving.
  const std::int16_t motion = ctl.modal.motion;
  ctl.modal.motion = 1;
  text_at(30, 2, std::string(" Управление клавишами:  "_cp) + char(18) +
                     std::string(" по X    "_cp) + char(27) + char(26) +
                     std::string(" по Z  "_cp) + std::string("  Pu\\Pdn___подача"_cp));
  std::int16_t feed = 400;
  const auto show_jog_feed = [&] { text_at(4, 48, plat::format_picture("#####", feed)); };
  show_jog_feed();
  constexpr float kJogDistance = 1000.0f;
  MoveRequest& m = ctl.move;
  for (;;) {
    const std::string k = cnc::read_key();
    if (k.empty()) continue;
    const unsigned char c = static_cast<unsigned char>(k[0]);
    if (c == cnc::kEsc) break;
    if (c == cnc::kRight || c == cnc::kLeft || c == cnc::kUp || c == cnc::kDown) {
      // One axis moves per key. Direction 1 is towards minus, so Up reduces the X radius and Left
      // moves Z towards minus.
      const bool z_axis = c == cnc::kRight || c == cnc::kLeft;
      m.dx = z_axis ? 0 : kJogDistance;
      m.dz = z_axis ? kJogDistance : 0;
      m.dir_x = c == cnc::kUp ? 1 : 0;
      m.dir_z = c == cnc::kLeft ? 1 : 0;
      const std::int16_t saved_feed = ctl.feed.current;
      ctl.feed.current = feed;
      mask_keyboard();
      // The interrupt mask is cleared on every way out of the move.
      struct Unmask {
        // Runs at the end of this branch, after the feed and stop code are restored, and also if
        // the move throws.
        ~Unmask() { unmask_keyboard(); }
      } unmask;
      move_linear(kPlotJog);
      ctl.feed.current = saved_feed;
      // Clears the request and the stop code, so neither the distance nor a stop of this jog
      // carries over into a later move.
      m.dx = m.dz = 0;
      ctl.stop_code = 0;
      show_deviation_line();
    } else if (c == cnc::kPgUp) {
      // Doubles up to the machine limit: 400, 800, 1600, 3200, then 4000 rather than 6400.
      feed = static_cast<std::int16_t>(feed * 2 > ctl.constants.fmax ? ctl.constants.fmax : feed * 2);
      show_jog_feed();
    } else if (c == cnc::kPgDn) {
      // Halves in whole numbers down to 10: 400, 200, 100, 50, 25, 12, then 10 rather than 6.
      feed = static_cast<std::int16_t>(feed / 2 < 10 ? 10 : feed / 2);
      show_jog_feed();
    }
  }
  // Sixty blanks, the length of the prompt; a longer prompt needs more.
  text_at(30, 2, std::string(60, ' '));
  ctl.feed.current = ctl.feed.programmed;
  ctl.modal.motion = motion;
  show_feed();
}

void handwheel_screen() {
  text_at(30, 15, "Z__Штурвал: F1(x/z)   ESC(вых)"_cp);
  bool z_axis = true;
  for (;;) {
    const std::string k = cnc::read_key();
    if (k.empty()) continue;
    const unsigned char c = static_cast<unsigned char>(k.back());
    if (c == cnc::kEsc) break;
    if (c == cnc::kF1) {
      z_axis = !z_axis;
      // Rewrites just the axis letter at the start of the prompt.
      text_at(30, 15, z_axis ? "Z" : "X");
    }
  }
  // Blanks out the 30-character prompt.
  text_at(30, 15, std::string(31, ' '));
  ctl.feed.current = ctl.feed.programmed;
}

}  // namespace lathecnc
