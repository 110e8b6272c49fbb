// The operator's corrections outside the program: the F6 dialog (tool
// height setting, radius correctors, part zero) with its column editor, the
// jog with the arrow keys, and the pause that Esc opens inside a canned
// cycle.  The tables live in memory only.
#include <cmath>
#include <string>

#include "cad/base.h"
#include "millcnc/cnc_screen.h"
#include "millcnc/controller.h"
#include "millcnc/machining.h"
#include "millcnc/motion.h"

namespace millcnc {

namespace {

constexpr int kPicWidth = 8;    // characters of an edited field
constexpr int kPicDigits = 7;   // characters that can be typed into it
constexpr float kJogTravel = 600.0f;  // mm per press of a jog key
constexpr std::string_view kOutOfRange = "Значение вне диапазона!"_cp;

const std::string kEscKey(1, cnc::kEsc);
const std::string kEnterKey(1, cnc::kEnter);

// Keeps the keyboard interrupt masked while it lives: a jog move reads the
// key's release at port 60h, and whatever ends the move unmasks it again.
struct KeyboardMasked {
  KeyboardMasked() { mask_keyboard(); }
  ~KeyboardMasked() { unmask_keyboard(); }
  KeyboardMasked(const KeyboardMasked&) = delete;
  KeyboardMasked& operator=(const KeyboardMasked&) = delete;
};

// Unmasks the keyboard on every way out of the pause.
struct KeyboardFree {
  KeyboardFree() { unmask_keyboard(); }
  ~KeyboardFree() { unmask_keyboard(); }
  KeyboardFree(const KeyboardFree&) = delete;
  KeyboardFree& operator=(const KeyboardFree&) = delete;
};

std::string wait_key() {
  for (;;) {
    std::string k = cnc::read_key();
    if (!k.empty()) return k;
  }
}

void frame(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
  cnc::draw_3d_frame(x, y, w, h, cnc::kErase);
  cnc::draw_3d_frame(x, y, w, h, cnc::kRaised);
}

// A number text that stays on its row (at most to column 80).
void number_at(int row, int col, float value) {
  text_at(row, col, cad::number_text(value).substr(0, std::size_t(81 - col)));
}

// Millimetres that the 32-bit counters can hold.
bool fits_counters(double mm) { return cnc::fits_counts(mm, 250.0); }

// The position changed outside the program: the next block starts from it,
// so that a block without an axis word leaves that axis where it is.
void position_changed() {
  plot_tool_path(kPlotCursors);
  targets_from_counters();
}

// ---------------------------------------------------- the dialog's parts --

void edit_radius_correctors() {
  ToolTables& t = ctl.tools;
  cnc::draw_3d_frame(515, 50, 128, 415, cnc::kErase);
  cnc::draw_3d_frame(515, 50, 128, 415, cnc::kRaised);
  for (int i = 1; i <= 25; ++i) {
    text_at(4 + i, 67, "D" + std::to_string(i));
    number_at(4 + i, 71, t.radius[std::size_t(i)]);
  }
  NumberColumn buffer{};
  std::string key;
  edit_number_column(key, 5, 72, buffer);
  if (key == kEnterKey)
    for (int i = 1; i <= 25; ++i) t.radius[std::size_t(i)] = buffer[std::size_t(i - 1)];
  cnc::draw_3d_frame(515, 50, 128, 415, cnc::kErase);
}

// The tool in the spindle stands at the typed Z: the difference goes into
// its length.
void set_tool_height() {
  ToolTables& t = ctl.tools;
  if (t.tool < 1 || t.tool > 14) return;
  frame(515, 50, 128, 140);
  text_at(5, 67, "Привязка"_cp);
  text_at(6, 67, "инструмента"_cp);
  text_at(7, 67, "T" + std::to_string(t.tool) + std::string(" по Z"_cp));
  text_at(9, 67, "Zi=");
  plat::locate(9, 70);
  const std::string answer = plat::ltrim(plat::rtrim(plat::line_input()));
  if (!answer.empty()) {
    const double z = plat::val(answer);
    if (!fits_counters(z)) {
      show_message(kOutOfRange);
    } else {
      t.length[std::size_t(t.tool)] += float(z) - counter_mm_z();
      ctl.counters.z = plat::clng(250.0 * z);
      position_changed();
    }
  }
  cnc::draw_3d_frame(515, 50, 128, 140, cnc::kErase);
}

// The tool stands at the typed X and Y: the differences go into the part
// zero.
void set_part_zero() {
  ToolTables& t = ctl.tools;
  frame(515, 120, 128, 140);
  text_at(10, 67, "Нуль детали"_cp);
  text_at(12, 67, "Xo ");
  number_at(12, 70, counter_mm_x());
  text_at(13, 67, "Yo ");
  number_at(13, 70, counter_mm_y());
  NumberColumn buffer{};
  std::string key;
  edit_number_column(key, 12, 71, buffer);
  if (key == kEnterKey) {
    const float x = buffer[0], y = buffer[1];
    if (!fits_counters(x) || !fits_counters(y)) {
      show_message(kOutOfRange);
    } else {
      t.xo += x - counter_mm_x();
      ctl.counters.x = plat::clng(250.0 * x);
      t.yo += y - counter_mm_y();
      ctl.counters.y = plat::clng(250.0 * y);
      position_changed();
    }
  }
  cnc::draw_3d_frame(515, 120, 128, 140, cnc::kErase);
}

// ---------------------------------------------------- the column editor ---

// Characters of the field's text from `col` (up to the first blank).
int text_length(int row, int col) {
  int n = 0;
  while (n < kPicWidth && plat::screen_char(row, col + n) > ' ') ++n;
  return n;
}

// The value a field shows: its sign cell, then digits with an optional
// fraction over nine columns; anything else is skipped.
float field_value(int row, int col) {
  const double sign = plat::screen_char(row, col - 1) == '-' ? -1.0 : 1.0;
  double whole = 0, fraction = 0, scale = 1;
  bool in_fraction = false;
  for (int c = col; c < col + 9; ++c) {
    const int ch = plat::screen_char(row, c);
    if (ch == '.') {
      in_fraction = true;
    } else if (ch >= '0' && ch <= '9') {
      if (in_fraction) {
        fraction = fraction * 10 + (ch - '0');
        scale *= 10;
      } else {
        whole = whole * 10 + (ch - '0');
      }
    }
  }
  return float(sign * (whole + fraction / scale));
}

void jog_feed(std::int16_t feed) {
  ctl.feed.current = feed;
  text_at(4, 48, plat::format_picture("####", feed));
}

// The counters go back to `to` at the fastest feed, as a normal move.
void return_to(const PositionCounters& to) {
  MoveRequest& m = ctl.move;
  const MachineConstants& k = ctl.constants;
  const auto axis = [](std::int32_t from, std::int32_t dest, float cpm, float& dist,
                       std::int16_t& dir) {
    const double d = double(dest) - double(from);
    dir = d < 0 ? 1 : 0;
    dist = float(std::fabs(d) / cpm);
  };
  axis(ctl.counters.x, to.x, k.counts_per_mm_x, m.dx, m.dir_x);
  axis(ctl.counters.y, to.y, k.counts_per_mm_y, m.dy, m.dir_y);
  axis(ctl.counters.z, to.z, k.counts_per_mm_z, m.dz, m.dir_z);
  if (m.dx == 0 && m.dy == 0 && m.dz == 0) return;
  if (ctl.flags.drawing)
    move_instant();
  else
    move_linear(kMoveNormal);
}

// Waits one second, or less when a key is pressed (the key stays waiting).
void wait_second_or_key() {
  const double start = plat::timer();
  while (!plat::key_waiting()) {
    if (cad::elapsed_seconds(start, plat::timer()) >= 1.0) return;
    plat::sleep_ms(10);
  }
}

}  // namespace

void mask_keyboard() { cnc::mask_keyboard(); }

void unmask_keyboard() { cnc::unmask_keyboard(); }

void edit_corrections(std::int16_t mode) {
  (void)mode;
  frame(515, 50, 128, 120);
  text_at(5, 67, "Bысота инструм"_cp);
  text_at(6, 67, "Коректоры"_cp);
  text_at(7, 67, "Hуль детали"_cp);
  std::int16_t index = 1;
  const std::string picked = pick_screen_row(index, 2);
  cnc::draw_3d_frame(515, 50, 128, 120, cnc::kErase);
  draw_key_help();
  if (picked.empty() || picked == kEscKey) return;
  const std::string_view first = std::string_view(picked).substr(0, 1);
  if (first == "К"_cp)
    edit_radius_correctors();
  else if (first == "B")
    set_tool_height();
  else if (first == "H")
    set_part_zero();
  draw_key_help();
}

void edit_number_column(std::string& key, std::int16_t first_row,
                        std::int16_t field_col, NumberColumn& buffer) {
  const int r0 = first_row, c0 = field_col;
  // The rows that show a number, leaving room in the buffer for the row
  // after the last.
  const int most = int(buffer.size()) - 1;
  int rows = 0;
  while (rows < most && r0 + rows <= plat::kRows && plat::screen_char(r0 + rows, c0) != ' ')
    ++rows;
  if (rows == 0) rows = 1;

  int row = 0;
  int cursor = text_length(r0, c0);
  text_at(r0, c0 + cursor, "_");
  for (;;) {
    const std::string k = wait_key();
    const char c = k[0];
    const int r = r0 + row;
    if (c == cnc::kEsc) {
      key = kEscKey;
      return;
    }
    if (c == cnc::kDown || c == cnc::kUp) {
      text_at(r, c0 + cursor, " ");
      row = c == cnc::kDown ? (row + 1) % rows : (row + rows - 1) % rows;
      cursor = text_length(r0 + row, c0);
      text_at(r0 + row, c0 + cursor, "_");
    } else if (c == cnc::kBackspace) {
      if (cursor > 0)
        --cursor;
      else
        text_at(r, c0 - 1, " ");
      text_at(r, c0 + cursor, "_ ");
    } else if (c == '-' && cursor == 0) {
      text_at(r, c0 - 1, "-_");
    } else if (((c >= '0' && c <= '9') || c == '.') && cursor < kPicDigits) {
      text_at(r, c0 + cursor, std::string(1, c) + "_");
      ++cursor;
    } else if (c == cnc::kEnter) {
      buffer.fill(0);
      for (int i = 0; i <= rows; ++i) buffer[std::size_t(i)] = field_value(r0 + i, c0);
      key = kEnterKey;
      return;
    }
  }
}

void jog_with_keys() {
  static constexpr std::int16_t kFeeds[5] = {3, 10, 100, 500, 1000};
  char axis = 'X';
  text_at(30, 15, std::string("XYZ выбор оси:    1--6 подача    "_cp) + "\x18+   \x19- ");
  jog_feed(500);
  text_at(30, 29, std::string(1, axis));
  for (;;) {
    const std::string k = wait_key();
    const char c = k[0];
    if (c == cnc::kEsc) break;
    if (c >= '1' && c <= '5') {
      jog_feed(kFeeds[c - '1']);
    } else if (c == '6') {
      jog_feed(ctl.constants.fmax);
    } else if (c == 'x' || c == 'y' || c == 'z') {
      axis = char(c - 'a' + 'A');
      text_at(30, 29, std::string(1, axis));
    } else if (c == cnc::kUp || c == cnc::kDown) {
      MoveRequest& m = ctl.move;
      m.dx = m.dy = m.dz = 0;
      const std::int16_t dir = c == cnc::kUp ? 0 : 1;
      if (axis == 'X') {
        m.dx = kJogTravel;
        m.dir_x = dir;
      } else if (axis == 'Y') {
        m.dy = kJogTravel;
        m.dir_y = dir;
      } else {
        m.dz = kJogTravel;
        m.dir_z = dir;
      }
      {
        const KeyboardMasked masked;
        move_linear(kMoveJog);
      }
      m.dx = m.dy = m.dz = 0;
      ctl.stop_code = 0;  // the release ends the jog move, nothing else
    }
    text_at(30, 64, plat::time_of_day());
  }
  jog_feed(ctl.feed.programmed);
  text_at(30, 2, std::string(60, ' '));
}

void pause_dialog() {
  ctl.stop_code = 0;
  const KeyboardFree keyboard;
  const std::string_view prompt = "Enter_дальше, F10_движ, 3-ESC_выход, F12_шпиндель"_cp;
  show_info(prompt);
  const PositionCounters pause_point = ctl.counters;
  const std::int16_t motion = ctl.modal.motion;
  const std::int16_t feed = ctl.feed.current;
  const MoveRequest move = ctl.move;
  int escapes = 0;
  for (;;) {
    const char c = wait_key()[0];
    if (c == cnc::kF10) {
      jog_with_keys();
      escapes = 0;
    } else if (c == cnc::kEnter) {
      escapes = 0;
      const bool away = ctl.counters.x != pause_point.x || ctl.counters.y != pause_point.y ||
                        ctl.counters.z != pause_point.z;
      ctl.feed.current = ctl.constants.fmax;
      ctl.modal.motion = 1;
      return_to(pause_point);
      ctl.modal.motion = motion;
      ctl.feed.current = feed;
      ctl.move = move;
      if (ctl.stop_code != 0) {
        // Stopped on the way back: still paused, away from the cycle.
        ctl.stop_code = 0;
        show_info(prompt);
        continue;
      }
      if (away) wait_second_or_key();
      show_info("");
      return;
    } else if (c == cnc::kEsc) {
      if (++escapes < 3) continue;
      ctl.resume = 0;
      ctl.flags.running = 0;
      show_info("");
      show_message("Конец программы!"_cp);
      ctl.modal.motion = 1;
      ctl.stop_code = 1;
      return;
    }
  }
}

}  // namespace millcnc
