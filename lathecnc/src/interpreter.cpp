// The block interpreter: reads the next block of the turning program byte
// by byte (or takes the typed block), shows it in the program window and
// applies its words in the order they stand.  It prepares the move of the
// block in ctl.move and moves nothing itself, except the tool change.
#include <cmath>
#include <string>

#include "cad/base.h"
#include "lathecnc/controller.h"
#include "millcnc/cnc_screen.h"

namespace lathecnc {

namespace {

// End drops the remaining words of the block, but interpret_words still passes through block_end.
enum class Next { Go, End };


char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// ---------------------------------------------------------- the file -----

// A line of the program window: the text, then blanks up to column 57.
void window_line(int row, const std::string& text, int colour) {
  std::string line = text;
  // Columns 16 to 57 are 42 cells; the blanks wipe what a longer line left there.
  if (line.size() < 42) line.append(42 - line.size(), ' ');
  plat::set_color(colour);
  plat::print_at(row, 16, line);
  plat::set_color(15);
}

// Reads the next block into a cleared buffer and shows it on row 28, the
// line after it on row 29.  False at the end of the file with nothing read.
bool read_block() {
  cnc::scroll_text_rows(26, 29, 16, 57);
  BlockBuffer& b = ctl.block;
  b.cell.fill(' ');
  b.p = 0;
  std::string text;
  bool line_feed = false;
  const bool any = read_program_line(text, kBlockChars, line_feed);
  for (std::size_t i = 0; i < text.size(); ++i) b.cell[i] = text[i];
  // The last line of a file without a line feed is a block like the others.
  if (line_feed || (any && text.size() < std::size_t(kBlockChars)))
    b.cell[text.size()] = '\n';
  window_line(28, text, 4);

  // The preview goes through the same file position, so it is put back; otherwise the next block
  // would be skipped.
  const std::int32_t after = ctl.file_pos;
  std::string preview;
  bool lf = false;
  read_program_line(preview, kBlockChars, lf);
  window_line(29, preview, 15);
  ctl.file_pos = after;
  return any;
}

// ---------------------------------------------------------- helpers ------

bool typed_block() { return ctl.flags.typed != 0; }

// Takes one optional sign at the cursor, then the number behind it, so X-12.5 gives -12.5.
float signed_value() {
  BlockBuffer& b = ctl.block;
  bool minus = false;
  if (b.p < kBlockCells && (b.cell[b.p] == '-' || b.cell[b.p] == '+')) {
    minus = b.cell[b.p] == '-';
    ++b.p;
  }
  const float v = cnc::read_number(b.cell.data(), kBlockCells, b.p);
  return minus ? -v : v;
}

float unsigned_value() {
  return cnc::read_number(ctl.block.cell.data(), kBlockCells, ctl.block.p);
}

void show_s_header() { text_at(4, 6, plat::format_picture("#####", ctl.spindle.s)); }

// The spindle stops (M2, M3, M4, M5, G97, M1): the direction flag is that
// of M4, the hook gets the speed.
void stop_spindle() {
  SpindleState& sp = ctl.spindle;
  sp.change_dir = ctl.modal.m4;
  spindle_hook(sp.s, 0);
  sp.s = 0;
}

// The direction of a speed change: 1 when it goes up under M3 or down
// under M4.
std::int16_t change_direction(int change) {
  // From 500 to 800 under M3 gives 1, under M4 it gives 0; no change counts as going up.
  return ((change >= 0 && !ctl.modal.m4) || (change < 0 && ctl.modal.m4)) ? 1 : 0;
}

std::int16_t clamp_feed(double f) {
  const std::int16_t v = plat::cint(f);
  return v > ctl.constants.fmax ? ctl.constants.fmax : v;
}

// The program ends (M2, reset, the end of the file).
void program_end(bool drive) {
  // The stop needs the old speed, so it comes before s is cleared below. With drive false, or
  // while drawing, the state is reset without a move or a spindle hook.
  if (drive && !ctl.flags.drawing) {
    move_to_tool_change_place();
    stop_spindle();
  }
  ctl.spindle.s = 0;
  ctl.flags.running = 0;
  ctl.modal.motion = 1;
  ctl.modal.absolute = 1;
  rewind_program();
  show_absolute();
  show_motion_code();
  show_spindle_speed();
}

// X and Z; false when the target lies beyond the counters' range.
bool axis_word(bool is_x, float value) {
  // Turns a word into a distance without sign plus a direction flag (1 is negative), the form the
  // motion layer takes.
  MoveRequest& m = ctl.move;
  m.has_axis = 1;
  float& dist = is_x ? m.dx : m.dz;
  std::int16_t& dir = is_x ? m.dir_x : m.dir_z;
  // X is written as a diameter but kept as a radius: X30 becomes 15.
  const float v = is_x ? value / 2.0f : value;
  if (is_x) ctl.cycle.x = v; else ctl.cycle.z = v;
  // For cycle codes the value is a size of the cycle, not a target, so the present position is
  // left out.
  if (is_cycle_code(ctl.modal.motion)) {
    dist = std::fabs(v);
    dir = v < 0 ? 1 : 0;
    return cnc::fits_counts(double(v), 250.0);
  }
  const float cur = is_x ? x_mm() : z_mm();
  // At radius 10, X30 under G90 gives 15 - 10 = 5 upwards; X-4 under G91 gives 2 downwards.
  const float d = ctl.modal.absolute ? v - cur : v;
  dir = d < 0 ? 1 : 0;
  dist = std::fabs(d);
  return cnc::fits_counts(double(cur) + double(d), 250.0);
}

// Uses the axis words read so far in the block; an axis not yet given has distance 0 and stays at
// its present position. Words that need the end point must therefore follow X and Z.
float end_x() { return x_mm() + (ctl.move.dir_x ? -ctl.move.dx : ctl.move.dx); }
float end_z() { return z_mm() + (ctl.move.dir_z ? -ctl.move.dz : ctl.move.dz); }

void centre_from_radius(float ex, float ez, float r, std::int16_t motion) {
  float sx = x_mm(), sz = z_mm();
  // The start point goes in through sx and sz, and the centre comes back in the same two
  // variables.
  lathecnc::arc_center(sx, sz, ex, ez, r, motion);
  ctl.move.ci = sx;
  ctl.move.ck = sz;
}

// Keeps R for the cycles, then finds the centre of a G2 or G3 arc, or builds a whole quarter arc
// for G61 to G68. Other codes just store the value.
void r_word(float value) {
  CycleParameters& c = ctl.cycle;
  c.r_signed = value;
  c.r = std::fabs(value);
  ModalState& md = ctl.modal;
  if (md.motion == 2 || md.motion == 3) {
    centre_from_radius(end_x(), end_z(), value, md.motion);
    return;
  }
  if (md.motion < 61 || md.motion > 68) return;
  // Quarter arcs: both distances R, the code gives the end and the sense.
  static constexpr struct { std::int8_t sx, sz, motion; } kQuarter[8] = {
      {+1, +1, 2}, {+1, -1, 2}, {-1, -1, 2}, {-1, +1, 2},
      {+1, -1, 3}, {+1, +1, 3}, {-1, +1, 3}, {-1, -1, 3}};
  // G62 R5 takes entry 1: X goes up by 5, Z goes down by 5, and the arc runs as G2.
  const auto& q = kQuarter[md.motion - 61];
  MoveRequest& m = ctl.move;
  // An R of zero or less requests no move.
  m.has_axis = value > 0 ? 1 : 0;
  m.dx = m.dz = value;
  m.dir_x = q.sx < 0 ? 1 : 0;
  m.dir_z = q.sz < 0 ? 1 : 0;
  md.motion = q.motion;
  // The code was replaced by 2 or 3, which would otherwise stay in force; this flag makes
  // execute_block go back to G1 at the next block.
  md.quarter_once = 1;
  centre_from_radius(x_mm() + q.sx * value, z_mm() + q.sz * value, value, md.motion);
}

void centre_word(bool is_x, float value) {
  const float v = is_x ? value / 2.0f : value;
  if (is_x) ctl.cycle.i = v; else ctl.cycle.k = v;
  float& c = is_x ? ctl.move.ci : ctl.move.ck;
  // Under G91 the centre is an offset from the present position: I8 at radius 10 gives 4 + 10 =
  // 14. Otherwise the value is taken as the position itself.
  if (is_cycle_code(ctl.modal.motion) || ctl.modal.absolute)
    c = v;
  else
    c = (is_x ? x_mm() : z_mm()) + v;
}

void f_word(float value) {
  FeedState& f = ctl.feed;
  if (ctl.modal.per_minute) {
    f.current = clamp_feed(value);
    f.per_rev = 0;
  } else {
    // Feed per revolution becomes feed per minute at the present speed: F0.25 at S800 gives 200.
    // The factor is kept so that s_word can work the feed out again.
    f.current = clamp_feed(double(ctl.spindle.s) * double(value));
    f.per_rev = value;
  }
  // Moves may change current for a while; programmed is the value it is restored from.
  f.programmed = f.current;
  show_feed();
}

void s_word(float value) {
  SpindleState& sp = ctl.spindle;
  // Under G96 the speed follows from the cutting speed, so S words have no effect.
  if (sp.css) return;
  const std::int16_t wanted = plat::cint(std::fabs(value));
  // Drawing takes the number as it stands, without the limit, the hook or a new feed.
  if (ctl.flags.drawing) {
    sp.s = wanted;
    show_s_header();
    return;
  }
  const std::int16_t speed = wanted > ctl.constants.smax ? ctl.constants.smax : wanted;
  const int change = speed - sp.s;
  sp.change_dir = change_direction(change);
  spindle_hook(static_cast<std::int16_t>(change), speed);
  sp.s = speed;
  show_s_header();
  FeedState& f = ctl.feed;
  // With F0.25, going from S800 to S1000 raises the feed from 200 to 250.
  if (f.per_rev != 0) {
    f.current = f.programmed = clamp_feed(double(f.per_rev) * double(sp.s));
    if (ctl.modal.per_minute) show_feed();
  }
}

void t_word(float value) {
  const std::int16_t n = plat::cint(value);
  ToolTable& t = ctl.tools;
  // Numbers outside the table and the tool already in place are ignored, so no move is made.
  if (n < 1 || n > kTools || n == t.tool) return;
  // This move still uses the offsets of the old tool, so it must come before t.tool changes.
  move_to_tool_change_place();
  std::int16_t tool = n;
  if (!ctl.flags.drawing) hook_tool_change(tool);
  t.tool = n;
  // The turret stands still while the reading switches to the new tool: with the place at 50 and
  // offsets of 10 and 12, X goes from 60 to 62.
  ctl.counters.x = counts(t.x[n] + ctl.change_place.x);
  ctl.counters.z = counts(t.z[n] + ctl.change_place.z);
  plot_tool_path(kPlotRapid);
  draw_key_help();
}

// A block that cannot be run (stacks full, a position beyond the
// counters): the message, and the run stops at it.
void too_deep() {
  show_message("Ошибка задания кадра!"_cp);
  ctl.stop_code = 1;
}

// Clears the distances before stopping, so no part of the refused target is left to be moved.
Next refuse_position() {
  MoveRequest& m = ctl.move;
  m.has_axis = 0;
  m.dx = m.dz = 0;
  too_deep();
  return Next::End;
}

// L: the label is searched in the lines that follow; parsing goes on behind
// it.  A label that is not there ends the run as the end of the file does.
Next call_word(float value) {
  const std::int16_t label = plat::cint(value);
  // read_block has already passed the calling line, so the saved position is that of the line
  // after it.
  if (!cnc::push_call(ctl.calls, ctl.file_pos, label)) {
    too_deep();
    return Next::End;
  }
  for (;;) {
    // Each line read replaces the buffer, so words behind L in the calling block are not run.
    if (!read_block()) {
      // Takes back the entry pushed above, as the call did not take place.
      --ctl.calls.top;
      program_end(true);
      return Next::End;
    }
    BlockBuffer& b = ctl.block;
    for (int i = 0; i < kBlockCells && b.cell[i] != '\n'; ++i) {
      // The first % of a line decides. L5 goes on behind %5; a line with another number is passed
      // over.
      if (b.cell[i] != '%') continue;
      b.p = static_cast<std::int16_t>(i + 1);
      if (plat::cint(unsigned_value()) == label) return Next::Go;
      break;
    }
  }
}

void css_on() {
  SpindleState& sp = ctl.spindle;
  if (sp.css) return;
  // Built on the end point, so an X word before G96 in the block sets the diameter that counts.
  const float circumference = std::fabs(end_x() * 6.28318f);
  // At radius 20 and Q120 this is 120000 / 125.66, about 955. On the axis the division is
  // impossible, so the highest speed is used.
  std::int16_t speed = circumference == 0 ? ctl.constants.smax
                                          : plat::cint(sp.cutting_speed / circumference);
  if (speed > ctl.constants.smax) speed = ctl.constants.smax;
  if (speed < 1) speed = 1;
  if (speed != sp.s) {
    const int change = speed - sp.s;
    sp.change_dir = change_direction(change);
    std::int16_t bit = 5;
    // The bit is cleared and half a second passes before the hook gets the new speed.
    clear_port_bit(ctl.spindle_port, bit);
    plat::sleep_ms(500);
    spindle_hook(static_cast<std::int16_t>(change), speed);
    sp.s = speed;
    text_at(4, 6, plat::format_picture("####", sp.s) + "   ");
  }
  // Constant surface speed is on also when the speed is already right.
  sp.css = 1;
  text_at(3, 23, "G96");
}

void css_off() {
  SpindleState& sp = ctl.spindle;
  if (!sp.css) return;
  // The spindle is left at speed 0, so it takes a new S word to set a speed; clearing css below
  // lets S words work again.
  stop_spindle();
  show_s_header();
  sp.css = 0;
  text_at(3, 4, "S [об.\\ мин. ]"_cp);
  text_at(3, 23, "G97");
}

void reference_return() {
  MoveRequest& m = ctl.move;
  BlockBuffer& b = ctl.block;
  const ToolTable& t = ctl.tools;
  // A tool number outside the table falls back to entry 0.
  const int n = (t.tool >= 0 && t.tool <= kTools) ? t.tool : 0;
  m.has_axis = 1;
  ctl.modal.motion = 25;
  // The letter must stand directly behind the number: G25X returns X alone, G25Z returns Z alone,
  // and anything else returns both. The letter is consumed so that it is not read again as an axis
  // word.
  const char next = b.p < kBlockCells ? upper(b.cell[b.p]) : ' ';
  const bool x = next != 'Z', z = next != 'X';
  if (next == 'X' || next == 'Z') ++b.p;
  if (x) {
    const float d = t.x[n] - x_mm();
    m.dx = std::fabs(d);
    m.dir_x = d < 0 ? 1 : 0;
  }
  if (z) {
    const float d = t.z[n] - z_mm();
    m.dz = std::fabs(d);
    m.dir_z = d < 0 ? 1 : 0;
  }
}

// Motion codes leave the switch and refresh the motion display; the others show their own state
// and return. Unknown codes are ignored.
void g_word(std::int16_t g) {
  ModalState& m = ctl.modal;
  switch (g) {
    case 0: case 1: case 2: case 3: case 34:
    case 71: case 72: case 73: case 81: case 82: case 83:
      m.motion = g;
      break;
    case 23: case 33:
      m.motion = g;
      // An A word must follow G23 or G33 in the block, as one before it is cleared here.
      ctl.cycle.a = 0;
      break;
    case 61: case 62: case 63: case 64: case 65: case 66: case 67: case 68:
      m.motion = g;
      break;
    case 90: case 91:
      m.absolute = g == 90 ? 1 : 0;
      show_absolute();
      return;
    case 92:
      m.motion = 92;
      break;
    case 25:
      reference_return();
      break;
    case 94: case 95:
      m.per_minute = g == 94 ? 1 : 0;
      text_at(4, 35, g == 94 ? "G94" : "G95");
      return;
    case 96:
      css_on();
      return;
    case 97:
      css_off();
      return;
    default:
      return;
  }
  show_motion_code();
}

void n_word(float value) {
  ctl.block_number = plat::clng(value);
  if (typed_block()) ctl.flags.browse = 1;
  // N0 acts as a reset to G90, G1 and G94 and ends the run. The programmed feed is kept, so
  // execute_block brings it back at the next block.
  if (ctl.block_number != 0) return;
  ModalState& m = ctl.modal;
  m.absolute = 1;
  m.motion = 1;
  ctl.flags.running = 0;
  m.per_minute = 1;
  ctl.feed.current = 0;
  text_at(3, 46, "F [мм \\ мин]"_cp);
  show_feed();
  show_absolute();
  show_motion_code();
}

Next m_word(std::int16_t code) {
  ModalState& md = ctl.modal;
  const bool drawing = ctl.flags.drawing != 0;
  switch (code) {
    case 1:
      if (!drawing) {
        stop_spindle();
        show_s_header();
        // Code 2 leaves the file position behind this block, whereas code 1 makes block_end return
        // to its start.
        ctl.stop_code = 2;
      }
      show_message("Tехнологиеский останов!"_cp);
      return Next::Go;
    case 2:
      program_end(true);
      return Next::Go;
    case 3: case 4:
      if (ctl.spindle.css) return Next::Go;
      // Comes before m4 changes, because stop_spindle reports the direction the spindle had until
      // now.
      if (!drawing) stop_spindle();
      md.m4 = code == 4 ? 1 : 0;
      text_at(4, 20, code == 4 ? "M4 " : "M3 ");
      show_s_header();
      return Next::Go;
    case 5:
      if (ctl.spindle.css) return Next::Go;
      if (!drawing) stop_spindle();
      ctl.spindle.s = 0;
      show_s_header();
      return Next::Go;
    case 10:
      hook_restart();
      ctl.spindle.s = 0;
      show_s_header();
      return Next::Go;
    case 20:
      return cnc::repeat_end(ctl.repeats, ctl.file_pos) ? Next::End : Next::Go;
    case 29:
      return cnc::call_return(ctl.calls, ctl.file_pos) ? Next::End : Next::Go;
    case 66: {
      // Saved because execute_block may be running a file block, and the flag must read the same
      // afterwards.
      const std::int16_t typed = ctl.flags.typed;
      ctl.flags.typed = 1;  // the window only shows the text
      choose_program_file(520, 50, 125, 400, kHelpText);
      ctl.flags.typed = typed;
      draw_key_help();
      return Next::Go;
    }
    case 77:
      plat::locate(10, 2);
      if (plat::shell(kListingCommand) != 0)
        show_message("Список программ не составлен!"_cp);
      return Next::Go;
    case 99:
      close_program();
      plat::end_program();
    case 999:
      draw_maker_mark();
      ctl.stop_code = 1;
      return Next::End;
    default:
      return Next::Go;
  }
}

void block_end(bool from_file) {
  MoveRequest& m = ctl.move;
  // G92 moves nothing: it shifts the reading. At radius 20, G92 X50 adds 5 mm, or 1250 counts, to
  // the X counter.
  if (ctl.modal.motion == 92) {
    const float dx = m.dir_x ? -m.dx : m.dx, dz = m.dir_z ? -m.dz : m.dz;
    ToolTable& t = ctl.tools;
    if (t.tool >= 1 && t.tool <= kTools) {
      // The tool offset shifts by the same amount, so the tool-change place stays where it is on
      // the machine.
      t.x[t.tool] += dx;
      t.z[t.tool] += dz;
    }
    ctl.counters.x = plat::clng(double(ctl.counters.x) + double(plat::clng(dx * 250.0f)));
    ctl.counters.z = plat::clng(double(ctl.counters.z) + double(plat::clng(dz * 250.0f)));
    m.dx = m.dz = 0;
    m.has_axis = 0;
    draw_key_help();
    plot_tool_path(kPlotTrace);
    // G92 holds for one block; left in force, it would turn the next axis words into another
    // shift.
    ctl.modal.motion = 1;
  }
  // C is a wait in milliseconds before the move.
  if (!ctl.flags.drawing && m.has_axis && ctl.cycle.c > 0) plat::sleep_ms(plat::clng(ctl.cycle.c));
  // Going back to the start of the block means that it is read again when the run goes on, and its
  // move is dropped until then.
  if (from_file && ctl.stop_code == 1) {
    ctl.file_pos = ctl.block_pos;
    m.has_axis = 0;
    m.dx = m.dz = 0;
  }
}

// Words act at once, from left to right, so a G code affects just the words behind it. Blanks and
// unknown characters are passed over.
void interpret_words(bool from_file) {
  BlockBuffer& b = ctl.block;
  CycleParameters& c = ctl.cycle;
  for (;;) {
    if (b.p > 80) {
      program_end(false);  // no line feed in the block
      break;
    }
    const char ch = upper(b.cell[b.p]);
    if (ch == '\n') break;
    ++b.p;
    Next next = Next::Go;
    switch (ch) {
      case 'N': n_word(unsigned_value()); break;
      case 'G': g_word(plat::cint(unsigned_value())); break;
      case 'X': if (!axis_word(true, signed_value())) next = refuse_position(); break;
      case 'Z': if (!axis_word(false, signed_value())) next = refuse_position(); break;
      case 'R': r_word(signed_value()); break;
      case 'I': centre_word(true, signed_value()); break;
      case 'K': centre_word(false, signed_value()); break;
      case 'F': f_word(unsigned_value()); break;
      case 'S': s_word(unsigned_value()); break;
      case 'T': t_word(unsigned_value()); break;
      case 'H': {
        const std::int16_t count = plat::cint(unsigned_value());
        if (!cnc::push_repeat(ctl.repeats, ctl.file_pos, count)) {
          too_deep();
          next = Next::End;
        }
        break;
      }
      case 'L': next = call_word(unsigned_value()); break;
      case 'M': next = m_word(plat::cint(unsigned_value())); break;
      case 'A': c.a = signed_value(); break;
      case 'V': c.v = signed_value(); break;
      case 'U': c.u = signed_value(); break;
      case 'W': c.w_real = signed_value(); c.w = plat::cint(c.w_real); break;
      case 'P': c.p = std::fabs(signed_value()); break;
      case 'C': c.c = std::fabs(signed_value()); break;
      case 'B':
        c.b = plat::cint(signed_value());
        text_at(25, 2, "B" + cad::number_text(std::int32_t{c.b}) + "   ");
        break;
      case 'Q': {
        const float q = unsigned_value();
        // css_on reads this value, so Q must stand before G96 to count in the same block.
        ctl.spindle.cutting_speed = std::fabs(1000.0f * q);
        text_at(3, 33, cad::number_text(q) + "   ");
        break;
      }
      case 'E': {
        const float e = unsigned_value();
        // A dwell of up to a day; Esc ends it and stops the block, which is
        // read again when the run goes on.
        if (e > 0 && cnc::dwell_until_esc(e)) {
          // Returns without block_end, so a G92 shift is not applied now and once more when the
          // block is read again.
          ctl.stop_code = 2;
          ctl.move.has_axis = 0;
          if (from_file) ctl.file_pos = ctl.block_pos;
          return;
        }
        break;
      }
      default:
        break;
    }
    if (next == Next::End) return block_end(from_file);
  }
  block_end(from_file);
}

}  // namespace

// Returns true for an empty line, and false when no program is open or no byte could be read.
// Carriage returns are dropped and the line feed is reported but not stored.
bool read_program_line(std::string& text, std::size_t limit, bool& line_feed) {
  text.clear();
  line_feed = false;
  if (!ctl.flags.program_open) return false;
  if (limit == 0) return true;
  bool any = false;
  const bool stopped = cnc::read_program_bytes(kProgramFile, ctl.file_pos, [&](char b) {
    any = true;
    if (b == '\r') return cnc::ByteTake::More;
    if (b == '\n') {
      line_feed = true;
      return cnc::ByteTake::Last;
    }
    text.push_back(b);
    // A line longer than the limit is cut here, and its rest comes back as the next line.
    return text.size() >= limit ? cnc::ByteTake::Last : cnc::ByteTake::More;
  });
  return stopped || any;
}

void rewind_program() { ctl.file_pos = 1; }

bool open_program(std::string_view dos_path) {
  close_program();
  // Stacked positions belong to the previous file and would lead to wrong places in this one.
  ctl.repeats.top = 0;
  ctl.calls.top = 0;
  ctl.program_path = std::string(dos_path);
  // On failure the new path is already stored, but program_open stays 0, so reads return nothing.
  if (plat::file_open(dos_path, plat::OpenMode::Binary, kProgramFile) != 0) return false;
  ctl.flags.program_open = 1;
  ctl.file_pos = 1;
  ctl.resume = 0;
  return true;
}

void close_program() {
  if (plat::file_is_open(kProgramFile)) plat::file_close(kProgramFile);
  ctl.flags.program_open = 0;
}

// Resets what lasts for one block, then runs the words; the caller makes the move from ctl.move. A
// typed block must already be in the buffer.
void execute_block() {
  const bool typed = ctl.flags.typed != 0;
  ctl.stop_code = 0;
  bool at_end = false;
  if (!typed) {
    // Noted before reading, as this is where a stopped block is taken up again.
    ctl.block_pos = ctl.file_pos;
    // Only remembered here, so that program_end runs after the old move has been cleared.
    at_end = !read_block();
  }
  BlockBuffer& b = ctl.block;
  MoveRequest& m = ctl.move;
  b.p = 0;
  ctl.feed.current = ctl.feed.programmed;
  m.has_axis = 0;
  m.dx = m.dz = 0;
  m.ci = m.ck = 0;
  ctl.cycle.a = 0;
  if (ctl.modal.quarter_once) {
    ctl.modal.motion = 1;
    ctl.modal.quarter_once = 0;
  }
  if (at_end) {
    // The end of the file ends the run as M2 does.
    program_end(true);
    return;
  }
  interpret_words(!typed);
  ctl.flags.typed = 0;
}

}  // namespace lathecnc
