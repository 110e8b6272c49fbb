// The block reader and interpreter: a block of the part program is read byte
// by byte into the block buffer and shown on the three block rows, then its
// words become the modal state, the targets, the torch times, the
// repetitions and calls and the M functions.  Motion is left to the run
// loop, which reads the targets left here.
#include <cmath>
#include <string>

#include "cad/base.h"
#include "cutcnc/controller.h"
#include "millcnc/cnc_screen.h"
#include "lathecnc/shared.h"

namespace cutcnc {

namespace {

constexpr int kRowCols = 48;  // block rows: columns 16..63

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char cell(int p) { return (p >= 0 && p < kBlockCells) ? ctl.block.cell[std::size_t(p)] : '\0'; }

std::string num(long v) { return std::to_string(v); }

// One line: carriage returns and blanks dropped, up to the line feed or 47
// characters.  `line_feed` tells whether the line feed ended it; the end of
// the file reads as a NUL.
std::string read_line(bool& line_feed) {
  std::string text;
  line_feed = false;
  const bool stopped =
      ctl.flags.program_open &&
      cnc::read_program_bytes(kProgramFile, ctl.file_pos, [&](char b) {
        if (b == '\r' || b == ' ') return cnc::ByteTake::More;
        if (b == '\n') {
          line_feed = true;
          return cnc::ByteTake::Last;
        }
        text.push_back(b);
        return text.size() >= std::size_t(kBlockChars) ? cnc::ByteTake::Last
                                                        : cnc::ByteTake::More;
      });
  if (!stopped) {
    // A last line without its line feed still ends as a line; the end of
    // the file reads as a NUL.
    if (text.empty()) text.push_back('\0');
    else line_feed = true;
  }
  return text;
}

void store_line(const std::string& text, bool line_feed) {
  // The cells past the line are cleared, so that nothing of an earlier,
  // longer block is parsed again.
  ctl.block.cell.fill(' ');
  for (std::size_t i = 0; i < text.size(); ++i) ctl.block.cell[i] = text[i];
  if (line_feed) ctl.block.cell[text.size()] = '\n';
  ctl.block.p = 0;
}

// The printable part of a line read (the end-of-file NUL is not shown).
std::string shown(const std::string& text) {
  const std::size_t n = text.find('\0');
  return n == std::string::npos ? text : text.substr(0, n);
}

void print_block_row(int row, const std::string& text, int colour) {
  const std::string t = shown(text);
  plat::set_color(colour);
  if (!t.empty()) plat::print_at(row, 16, t);
  plat::set_color(15);
  if (t.size() < 46) plat::print_at(row, 16 + int(t.size()), std::string(46 - t.size(), ' '));
}

void copy_row_up(int row) {
  const std::string r = plat::screen_row(row);
  plat::set_color(15);
  plat::print_at(row - 1, 16, std::string_view(r).substr(15, kRowCols));
}

// ---------------------------------------------------------- numbers -----

float signed_number(bool& ok) {
  BlockBuffer& b = ctl.block;
  const bool negative = cnc::take_sign(b.cell.data(), kBlockCells, b.p);
  const float v = read_number(ok);
  return negative ? -v : v;
}

// ---------------------------------------------------------- words -------

void show_g_mode() { text_at(4, 25, "G" + num(ctl.modal.absolute)); }

void faulty_block() {
  show_message("Ошибка задания кадра!"_cp);
  ctl.stop_code = 1;
}

// A level of the repetition stack; more than 100 refuse the block.
bool push_repeat(std::int16_t count) {
  RepeatStack& r = ctl.repeats;
  if (r.top >= kStackLevels) {
    faulty_block();
    return false;
  }
  ++r.top;
  r.position[std::size_t(r.top)] = ctl.file_pos;
  r.count[std::size_t(r.top)] = count;
  return true;
}

enum class Next { Go, Return, End };

void g_word(std::int16_t g) {
  ModalState& m = ctl.modal;
  BlockTargets& t = ctl.targets;
  switch (g) {
    case 0:
      m.motion = 0;
      ctl.feed.current = ctl.constants.fmax;
      break;
    case 1:
      if (m.motion != 41 && m.motion != 42) m.motion = 1;
      break;
    case 2: case 3: case 31:
      m.motion = g;
      break;
    case 40:
      m.motion = 40;
      m.kerf = 40;
      break;
    case 41:
      m.kerf = 41;
      m.motion = 41;
      m.kerf_side = 0;
      break;
    case 42:
      m.kerf = 42;
      m.motion = 42;
      m.kerf_side = 1;
      break;
    case 25: {
      m.motion = 25;
      ctl.block_values.axis = 1;
      const char c = upper(cell(ctl.block.p));
      if (c == 'X') {
        t.x = 0;
        ++ctl.block.p;  // the X is passed
      } else if (c == 'Y') {
        t.y = 0;
        ++ctl.block.p;
      } else {
        t.x = 0;
        t.y = 0;
      }
      break;
    }
    case 90: case 91:
      m.absolute = g;
      ++ctl.mode_words;
      show_g_mode();
      break;
    default:
      break;
  }
  show_motion_code();
}

// E: a dwell; Esc ends it and stops the block, as during a move (false).
bool dwell(float seconds) {
  if (!cnc::dwell_until_esc(seconds)) return true;
  ctl.stop_code = 2;
  return false;
}

// The program from its start, as a typed N0 and M2 leave it.
void counters_as_start() {
  targets_from_counters();
  ctl.targets.last_x = ctl.targets.start_x = ctl.targets.x;
  ctl.targets.last_y = ctl.targets.start_y = ctl.targets.y;
}

void typed_n0() {
  ctl.resume = 0;
  cut_ends();
  counters_as_start();
  ctl.flags.running = 0;
  ctl.modal.motion = 1;
  if (ctl.flags.program_open) rewind_program();
  text_at(3, 46, "F [cм \\ мин]"_cp);
  text_at(4, 25, "G91");
  text_at(4, 30, "G1 ");
}

// P n: the line whose first "%" is followed by n; the parse goes on after
// those digits.  False when the end of the program came first.
bool find_label(std::int16_t label) {
  for (;;) {
    read_block_line(0);
    read_block_line(1);
    BlockBuffer& b = ctl.block;
    if (b.cell[0] == '\0') return false;
    int p = 0;
    while (p < kBlockCells && b.cell[std::size_t(p)] != '%' && b.cell[std::size_t(p)] != '\n') ++p;
    if (p < kBlockCells && b.cell[std::size_t(p)] == '%') {
      b.p = static_cast<std::int16_t>(p + 1);
      bool ok = true;
      const float v = read_number(ok);
      if (ok && plat::cint(v) == label) return true;
    }
  }
}

// The end of the program (M2).
void program_end_word() {
  if (!ctl.flags.drawing) torch_sequence(0);
  ctl.feed.current = ctl.feed.programmed;
  rewind_program();
  ctl.modal.motion = 1;
  ctl.resume = 0;
  empty_history();
  ctl.modal.kerf = 40;
  counters_as_start();
  ctl.flags.origin_fixed = 1;
  cut_ends();
  ctl.flags.running = 0;
  ctl.stop_code = 6;
  text_at(4, 30, "G1 ");
}

Next m_word(std::int16_t m) {
  RunFlags& f = ctl.flags;
  TorchState& t = ctl.torch;
  switch (m) {
    case 1: {
      show_message("Tехнологиеский останов!"_cp);
      for (;;) {
        const std::string k = wait_one_key();
        if (k == std::string(1, cnc::kEnter)) break;
        if (k == std::string(1, cnc::kEsc)) {
          ctl.stop_code = 1;
          break;
        }
      }
      return Next::Go;
    }
    case 2:
      if (ctl.positioning) return Next::Go;
      program_end_word();
      return Next::Return;
    case 10:
      write_port_setup();
      lathecnc::hook_restart();
      return Next::Go;
    case 20: {
      RepeatStack& r = ctl.repeats;
      if (r.top <= 0) return Next::Go;
      --r.count[std::size_t(r.top)];
      if (r.count[std::size_t(r.top)] > 0) {
        ctl.file_pos = r.position[std::size_t(r.top)];
        return Next::Return;
      }
      --r.top;
      return Next::Go;
    }
    case 29:
      return cnc::call_return(ctl.calls, ctl.file_pos) ? Next::Return : Next::Go;
    case 66:
      show_help_file();
      return Next::Go;
    case 71:
      text_at(4, 20, "M71");
      plot_tool_path(kPlotPierce);
      // A drawing opens no valve: the oxygen flag stays as the valve
      // stands, so that after the drawing a cut pierces and a rapid closes
      // what is open.
      if (f.drawing) {
        cut_begins();
        return Next::Go;
      }
      // A typed M71 is the operator's pierce; the program's cut is not his.
      if (f.typed_mode) return pierce_oxygen(kOxygenOperator) ? Next::Go : Next::End;
      if (f.run_mode == 1 && t.oxygen == 0) {
        if (!pierce_oxygen(kOxygenProgram)) return Next::End;
      } else if (f.run_mode == 2 && t.oxygen == 1) {
        torch_sequence(0);
      }
      // The program is inside its cut from here, whether it runs on with a
      // held key, is positioned at a block (F7) or cuts.
      cut_begins();
      return Next::Go;
    case 74:
      text_at(4, 20, "M74");
      if (f.drawing) {
        cut_ends();
        return Next::Go;
      }
      if (t.oxygen == 1) torch_sequence(0);
      if (!f.typed_mode) cut_ends();
      return Next::Go;
    case 88:
      plat::locate(29, 16);
      plat::shell("set dircmd=/o:n");
      plat::shell(kListingCommand);
      return Next::Go;
    case 99:
      if (ctl.positioning) return Next::Go;
      end_controller();
      return Next::End;
    default:
      return Next::Go;
  }
}

// The words of the block in the buffer.
Next parse_block() {
  BlockBuffer& b = ctl.block;
  BlockTargets& t = ctl.targets;
  BlockValues& v = ctl.block_values;
  ModalState& m = ctl.modal;
  RunFlags& f = ctl.flags;
  const MachineConstants& k = ctl.constants;
  b.p = 0;
  v.axis = 0;
  v.polar_a = v.polar_b = v.r = 0;
  ctl.feed.current = ctl.feed.programmed;
  t.x = t.start_x = t.last_x;
  t.y = t.start_y = t.last_y;
  bool x_given = false, y_given = false;
  if (m.motion == 0 || m.motion == 41 || m.motion == 42 || m.motion == 25) {
    m.motion = 1;
    text_at(4, 30, "G1 ");
  }
  const float divisor = f.typed_mode ? 1.0f : float(k.coord_divisor);
  for (;;) {
    if (b.p > kParseLimit) {
      ctl.stop_code = 1;
      show_message("Длинный кадр !"_cp);
      break;
    }
    const char c = upper(cell(b.p));
    if (c == '\n') break;
    if (c == '\0' || static_cast<unsigned char>(c) == 255) {
      f.running = 0;
      ctl.stop_code = 6;
      return Next::End;
    }
    ++b.p;
    bool ok = true;
    switch (c) {
      case 'N': {
        const float n = read_number(ok);
        v.n = plat::clng(n);
        if (f.typed_mode) {
          f.browse = 1;
          f.typed_mode = 0;
          if (v.n == 0) typed_n0();
        }
        break;
      }
      case 'G':
        g_word(plat::cint(read_number(ok)));
        break;
      case 'X': case 'Y': {
        const float value = signed_number(ok) / divisor;
        float& target = c == 'X' ? t.x : t.y;
        target = m.absolute == 91 ? (c == 'X' ? t.start_x : t.start_y) + value : value;
        (c == 'X' ? x_given : y_given) = true;
        v.axis = 1;
        break;
      }
      case 'I': case 'J': {
        const float value = signed_number(ok) / divisor;
        const bool relative = k.ij_incremental != 0 || m.absolute != 90;
        float& centre = c == 'I' ? t.i : t.j;
        centre = relative ? (c == 'I' ? t.start_x : t.start_y) + value : value;
        break;
      }
      case 'B': v.polar_b = signed_number(ok); break;
      case 'A': v.polar_a = signed_number(ok); break;
      case 'R': v.r = std::fabs(signed_number(ok)); break;
      case 'F': {
        float feed = read_number(ok);
        if (feed > k.fmax) feed = k.fmax;
        ctl.feed.current = plat::cint(feed);
        ctl.feed.programmed = ctl.feed.current;
        text_at(4, 48, plat::format_picture("####", ctl.feed.current) + "  ");
        break;
      }
      case 'S': {
        float s = std::fabs(read_number(ok));
        if (s > 500) s = 500;
        ctl.torch.preheat_s = plat::cint(s);
        text_at(4, 4, plat::format_picture("###", ctl.torch.preheat_s));
        break;
      }
      case 'W':
        ctl.torch.lift_s = std::fabs(read_number(ok));
        text_at(3, 25, "W" + plat::format_picture("##.#", ctl.torch.lift_s) + " ");
        break;
      case 'H': {
        const float n = read_number(ok);
        if (!ok) break;
        if (!push_repeat(plat::cint(n))) return Next::End;
        break;
      }
      case 'P': {
        const std::int16_t label = plat::cint(read_number(ok));
        if (!ok) break;
        if (!f.program_open) {
          ctl.stop_code = 1;
          show_message("Программа не введена !"_cp);
          return Next::End;
        }
        if (!cnc::push_call(ctl.calls, ctl.file_pos, label)) {
          faulty_block();
          return Next::End;
        }
        if (!find_label(label)) {
          // No such label: the program ends as at the end of the file.
          f.running = 0;
          ctl.stop_code = 6;
          return Next::End;
        }
        break;
      }
      case 'M': {
        const Next n = m_word(plat::cint(read_number(ok)));
        if (n != Next::Go) return n;
        break;
      }
      case 'E':
        if (!dwell(read_number(ok))) return Next::End;
        break;
      case 'D':
        v.kerf_d = read_number(ok) / 2.0f;
        break;
      default:
        break;
    }
    if (!ok) {
      faulty_block();
      break;
    }
  }

  // A polar move: A long at B degrees from the block start.
  if (v.polar_a > 0) {
    v.axis = 1;
    float c = std::cos(v.polar_b * 3.14159f / 180.0f);
    float s = std::sin(v.polar_b * 3.14159f / 180.0f);
    if (std::fabs(c) < 0.01f) c = 0;
    if (std::fabs(s) < 0.01f) s = 0;
    if (!x_given) t.x = t.start_x;
    if (!y_given) t.y = t.start_y;
    t.x += v.polar_a * c;
    t.y += v.polar_a * s;
    if (m.motion == 2 || m.motion == 3) {
      float sx = counter_mm_x(), sy = counter_mm_y();
      float ex = t.x, ey = t.y, r = v.r;
      std::int16_t motion = m.motion;
      lathecnc::arc_center(sx, sy, ex, ey, r, motion);
      t.i = sx;
      t.j = sy;
    }
  }
  return Next::Go;
}

// The block after this one, for the kerf: its motion, mode, end point and
// centre, read and scanned without moving the program.  `chained` scans a
// later block on from what the last scan found (the blocks between had no
// axis word).
void look_ahead(bool chained) {
  BlockTargets& t = ctl.targets;
  const MachineConstants& k = ctl.constants;
  const std::int32_t p = ctl.file_pos;
  ctl.last_read_pos = p;
  read_block_line(3);
  ctl.look_end_pos = ctl.file_pos;
  ctl.file_pos = p;
  std::int16_t motion = chained ? t.next_motion : ctl.modal.motion;
  std::int16_t absolute = chained ? t.next_absolute : ctl.modal.absolute;
  float x = t.last_x, y = t.last_y;
  float i = chained ? t.next_i : t.i, j = chained ? t.next_j : t.j;
  std::int16_t axis = 0;
  BlockBuffer& b = ctl.block;
  b.p = 0;
  const float divisor = float(k.coord_divisor);
  // Bounded as the parse is; the end of the file ends the scan.
  while (b.p <= kParseLimit) {
    const char c = upper(cell(b.p));
    if (c == '\n' || c == '\0') break;
    ++b.p;
    bool ok = true;
    switch (c) {
      case 'G': {
        const std::int16_t g = plat::cint(read_number(ok));
        if (g == 1 || g == 2 || g == 3 || g == 25) motion = g;
        else if (g == 40 || g == 45) {
          motion = 40;
          axis = 1;
        } else if (g == 90 || g == 91) absolute = g;
        break;
      }
      case 'X': case 'Y': {
        const float value = signed_number(ok) / divisor;
        if (c == 'X') x = absolute == 91 ? t.last_x + value : value;
        else y = absolute == 91 ? t.last_y + value : value;
        axis = 1;
        break;
      }
      case 'I': case 'J': {
        const float value = signed_number(ok) / divisor;
        const bool relative = k.ij_incremental != 0 || absolute != 90;
        if (c == 'I') i = relative ? t.last_x + value : value;
        else j = relative ? t.last_y + value : value;
        break;
      }
      default:
        break;
    }
  }
  if (motion == 41 || motion == 42) motion = 1;
  t.next_motion = motion;
  t.next_absolute = absolute;
  t.next_x = x;
  t.next_y = y;
  t.next_i = i;
  t.next_j = j;
  t.next_axis = axis;
}

}  // namespace

float read_number(bool& ok) {
  BlockBuffer& b = ctl.block;
  std::int64_t whole = 0;
  int digits = 0;
  while (is_digit(cell(b.p))) {
    if (++digits > 10) ok = false;
    else whole = whole * 10 + (cell(b.p) - '0');
    ++b.p;
  }
  double fraction = 0;
  if (cell(b.p) == '.' || cell(b.p) == ',') {
    ++b.p;
    std::int32_t sum = 0;
    double scale = 100.0;  // the first digit is hundreds of thousandths
    while (is_digit(cell(b.p))) {
      sum = plat::clng(double(sum) + double(cell(b.p) - '0') * scale);
      scale /= 10.0;
      ++b.p;
    }
    fraction = double(sum) / 1000.0;
  }
  if (!ok) return 0;
  return static_cast<float>(double(whole) + fraction);
}

void rewind_program() { ctl.file_pos = 1; }

bool open_program(std::string_view dos_path) {
  close_program();
  if (plat::file_open(dos_path, plat::OpenMode::Binary, kProgramFile) != 0) return false;
  ctl.flags.program_open = 1;
  ctl.file_pos = 1;
  return true;
}

void close_program() {
  if (plat::file_is_open(kProgramFile)) plat::file_close(kProgramFile);
  ctl.flags.program_open = 0;
}

void read_block_line(std::int16_t mode) {
  bool lf = false;
  switch (mode) {
    case 0:
      copy_row_up(28);
      break;
    case 1: {
      const std::string text = read_line(lf);
      store_line(text, lf);
      print_block_row(28, text, 4);
      break;
    }
    case 2: {
      const int colour = plat::color();
      const std::string text = read_line(lf);
      print_block_row(29, text, colour);
      break;
    }
    case 3:
      store_line(read_line(lf), lf);
      break;
    case 4:
      copy_row_up(28);
      copy_row_up(29);
      copy_row_up(30);
      break;
    default:
      break;
  }
}

void execute_block(std::int16_t mode) {
  RunFlags& f = ctl.flags;
  if (f.typed_request) {
    f.typed_request = 0;
    f.typed_mode = 1;
    ctl.block.p = 0;
    parse_block();
    f.typed_mode = 0;
    ctl.targets.last_x = ctl.targets.x;
    ctl.targets.last_y = ctl.targets.y;
    return;
  }
  if (mode != 0) {
    look_ahead(mode == 3);
    return;
  }
  const std::int32_t p = ctl.file_pos;
  ctl.last_read_pos = p;
  read_block_line(0);
  read_block_line(1);
  const std::int32_t q = ctl.file_pos;
  read_block_line(2);
  ctl.file_pos = q;
  const Next n = parse_block();
  if (n == Next::Return || ctl.stop_code == 6) return;
  if (ctl.stop_code != 0) {
    // The same block is read again next time: its increments must start
    // from the same point again.
    ctl.file_pos = p;
    return;
  }
  ctl.targets.last_x = ctl.targets.x;
  ctl.targets.last_y = ctl.targets.y;
}

}  // namespace cutcnc
