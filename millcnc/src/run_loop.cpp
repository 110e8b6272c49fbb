// The run loop of the three run modes (step, automatic, drawing): a block
// is read and interpreted, its move made by its motion code, and the keys
// between blocks decide how the run goes on; an interrupted block is
// finished by the next run.  Also the typed commands of F1 with the browse
// of the program that chooses where the next run starts.
#include <cmath>
#include <string>

#include "cad/base.h"
#include "millcnc/cnc_screen.h"
#include "millcnc/controller.h"
#include "millcnc/machining.h"
#include "millcnc/motion.h"

namespace millcnc {

namespace {

const std::string kEscKey(1, cnc::kEsc);
const std::string kEnterKey(1, cnc::kEnter);

bool same_place(const PositionCounters& a, const PositionCounters& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// ctl.move := the move from the counters to the counts `to`.
void set_move_to_counts(const PositionCounters& to) {
  const MachineConstants& k = ctl.constants;
  MoveRequest& m = ctl.move;
  const auto axis = [](std::int32_t from, std::int32_t dest, float cpm, float& dist,
                       std::int16_t& dir) {
    const double d = double(dest) - double(from);
    dir = d < 0 ? 1 : 0;
    dist = float(std::fabs(d)) / cpm;
  };
  axis(ctl.counters.x, to.x, k.counts_per_mm_x, m.dx, m.dir_x);
  axis(ctl.counters.y, to.y, k.counts_per_mm_y, m.dy, m.dir_y);
  axis(ctl.counters.z, to.z, k.counts_per_mm_z, m.dz, m.dir_z);
}

// The tool was moved away from where the interrupted block stopped: it goes
// back there at the fastest feed, and the run ends.
void return_to_interruption() {
  const std::int16_t feed = ctl.feed.current;
  ctl.feed.current = ctl.constants.fmax;
  set_move_to_counts(ctl.after_motion);
  move_straight();
  ctl.feed.current = feed;
}

// The move of the block just read.  Its end point is the programmed target,
// or with `offset` under cutter compensation the end of the offset path.
void block_motion(bool offset) {
  float x = ctl.targets.x, y = ctl.targets.y;
  if (offset) offset_block_end(x, y);
  set_move_to(x, y, ctl.targets.z);
  move_by_motion_code();
  ctl.after_motion = ctl.counters;
}

// Keys between blocks; false when the run is to end (Esc in step or auto).
bool between_blocks() {
  RunFlags& f = ctl.flags;
  if (f.drawing) {
    if (f.continuous) {
      if (cnc::read_key() == kEnterKey) f.continuous = 0;
    } else if (cnc::wait_read_key() == " ") {
      f.continuous = 1;
    }
    return true;
  }
  const std::string k = f.continuous ? cnc::read_key() : cnc::wait_read_key();
  return k != kEscKey;
}

// ------------------------------------------------------------ browse -----

// The program line at the file position, carriage returns left out; the
// file position is left behind its line feed.  False at the end of the file
// with nothing read.
bool read_program_line(std::string& text) {
  text.clear();
  bool any = false;
  for (;;) {
    const int b = plat::file_get_byte(kProgramFile, ctl.file_pos);
    if (plat::file_eof(kProgramFile)) return any;
    any = true;
    if (ctl.file_pos < INT32_MAX) ++ctl.file_pos;
    if (b == '\n') return true;
    if (b != '\r') text.push_back(static_cast<char>(b));
  }
}

// A typed N: the program is shown from its line N on, one line per Enter,
// until Esc; the next run starts with the last line shown.
void browse_program() {
  ctl.browse_request = 0;
  if (!ctl.flags.program_open) {
    ctl.stop_code = 1;
    show_message("Программа не введена !"_cp);
    return;
  }
  rewind_program();
  std::string text;
  std::int32_t line = 0, start = 1;
  do {
    start = ctl.file_pos;
    ++line;
    if (!read_program_line(text)) break;
  } while (line < ctl.block_number);
  ctl.file_pos = start;

  std::int32_t shown = start;
  for (;;) {
    cnc::scroll_text_rows(26, 29, 16, 46);
    shown = ctl.file_pos;
    read_program_line(text);
    if (text.size() > 44) text.resize(44);
    text_at(29, 16, text + std::string(44 - text.size(), ' '));
    text_at(29, 2, std::string("Кадр"_cp) + cad::number_text(line) + " ");
    if (line < INT32_MAX) ++line;
    std::string k;
    do k = cnc::wait_read_key();
    while (k != kEnterKey && k != kEscKey);
    if (k == kEscKey) break;
  }
  ctl.file_pos = shown;
  ctl.resume = 0;
}

}  // namespace

void set_move_to(float x, float y, float z) {
  // The distances run from the counters to the counts of the end point, so
  // that a point is always reached on the same counts, CLNG(mm x 250),
  // whichever way the tool comes.
  set_move_to_counts({counts_x(x), counts_y(y), counts_z(z)});
  MoveRequest& m = ctl.move;
  m.centre_i = ctl.targets.arc_i;
  m.centre_j = ctl.targets.arc_j;
  m.centre_k = ctl.targets.arc_k;
}

void move_by_motion_code() {
  switch (ctl.modal.motion) {
    case 1:
    case 28:
      move_straight();
      if (ctl.modal.offset == 40) targets_from_counters();
      break;
    case 2:
    case 3:
      move_arc(ctl.modal.motion);
      break;
    case 62:
    case 63:
      circular_pocket_cycle(ctl.modal.motion);
      break;
    case 64:
    case 65:
      circular_boss_cycle(ctl.modal.motion);
      break;
    case 74:
      drill_circle_cycle();
      break;
    case 81: case 82: case 83: case 84: case 85: case 86: case 87: case 88: case 89:
      drilling_cycle(ctl.modal.motion);
      break;
    default:
      break;
  }
}

void run_program(std::int16_t mode) {
  (void)mode;  // step, auto and drawing are chosen by the run flags
  RunFlags& f = ctl.flags;
  if (!f.program_open) {
    show_message("Программа не введена!"_cp);
    return;
  }
  bool finish_block = false;
  if (ctl.resume == 1) {
    if (!same_place(ctl.counters, ctl.after_motion)) {
      return_to_interruption();
      return;  // the operator starts the run again
    }
    ctl.resume = 0;
    finish_block = true;
  }
  for (;;) {
    if (finish_block) {
      // The interrupted block goes on towards its programmed end point.
      finish_block = false;
      block_motion(false);
    } else {
      const std::int32_t block_pos = ctl.file_pos;
      execute_block(0);
      if (ctl.stop_code != 0) {
        ctl.file_pos = block_pos;  // the block is read again by the next run
        ctl.resume = 1;
        ctl.after_motion = ctl.counters;  // the tool stands where it stopped
        return;
      }
      ctl.block_start = ctl.counters;
      if (ctl.has_motion) block_motion(true);
    }
    if (!f.running) {
      show_message("Kонец программы!"_cp);
      return;
    }
    if (ctl.stop_code != 0 && !f.drawing) {
      ctl.resume = 1;
      return;
    }
    if (!between_blocks()) return;
  }
}

void run_typed_commands() {
  BlockTargets& t = ctl.targets;
  const std::int16_t had_motion = ctl.has_motion;
  const std::int16_t motion = ctl.modal.motion;
  const float x = t.x, y = t.y, z = t.z;
  const float ref_x = t.ref_x, ref_y = t.ref_y, ref_z = t.ref_z;

  ctl.flags.command_started = 0;
  ctl.has_motion = 0;
  ctl.modal.motion = 1;
  ctl.flags.drawing = 0;
  text_at(4, 30, "G1");
  targets_from_counters();
  for (;;) {
    const std::string k = edit_command_line();
    if (k == kEscKey) break;
    if (k != kEnterKey) continue;
    ctl.flags.typed_pending = 1;
    execute_block(0);
    if (ctl.browse_request) {
      browse_program();
      break;
    }
    if (!ctl.has_motion) continue;
    set_move_to(t.x, t.y, t.z);
    if (ctl.modal.motion == 1 || ctl.modal.motion == 28)
      move_linear(kMoveNormal);
    else if (ctl.modal.motion == 2 || ctl.modal.motion == 3)
      move_arc(ctl.modal.motion);
    // Canned cycles are not run from the command line.
    if (ctl.stop_code != 0) break;
  }
  t.x = x;
  t.y = y;
  t.z = z;
  t.ref_x = ref_x;
  t.ref_y = ref_y;
  t.ref_z = ref_z;
  ctl.has_motion = had_motion;
  ctl.modal.motion = motion;
}

}  // namespace millcnc
