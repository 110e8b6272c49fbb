// The block interpreter: reads a block of the part program byte by byte,
// shows it in the program window and turns its words into the modal state,
// targets, stacks, tables and immediate functions.  It moves nothing; the
// run loop calls the motion routines with what it leaves.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "cad/base.h"
#include "millcnc/cnc_screen.h"
#include "millcnc/controller.h"
#include "millcnc/motion.h"

namespace millcnc {

namespace {

enum class Next { Go, Return };

using cnc::fits_counts;

std::string num(long v) { return std::to_string(v); }

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

char cell(int p) {
  return (p >= 0 && p < kBlockCells) ? ctl.block.cell[p] : ' ';
}

// ---------------------------------------------------------- the file -----

struct LineRead {
  std::string text;
  bool line_feed = false;  // ended by a line feed
  bool at_end = false;     // ended by the end of the file
};

// The line shown as the preview under the block, kept for the read that
// takes it as the next block (or looks ahead to it).
struct PreviewLine {
  bool valid = false;
  std::int32_t start = 0, end = 0;  // file positions before and after it
  LineRead line;
};
PreviewLine g_preview;

// One line at the file position: carriage returns skipped, a line feed ends
// it, at most 62 characters taken.  The file is read a block of bytes at a
// time.
LineRead read_line() {
  if (g_preview.valid && ctl.flags.program_open && ctl.file_pos == g_preview.start) {
    ctl.file_pos = g_preview.end;
    return g_preview.line;
  }
  LineRead r;
  if (!ctl.flags.program_open) {
    r.at_end = true;
    return r;
  }
  r.at_end = !cnc::read_program_bytes(kProgramFile, ctl.file_pos, [&](char b) {
    if (b == '\r') return cnc::ByteTake::More;
    if (b == '\n') {
      r.line_feed = true;
      return cnc::ByteTake::Last;
    }
    r.text.push_back(b);
    return r.text.size() >= std::size_t(kBlockChars) ? cnc::ByteTake::Last : cnc::ByteTake::More;
  });
  return r;
}

// The line into a cleared buffer, with its line-feed cell when it had one.
void fill_block(const LineRead& r) {
  ctl.block.cell.fill(' ');
  for (std::size_t i = 0; i < r.text.size(); ++i) ctl.block.cell[i] = r.text[i];
  if (r.line_feed) ctl.block.cell[r.text.size()] = '\n';
  ctl.block.p = 0;
}

// Text of the program window in `colour`.  The window is rewritten at every
// block, mostly with blanks over blanks; those cells show the background in
// any colour, so the text is printed only as far as it or the row's old text
// reaches.
void window_text(int row, int col, std::string_view text, int colour) {
  const std::string now = plat::screen_row(row);
  const std::size_t from = std::size_t(col - 1);
  std::size_t used = 0;  // cells of the old text within the span
  for (std::size_t i = std::min(text.size(), now.size() - from); i > 0; --i)
    if (now[from + i - 1] != ' ') {
      used = i;
      break;
    }
  const std::size_t last = text.find_last_not_of(' ');
  const std::size_t n = std::max(used, last == std::string_view::npos ? 0 : last + 1);
  plat::set_color(colour);
  plat::print_at(row, col, text.substr(0, n));
  plat::set_color(15);
}

// Reads the next block into the buffer and shows it: the program window
// scrolls up, the block is printed in red on row 28 and the line after it
// is previewed on row 29.
LineRead read_and_show_block() {
  // Rows 26 and 27 take the rows below them; row 28 is written over at once
  // by the new block.
  for (int row = 26; row <= 27; ++row)
    window_text(row, 16, std::string_view(plat::screen_row(row + 1)).substr(15, 42), 15);
  const LineRead r = read_line();
  fill_block(r);
  window_text(28, 16, r.text, 4);
  window_text(28, 16 + int(r.text.size()), std::string(63 - r.text.size(), ' '), 15);

  const std::int32_t after = ctl.file_pos;
  const LineRead preview = read_line();
  window_text(29, 16, preview.text + std::string(63 - preview.text.size(), ' '), 15);
  g_preview = {true, after, ctl.file_pos, preview};
  ctl.file_pos = after;
  return r;
}

// ---------------------------------------------------------- words --------

float signed_number() {
  BlockBuffer& b = ctl.block;
  const bool negative = cnc::take_sign(b.cell.data(), kBlockCells, b.p);
  const float v = read_number();
  return negative ? -v : v;
}

void faulty_block() {
  show_message("Ошибка задания кадра!"_cp);
  ctl.stop_code = 1;
}

// A coordinate whose counts would not fit the counters refuses the block:
// the targets go back to where the block began.
Next refuse_coordinate() {
  BlockTargets& t = ctl.targets;
  t.x = t.start_x;
  t.y = t.start_y;
  t.z = t.start_z;
  ctl.has_motion = 0;
  faulty_block();
  return Next::Return;
}

// The feed at row 4, column 48, shown at every block; its text is made
// again only when the feed changes.
void show_feed() {
  static std::int16_t shown = 0;
  static std::string text;
  if (text.empty() || shown != ctl.feed.current) {
    shown = ctl.feed.current;
    text = plat::format_picture("####", shown);
  }
  text_at(4, 48, text);
}

// Program end (M2, or a block that overran the buffer).
void program_end() {
  if (ctl.stop_code != 0) return;
  ctl.flags.running = 0;
  rewind_program();
  ctl.modal.motion = 1;
  ctl.resume = 0;
  ctl.targets.ref_x = ctl.targets.ref_y = ctl.targets.ref_z = 0;
  ctl.modal.absolute = 90;
  text_at(4, 30, "G1 ");
}

// The zero point of an axis: part zero, plus the tool length on Z.
float zero_point(char axis) {
  const ToolTables& t = ctl.tools;
  if (axis == 'X') return t.xo;
  if (axis == 'Y') return t.yo;
  return t.length[t.tool] + t.zo;
}

void g_word(std::int16_t g) {
  ModalState& m = ctl.modal;
  ToolTables& t = ctl.tools;
  switch (g) {
    case 0:
      ctl.feed.current = ctl.constants.fmax;
      m.motion = 1;
      break;
    case 1: case 2: case 3:
      m.motion = g;
      break;
    case 17: case 18: case 19:
      m.plane = static_cast<std::int16_t>(g - 17);
      text_at(4, 35, "G" + num(g));
      break;
    case 28:
      if (ctl.flags.machine_zero) {
        ctl.has_motion = 1;
        m.motion = 28;
        ctl.feed.current = ctl.constants.fmax;
        const char axis = upper(cell(ctl.block.p));
        if (axis == 'X' || axis == 'Y' || axis == 'Z') {
          ++ctl.block.p;
          (axis == 'X' ? ctl.targets.x : axis == 'Y' ? ctl.targets.y : ctl.targets.z) =
              zero_point(axis);
        } else {
          ctl.targets.x = zero_point('X');
          ctl.targets.y = zero_point('Y');
          ctl.targets.z = zero_point('Z');
        }
      }
      break;
    case 40:
      m.offset = 0;
      t.corrector = 0;
      ctl.targets.ref_x = ctl.targets.ref_y = 0;
      m.motion = 1;
      break;
    case 41: case 42:
      m.offset = g;
      m.offset_side = static_cast<std::int16_t>(g == 42);
      break;
    case 45:
      t.corrector = 0;
      ctl.targets.ref_x = ctl.targets.ref_y = 0;
      break;
    case 62: case 63: case 64: case 65: case 74:
      m.motion = g;
      ctl.has_motion = 1;
      break;
    case 80:
      text_at(5, 20, "G80");
      end_drilling_cycle();
      m.motion = 1;
      break;
    case 81: case 82: case 83: case 84: case 85: case 86: case 87: case 88: case 89:
      m.motion = g;
      text_at(5, 20, "G" + num(g));
      break;
    case 90: case 91:
      m.absolute = g;
      text_at(4, 25, "G" + num(g));
      break;
    case 92:
      ctl.g92_pending = 1;
      ctl.targets.x = ctl.targets.y = ctl.targets.z = 0;
      break;
    default:
      break;
  }
  text_at(4, 30, "G" + num(m.motion) + " ");
}

// Searches the file for the label on top of the call stack: the first "%"
// of a line followed by that number.  Parsing goes on behind the number.
Next subprogram_search() {
  const std::int16_t label = ctl.calls.label[ctl.calls.top];
  for (;;) {
    const LineRead r = read_and_show_block();
    for (std::size_t i = 0; i < r.text.size(); ++i) {
      if (r.text[i] != '%') continue;
      ctl.block.p = static_cast<std::int16_t>(i + 1);
      if (plat::cint(read_number()) == label) return Next::Go;
      break;
    }
    if (r.at_end) {
      // The label is not in the program.
      --ctl.calls.top;
      faulty_block();
      return Next::Return;
    }
  }
}

Next m_word(std::int16_t m) {
  switch (m) {
    case 1: {
      show_message("Tехнологиеский останов!"_cp);
      for (;;) {
        const std::string k = cnc::wait_read_key();
        if (k == std::string(1, cnc::kEsc)) {
          ctl.stop_code = 1;
          break;
        }
        if (k == std::string(1, cnc::kEnter)) break;
      }
      return Next::Go;
    }
    case 2:
      program_end();
      return Next::Return;
    case 20:
      return cnc::repeat_end(ctl.repeats, ctl.file_pos) ? Next::Return : Next::Go;
    case 29:
      return cnc::call_return(ctl.calls, ctl.file_pos) ? Next::Return : Next::Go;
    case 66:
      choose_program_file(520, 50, 132, 390, kHelpText);
      draw_key_help();
      return Next::Return;
    case 77:
      if (plat::shell(kListingCommand) != 0)
        show_message("Список программ не составлен!"_cp);
      return Next::Go;
    case 99:
      plat::end_program();
    default:
      return Next::Go;
  }
}

Next t_word(float value) {
  const double t = std::floor(double(value));
  const bool in_range = t >= 0 && t <= 14;
  ToolTables& tools = ctl.tools;
  if (!ctl.flags.drawing) {
    if (!ctl.flags.machine_zero) {
      show_message("Не произведен выход на ноль станка!"_cp);
      return Next::Return;
    }
    if (!in_range || t == tools.tool) return Next::Return;
  } else if (!in_range) {
    return Next::Go;
  }
  tools.tool = static_cast<std::int16_t>(t);
  ctl.counters.z = counts_z(tools.length[tools.tool] + tools.zo);
  targets_from_counters();
  ctl.modal.motion = 1;
  ctl.resume = 0;
  text_at(4, 30, "G1 ");
  ctl.modal.absolute = 90;
  text_at(4, 25, "G90");
  text_at(4, 35, std::string("Т"_cp) + num(tools.tool) + "   ");
  plot_tool_path(kPlotCursors);
  draw_key_help();
  return Next::Go;
}

// A typed N0 or N1: back to the start of the program.
void reset_to_program_start() {
  BlockTargets& t = ctl.targets;
  t.ref_x = t.ref_y = t.ref_z = 0;
  ctl.modal.motion = 1;
  ctl.modal.absolute = 90;
  plot_tool_path(kPlotClear);
  ctl.resume = 0;
  targets_from_counters();
  ctl.flags.running = 0;
  if (ctl.flags.program_open) rewind_program();
  text_at(3, 46, "F [мм \\ мин]"_cp);
  text_at(4, 25, "G90");
  text_at(4, 30, "G1 ");
}

// G92 at the end of the first block with motion after it: that block moves
// nothing, and with machine zero and a tool its targets shift the part zero
// and the counters.
void apply_g92() {
  if (!ctl.g92_pending || !ctl.has_motion) return;
  ctl.g92_pending = 0;
  ctl.has_motion = 0;
  if (!ctl.flags.machine_zero || ctl.tools.tool <= 0) return;
  ToolTables& tools = ctl.tools;
  BlockTargets& t = ctl.targets;
  tools.xo -= t.x;
  tools.yo -= t.y;
  tools.zo -= t.z;
  const MachineConstants& k = ctl.constants;
  ctl.counters.x = plat::clng(double(ctl.counters.x) - double(t.x * k.counts_per_mm_x));
  ctl.counters.y = plat::clng(double(ctl.counters.y) - double(t.y * k.counts_per_mm_y));
  ctl.counters.z = plat::clng(double(ctl.counters.z) - double(t.z * k.counts_per_mm_z));
  targets_from_counters();
  plot_tool_path(kPlotCursors);
  draw_key_help();
}

void block_end() {
  if (ctl.modal.offset == 41 || ctl.modal.offset == 42) {
    ctl.tools.corrector = ctl.tools.selected_d;
    ctl.targets.ref_x = ctl.targets.start_x;
    ctl.targets.ref_y = ctl.targets.start_y;
  }
  apply_g92();
}

// X, Y, Z: the target in G90, the block start plus the value in G91.
Next axis_word(float& target, float start, float value, float counts_per_mm) {
  ctl.has_motion = 1;
  const float v = (ctl.modal.absolute == 91) ? start + value : value;
  if (!fits_counts(v, counts_per_mm)) return refuse_coordinate();
  target = v;
  return Next::Go;
}

Next centre_word(float& centre, float start, float value, float counts_per_mm) {
  const float v = (ctl.modal.absolute == 91) ? start + value : value;
  if (!fits_counts(v, counts_per_mm)) return refuse_coordinate();
  centre = v;
  return Next::Go;
}

void r_word(float value) {
  ctl.cycle.r = value;
  const std::int16_t m = ctl.modal.motion;
  if (m != 2 && m != 3) return;
  BlockTargets& t = ctl.targets;
  switch (ctl.modal.plane) {
    case 0: arc_center_request(t.arc_i, t.arc_j, t.start_x, t.start_y, t.x, t.y, value, m); break;
    case 1: arc_center_request(t.arc_i, t.arc_k, t.start_x, t.start_z, t.x, t.z, value, m); break;
    default: arc_center_request(t.arc_k, t.arc_j, t.start_z, t.start_y, t.z, t.y, value, m); break;
  }
}

void d_word(float value) {
  if (!(value >= 0 && value < 21)) return;
  ToolTables& t = ctl.tools;
  t.selected_d = plat::cint(value);
  text_at(5, 1, "D" + num(t.selected_d) + " " +
                    plat::format_picture("####.###", t.radius[t.selected_d]));
}

// E: waits until the clock has advanced by the value in seconds.  The
// keyboard is watched as during a move: Esc ends the wait and stops the
// block (StopCode 2, the run can be resumed or ended as after any stop).
// Next::Return when stopped.
Next dwell(float seconds) {
  if (!cnc::dwell_until_esc(seconds)) return Next::Go;
  ctl.stop_code = 2;
  return Next::Return;
}

// The words of the block from the parse position to its end.
void interpret_words(bool typed) {
  BlockBuffer& b = ctl.block;
  BlockTargets& t = ctl.targets;
  const MachineConstants& k = ctl.constants;
  for (;;) {
    if (b.p > kBlockChars) {
      program_end();  // no line feed within the buffer
      return;
    }
    const char c = upper(b.cell[b.p]);
    if (c == '\n') {
      block_end();
      return;
    }
    if (c == '/' || c == '\\' || c == '\'') {
      while (b.p <= kBlockChars && b.cell[b.p] != '\n') ++b.p;
      continue;
    }
    Next next = Next::Go;
    switch (c) {
      case 'N':
        ++b.p;
        ctl.block_number = plat::clng(read_number());
        if (typed) {
          ctl.browse_request = 1;
          if (ctl.block_number == 0 || ctl.block_number == 1) reset_to_program_start();
        }
        break;
      case 'G':
        ++b.p;
        g_word(plat::cint(read_number()));
        break;
      case 'H': {
        ++b.p;
        const std::int16_t count = plat::cint(read_number());
        if (!cnc::push_repeat(ctl.repeats, ctl.file_pos, count)) {
          faulty_block();
          return;
        }
        break;
      }
      case 'P': {
        ++b.p;
        const std::int16_t label = plat::cint(read_number());
        if (!cnc::push_call(ctl.calls, ctl.file_pos, label)) {
          faulty_block();
          return;
        }
        next = subprogram_search();
        break;
      }
      case 'X': ++b.p; next = axis_word(t.x, t.start_x, signed_number(), k.counts_per_mm_x); break;
      case 'Y': ++b.p; next = axis_word(t.y, t.start_y, signed_number(), k.counts_per_mm_y); break;
      case 'Z': ++b.p; next = axis_word(t.z, t.start_z, signed_number(), k.counts_per_mm_z); break;
      case 'I': ++b.p; next = centre_word(t.arc_i, t.start_x, signed_number(), k.counts_per_mm_x); break;
      case 'J': ++b.p; next = centre_word(t.arc_j, t.start_y, signed_number(), k.counts_per_mm_y); break;
      case 'K': ++b.p; next = centre_word(t.arc_k, t.start_z, signed_number(), k.counts_per_mm_z); break;
      case 'R': ++b.p; r_word(signed_number()); break;
      case 'F': {
        ++b.p;
        std::int16_t f = plat::cint(read_number());
        if (f > ctl.constants.fmax) f = ctl.constants.fmax;
        ctl.feed.current = ctl.feed.programmed = f;
        show_feed();
        break;
      }
      case 'S': {
        ++b.p;
        const std::int16_t s = plat::cint(read_number());
        ctl.spindle_speed = static_cast<std::int16_t>(s < 0 ? -s : s);
        break;
      }
      case 'T': ++b.p; next = t_word(read_number()); break;
      case 'M': ++b.p; next = m_word(plat::cint(read_number())); break;
      case 'E': ++b.p; next = dwell(read_number()); break;
      case 'D': ++b.p; d_word(signed_number()); break;
      case 'A': ++b.p; ctl.cycle.a = signed_number(); break;
      case 'V': ++b.p; ctl.cycle.v = signed_number(); break;
      case 'U': ++b.p; ctl.cycle.u = signed_number(); break;
      case 'Q': ++b.p; ctl.cycle.q = signed_number(); break;
      case 'O': ++b.p; ctl.cycle.o = signed_number(); break;
      case 'B': ++b.p; ctl.cycle.b = signed_number(); break;
      default: ++b.p; break;
    }
    if (next == Next::Return) return;
  }
}

// The following block, read silently: its motion code, mode, end point and
// centre for the cutter offset.
void look_ahead() {
  const std::int32_t here = ctl.file_pos;
  const LineRead r = read_line();
  ctl.file_pos = here;
  fill_block(r);

  ModalState& m = ctl.modal;
  BlockTargets& t = ctl.targets;
  BlockBuffer& b = ctl.block;
  ctl.feed.current = ctl.feed.programmed;
  ctl.next_has_xy = 0;
  m.look_motion = m.motion;
  m.look_absolute = m.absolute;
  t.next_x = t.x;
  t.next_y = t.y;
  t.next_i = t.x;
  t.next_j = t.y;
  const auto value_of = [&](float v, float base) {
    return m.look_absolute == 91 ? base + v : v;
  };
  for (;;) {
    if (b.p > kBlockChars) {
      // The last line of the program has nothing behind it to overrun.
      if (!r.at_end) ctl.stop_code = 1;
      return;
    }
    const char c = upper(b.cell[b.p]);
    if (c == '\n' || c == '\'') return;
    ++b.p;
    switch (c) {
      case 'G': {
        const std::int16_t g = plat::cint(read_number());
        if (g == 0 || g == 1) m.look_motion = 1;
        else if (g == 2 || g == 3 || g == 25) m.look_motion = g;
        else if (g == 40 || g == 45) m.offset = 40;
        else if (g == 90 || g == 91) m.look_absolute = g;
        break;
      }
      case 'X':
      case 'Y': {
        const bool x = c == 'X';
        const float v = value_of(signed_number(), x ? t.x : t.y);
        ctl.next_has_xy = 1;
        if (!fits_counts(v, x ? ctl.constants.counts_per_mm_x : ctl.constants.counts_per_mm_y)) {
          faulty_block();
          return;
        }
        (x ? t.next_x : t.next_y) = v;
        break;
      }
      case 'I': t.next_i = value_of(signed_number(), t.x); break;
      case 'J': t.next_j = value_of(signed_number(), t.y); break;
      case 'R': {
        const float v = signed_number();
        ctl.cycle.r = v;
        if (m.look_motion == 2 || m.look_motion == 3)
          arc_center_request(t.next_i, t.next_j, t.x, t.y, t.next_x, t.next_y, v,
                             m.look_motion);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

float read_number() {
  return cnc::read_number(ctl.block.cell.data(), kBlockCells, ctl.block.p);
}

void rewind_program() { ctl.file_pos = 1; }

bool open_program(std::string_view dos_path) {
  close_program();
  g_preview.valid = false;
  ctl.repeats.top = 0;
  ctl.calls.top = 0;
  if (plat::file_open(dos_path, plat::OpenMode::Binary, kProgramFile) != 0) return false;
  ctl.flags.program_open = 1;
  ctl.file_pos = 1;
  ctl.resume = 0;
  return true;
}

void close_program() {
  if (plat::file_is_open(kProgramFile)) plat::file_close(kProgramFile);
  ctl.flags.program_open = 0;
  g_preview.valid = false;
}

void execute_block(std::int16_t mode) {
  bool typed = false;
  if (ctl.flags.typed_pending) {
    ctl.flags.typed_pending = 0;
    typed = true;
  } else if (mode != 0) {
    look_ahead();
    return;
  } else {
    read_and_show_block();
  }

  BlockTargets& t = ctl.targets;
  ctl.block.p = 0;
  ctl.feed.current = ctl.feed.programmed;
  ctl.has_motion = 0;
  ctl.move.dx = ctl.move.dy = ctl.move.dz = 0;
  ctl.next_has_xy = 0;
  t.start_x = t.x;
  t.start_y = t.y;
  t.start_z = t.z;
  t.arc_i = t.x;
  t.arc_j = t.y;
  ctl.modal.offset = 0;
  show_feed();
  if (ctl.modal.motion >= 62 && ctl.modal.motion <= 65) ctl.modal.motion = 1;

  interpret_words(typed);
}

}  // namespace millcnc
