// The run loop of the three run modes (step, automatic, drawing) with the
// resume of an interrupted run, the typed blocks of F1 with the browse of
// the program, and the pause dialog of a stopped cycle.
#include <cmath>
#include <string>

#include "cad/base.h"
#include "lathecnc/controller.h"
#include "millcnc/cnc_screen.h"

namespace lathecnc {

namespace {

const std::string kEscKey(1, cnc::kEsc);
const std::string kEnterKey(1, cnc::kEnter);

bool at(const PositionCounters& p) { return ctl.counters.x == p.x && ctl.counters.z == p.z; }

// Taken once the block is read and before it moves, so resume_run can work out the block's end
// from its start and its increments, wherever the move was stopped. has_axis is stored for blocks
// without a move too; its 0 tells resume_run that there is nothing to finish.
void save_block_start() {
  BlockStart& s = ctl.block_start;
  const MoveRequest& m = ctl.move;
  s.counters = ctl.counters;
  s.dx = m.dx;
  s.dz = m.dz;
  s.dir_x = m.dir_x;
  s.dir_z = m.dir_z;
  s.change_dir = ctl.spindle.change_dir;
  s.motion = ctl.modal.motion;
  s.has_axis = m.has_axis;
  s.feed = ctl.feed.current;
}

// Back to where the last move stopped, then the rest of the interrupted
// block; false when a move was stopped again.
bool resume_run() {
  // The tool may have been moved since the stop, so it first goes back to stop_pos at fmax. The
  // block's feed is put back before the stop check, and on a new stop ctl.resume keeps its value,
  // so the next run tries the return again.
  if (!at(ctl.stop_pos)) {
    const std::int16_t feed = ctl.feed.current;
    ctl.feed.current = ctl.constants.fmax;
    set_move_to_counts(ctl.stop_pos.x, ctl.stop_pos.z);
    move_straight(kPlotTrace);
    ctl.feed.current = feed;
    if (ctl.stop_code != 0) return false;
  }
  const BlockStart& s = ctl.block_start;
  ctl.resume = 0;
  // A cycle block is read again as a whole; nothing of it is finished here.
  if (is_cycle_code(s.motion) || !s.has_axis) return true;
  // The length is rounded to whole counts before the sign is applied, so both directions give the
  // same distance. From 5000 with d = 10 the end is 7500, or 2500 when dir is not 0.
  const auto target = [](std::int32_t from, float d, std::int16_t dir) {
    const double c = double(plat::clng(d * 250.0f));
    return plat::clng(double(from) + (dir ? -c : c));
  };
  const std::int32_t tx = target(s.counters.x, s.dx, s.dir_x);
  const std::int32_t tz = target(s.counters.z, s.dz, s.dir_z);
  if (ctl.counters.x == tx && ctl.counters.z == tz) return true;
  ctl.modal.motion = s.motion;
  ctl.move.has_axis = s.has_axis;
  ctl.feed.current = s.feed;
  set_move_to_counts(tx, tz);
  if (s.motion == 2 || s.motion == 3)
    move_arc_in(s.motion);
  else if (s.motion == 0 || s.motion == 25)
    move_straight(kPlotRapid);
  else
    move_straight(kPlotTrace);
  if (s.motion == 0 || s.motion == 25) ctl.modal.motion = 1;
  // block_start is left alone, so a second stop resumes from the new stop_pos towards the same end
  // point.
  ctl.stop_pos = ctl.counters;
  if (ctl.stop_code != 0) {
    ctl.resume = 1;
    return false;
  }
  return true;
}

// Keys between blocks; false when Esc ends the run.
bool between_blocks(std::int16_t mode) {
  RunFlags& f = ctl.flags;
  if (f.drawing) {
    if (f.continuous) {
      if (cnc::read_key() == kEnterKey) f.continuous = 0;
    } else if (cnc::wait_read_key() == " ") {
      f.continuous = 1;
    }
    return true;
  }
  if (mode == 1) {
    for (;;) {
      const std::string k = cnc::wait_read_key();
      if (k == kEscKey) return false;
      if (k == kEnterKey) return true;
    }
  }
  return cnc::read_key() != kEscKey;
}

// ------------------------------------------------------------ browse -----

// A typed N: the program from its line N, one line per Enter, until Esc;
// the next run starts with line N.
void browse_program() {
  // The request flag is cleared first, so it is spent even when no program is open.
  ctl.flags.browse = 0;
  if (!ctl.flags.program_open) {
    ctl.stop_code = 1;
    show_message("Программа не введена !"_cp);
    return;
  }
  rewind_program();
  std::string text;
  bool lf = false;
  std::int32_t start = 1;
  // start is taken before each read and so ends on the beginning of the last line read: for N 3
  // two lines are passed and start points at the third. If the program is shorter, it is the place
  // where reading failed.
  for (std::int32_t line = 1; line <= ctl.block_number; ++line) {
    start = ctl.file_pos;
    if (!read_program_line(text, SIZE_MAX, lf)) break;
  }
  ctl.file_pos = start;
  for (;;) {
    cnc::scroll_text_rows(26, 29, 16, 46);
    read_program_line(text, SIZE_MAX, lf);
    // The window is columns 16 to 59, 44 characters. The cut must come before the padding, whose
    // unsigned length would wrap round for a longer line.
    if (text.size() > 44) text.resize(44);
    text_at(29, 16, text + std::string(59 - 16 + 1 - text.size(), ' '));
    std::string k;
    do k = cnc::wait_read_key();
    while (k != kEnterKey && k != kEscKey);
    if (k == kEscKey) break;
  }
  // Browsing moved file_pos on, so it is set back to the chosen line. Clearing resume keeps the
  // next run from first finishing an interrupted block elsewhere.
  ctl.file_pos = start;
  ctl.resume = 0;
}

}  // namespace

// Expects the modal code and the move request already set by the block. Codes 0 and 25 hold for
// one move: they run at fmax, then the programmed feed and code 1 return. Codes 2 and 3 stay in
// force for the next block.
void dispatch_motion() {
  ModalState& md = ctl.modal;
  ctl.flags.in_cycle = 0;
  switch (md.motion) {
    case 0:
    case 25:
      ctl.feed.current = ctl.constants.fmax;
      move_straight(kPlotRapid);
      ctl.feed.current = ctl.feed.programmed;
      md.motion = 1;
      break;
    case 1:
      move_straight(kPlotTrace);
      break;
    case 2:
    case 3:
      move_arc_in(md.motion);
      break;
    case 33: case 34: case 71: case 72: case 73: case 81: case 82: case 83: {
      ctl.flags.in_cycle = 1;
      // The code is kept in a local for the test after the cycle. With 33 and 34 taken out, codes
      // up to 73 are the turning cycles and the rest are facing. Code 34 alone stays modal; the
      // others fall back to 1.
      const std::int16_t code = md.motion;
      if (code == 33) threading_cycle();
      else if (code == 34) drilling_cycle();
      else if (code <= 73) turning_cycle();
      else facing_cycle();
      ctl.flags.in_cycle = 0;
      if (code != 34) md.motion = 1;
      break;
    }
    default:
      break;
  }
}

// The way out of the loop matters: break clears ctl.resume, so nothing is finished at the next
// start, while the returns after a stopped move leave it at 1 for resume_run.
void run_program(std::int16_t mode) {
  RunFlags& f = ctl.flags;
  if (ctl.resume == 1 && !resume_run()) return;
  for (;;) {
    ctl.block_pos = ctl.file_pos;
    execute_block();
    if (ctl.stop_code == 1) break;
    if (ctl.stop_code == 2) {
      ctl.resume = 1;
      return;
    }
    if (!f.running) {
      show_message("Kонец программы!"_cp);
      break;
    }
    save_block_start();
    if (ctl.move.has_axis) {
      const std::int32_t block_pos = ctl.block_pos;
      dispatch_motion();
      ctl.stop_pos = ctl.counters;
      // Code 5 comes, for one, from the third Esc in pause_dialog. The file position goes back to
      // this block's start, so the next run reads the whole block again instead of resuming inside
      // it.
      if (ctl.stop_code == 5) {
        ctl.file_pos = block_pos;
        ctl.stop_code = 0;
        break;
      }
    }
    if (ctl.stop_code != 0) {
      ctl.resume = 1;
      return;
    }
    if (!f.running) {
      // The run was ended inside the block (the pause dialog).
      break;
    }
    if (!between_blocks(mode)) return;
    show_deviation_line();
    plat::sleep_ms(20);
  }
  ctl.resume = 0;
}

// Handles at most one key per call and returns an empty string when there is none, so the caller
// must loop. The typed text is held only on the screen, row 30 from column 16; cursor counts its
// characters.
std::string edit_command_line() {
  RunFlags& f = ctl.flags;
  std::int16_t& cursor = ctl.command_cursor;
  if (!f.command_started) {
    text_at(30, 16, std::string(46, ' '));
    text_at(30, 14, "K:_");
    cursor = 0;
    f.command_started = 1;
  }
  const std::string k = cnc::read_key();
  if (k.empty()) return k;
  const unsigned char c = static_cast<unsigned char>(k[0]);
  if (c == cnc::kEsc) {
    text_at(30, 14, std::string(46, ' '));
  } else if (c == cnc::kBackspace) {
    if (cursor > 0) --cursor;
    text_at(30, 16 + cursor, "_ ");
  } else if (c == cnc::kEnter) {
    text_at(30, 16 + cursor, " ");
    BlockBuffer& b = ctl.block;
    b.cell.fill(' ');
    int n = 0;
    // Enter reads the block back from the screen and drops the spaces: "G1 X20" becomes "G1X20"
    // and a newline. The limit on n leaves one cell free for that newline.
    for (int col = 16; col < 16 + cursor; ++col) {
      const int ch = plat::screen_char(30, col);
      if (ch != ' ' && n < kBlockCells - 1) b.cell[std::size_t(n++)] = static_cast<char>(ch);
    }
    b.cell[std::size_t(n)] = '\n';
    b.p = 0;
    f.command_started = 0;
  } else if (c > 29 && c < 127 && cursor < kCommandChars) {
    text_at(30, 16 + cursor, std::string(1, char(c)) + "_");
    ++cursor;
  }
  return k;
}

// Takes one block per call, ended by Enter, or none on Esc. Clearing has_axis and setting code 1
// first keeps an earlier block's move or cycle from being repeated by the typed one.
void run_typed_commands() {
  ctl.flags.command_started = 0;
  ctl.move.has_axis = 0;
  ctl.modal.motion = 1;
  show_motion_code();
  for (std::int32_t pass = 0;;) {
    const std::string k = edit_command_line();
    if (k.size() == 1 && k[0] == cnc::kEsc) return;
    if (k.size() == 1 && k[0] == cnc::kEnter) {
      ctl.flags.typed = 1;
      execute_block();
      if (ctl.flags.browse) {
        browse_program();
      } else if (ctl.move.has_axis && ctl.stop_code == 0) {
        // The typed move is carried out with drawing off, even if that mode is set; the flag is
        // put back afterwards.
        const std::int16_t drawing = ctl.flags.drawing;
        ctl.flags.drawing = 0;
        dispatch_motion();
        ctl.flags.drawing = drawing;
        ctl.move.has_axis = 0;
        // A typed move does not arm the resume of the program.
        if (ctl.stop_code == 5) ctl.stop_code = 0;
      }
      return;
    }
    if (++pass % 11 == 0) text_at(30, 72, plat::time_of_day());
  }
}

void pause_dialog() {
  ctl.stop_code = 0;
  unmask_keyboard();
  show_message("Enter_дальше, F10_переместить, 3-раза ESC_выход, F12_шпиндель"_cp);
  // All that jogging and the return move overwrite is saved here, and Enter puts it back so the
  // interrupted move can go on.
  const PositionCounters saved = ctl.counters;
  const std::int16_t motion = ctl.modal.motion, feed = ctl.feed.current;
  const MoveRequest move = ctl.move;
  const std::int16_t in_cycle = ctl.flags.in_cycle;
  std::int16_t remembered = ctl.spindle.s;
  SpindleState& sp = ctl.spindle;
  ctl.flags.in_cycle = 0;  // the dialog's own moves are no cycle
  int escapes = 0;
  for (;;) {
    show_deviation_line();
    const std::string k = cnc::read_key();
    if (k.empty()) continue;
    const unsigned char c = static_cast<unsigned char>(k[0]);
    if (c == cnc::kF10) {
      jog_with_keys();
      // Only jogging starts the count of Esc anew; F12 between two presses does not.
      escapes = 0;
    } else if (c == cnc::kF12) {
      if (sp.s != 0) {
        // The direction flag flips at the stop and again at the restart, so a pair of F12 presses
        // leaves it as it was. With no speed on entry, remembered is 0 and nothing is started.
        sp.change_dir = static_cast<std::int16_t>(1 - sp.change_dir);
        spindle_hook(sp.s, 0);
        sp.s = 0;
        plat::sleep_ms(500);
      } else if (remembered != 0) {
        sp.change_dir = static_cast<std::int16_t>(1 - sp.change_dir);
        sp.s = remembered;
        spindle_hook(sp.s, sp.s);
      }
    } else if (c == cnc::kEnter) {
      // A spindle stopped in the dialog is started again before the tool moves back to the saved
      // point.
      if (remembered != 0 && sp.s == 0) {
        sp.change_dir = static_cast<std::int16_t>(1 - sp.change_dir);
        sp.s = remembered;
        spindle_hook(sp.s, sp.s);
      }
      if (!(ctl.counters.x == saved.x && ctl.counters.z == saved.z)) {
        ctl.modal.motion = 1;
        ctl.feed.current = ctl.constants.fmax;
        set_move_to_counts(saved.x, saved.z);
        move_straight(kPlotTrace);
        plat::sleep_or_key(1000);
        show_deviation_line();
      }
      ctl.modal.motion = motion;
      ctl.feed.current = feed;
      ctl.move = move;
      ctl.flags.in_cycle = in_cycle;
      show_message("");
      ctl.stop_code = 0;
      return;
    } else if (c == cnc::kEsc) {
      if (++escapes >= 3) {
        // Running is cleared and code 5 set together: the code makes the caller give up the move,
        // and run_program then leaves its loop.
        ctl.resume = 0;
        ctl.flags.running = 0;
        show_message("Конец программы!"_cp);
        ctl.modal.motion = 1;
        ctl.flags.in_cycle = in_cycle;
        ctl.stop_code = 5;
        return;
      }
    }
  }
}

}  // namespace lathecnc
