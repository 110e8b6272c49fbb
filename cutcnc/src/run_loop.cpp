// The run loop: the program block by block on the table (F3, Up/PgUp) or as
// a drawing (F4), with the kerf look-ahead, the resumption of an
// interrupted block and the block history; going back along the recorded
// blocks that were cut (F2, Down/PgDn); positioning at a block number (F7).
// Every move asks the cut guard first (cut_guard.cpp), so the cutting
// oxygen is never on while the table moves where the program does not cut:
// going back ends where the cut began, and a run that goes on inside a cut
// returns to where the table stopped with the torch off and pierces there.
#include <cmath>
#include <string>

#include "cad/base.h"
#include "cutcnc/controller.h"
#include "millcnc/cnc_screen.h"

namespace cutcnc {

namespace {

using Entry = std::array<float, kHistoryFields>;

// Blocks the kerf look-ahead passes over at most to find the next axis word.
constexpr int kLookAheadBlocks = 100;

Entry& entry(int k) { return ctl.history.entry[std::size_t(k)]; }

int ring_next(int k) { return k >= kHistorySize - 1 ? 0 : k + 1; }

// The file position of history entry k (1 when it holds none).
std::int32_t position_of(int k) {
  const std::int32_t p = ctl.history.position[std::size_t(k)];
  return p >= 1 ? p : 1;
}

bool at(const PositionCounters& p) { return ctl.counters.x == p.x && ctl.counters.y == p.y; }

float counters_mm(std::int32_t counts, float per_mm) { return float(counts) / per_mm; }

// The straight move from the counters to the point `p` (counts).
void straight_back_to(const PositionCounters& p) {
  const MachineConstants& k = ctl.constants;
  ctl.feed.current = ctl.feed.programmed;
  set_move(counters_mm(p.x - ctl.counters.x, k.counts_per_mm_x),
           counters_mm(p.y - ctl.counters.y, k.counts_per_mm_y));
  if (ctl.flags.drawing)
    move_instant();
  else
    move_linear(kPlotPath);
}

// Of entry k: the end it moves to, less the counters (mm).
void rest_of_entry(int k, float& dx, float& dy) {
  const MachineConstants& c = ctl.constants;
  const Entry& e = entry(k);
  dx = e[0] + (e[6] - float(ctl.counters.x)) / c.counts_per_mm_x;
  dy = e[1] + (e[7] - float(ctl.counters.y)) / c.counts_per_mm_y;
}

// The block's move by its motion code.
void motion_step(float dx, float dy) {
  RunFlags& f = ctl.flags;
  set_move(dx, dy);
  ctl.move.i = ctl.targets.i;
  ctl.move.j = ctl.targets.j;
  switch (ctl.modal.motion) {
    case 1: case 40: case 41: case 42:
      if (f.drawing) move_instant();
      else move_linear(kPlotPath);
      break;
    case 0: case 25:
      ctl.feed.current = ctl.constants.fmax;
      if (f.drawing) {
        move_instant();
        ctl.feed.current = ctl.feed.programmed;
      } else {
        move_linear(kPlotPath);
      }
      break;
    case 2: case 3:
      move_arc(ctl.modal.motion);
      break;
    default:
      break;
  }
  ctl.move = MoveRequest{};
  ctl.stop_point = ctl.counters;
}

// Whether entry k's move was cut: a feed move made while the cutting
// oxygen was on, as the history's cut flag records it.  A rapid, a move
// with the oxygen off and a block that did not move were not.
bool entry_cut(int k) {
  const Entry& e = entry(k);
  if (e[8] != 1.0f) return false;
  switch (static_cast<int>(e[2])) {
    case 1: case 2: case 3: case 40: case 41: case 42:
      return true;
    default:
      return false;
  }
}

bool at_start_of(int k, const PositionCounters& p) {
  return float(p.x) == entry(k)[6] && float(p.y) == entry(k)[7];
}

// The point of the cut where the table stopped: where going back was
// stopped, else where the last move of the run ended or was stopped.
const PositionCounters& cut_point() {
  return ctl.resume == 5 ? ctl.back_stop_point : ctl.stop_point;
}

// Back to `p` in a straight line with the cutting oxygen off, since the
// program cut nothing along that way.  False when a stop ended the move.
bool return_torch_off(const PositionCounters& p) {
  if (at(p)) return true;
  guard_move(GuardedMove::Return);
  straight_back_to(p);
  return ctl.stop_code == 0;
}

// The rest of entry k as the guard sees it: a cut when its move was cut.
// False when the pierce it needs was refused.
bool guard_entry(int k) {
  return guard_move(program_move(static_cast<std::int16_t>(entry(k)[2]), entry(k)[8] == 1.0f));
}

// The kerf look-ahead: the next block with an axis word, its end point
// and centre; false when there is none before the end of the program.
bool next_axis_block() {
  const std::int32_t p = ctl.file_pos;
  execute_block(2);
  bool found = ctl.targets.next_axis != 0;
  for (int n = 1; !found && n < kLookAheadBlocks && ctl.block.cell[0] != '\0'; ++n) {
    ctl.file_pos = ctl.look_end_pos;
    execute_block(3);
    found = ctl.targets.next_axis != 0;
  }
  ctl.file_pos = p;
  return found;
}

void record_block(std::int32_t file_pos, float dx, float dy, const PositionCounters& start,
                  const ProgramPoint& point) {
  BlockHistory& h = ctl.history;
  if (h.k >= kHistorySize - 1) {
    h.k = 0;
    ++h.wraps;
  } else {
    ++h.k;
  }
  if (h.fill < kHistorySize - 1) ++h.fill;
  text_at(29, 2, std::to_string(std::int32_t(300) * h.wraps + h.k) + "  ");
  Entry& e = entry(h.k);
  e[0] = dx;
  e[1] = dy;
  e[2] = ctl.modal.motion;
  e[3] = ctl.targets.i;
  e[4] = ctl.targets.j;
  e[5] = float(file_pos);
  h.position[std::size_t(h.k)] = file_pos;
  copy_program_point(point, h.point[std::size_t(h.k)]);
  e[6] = float(start.x);
  e[7] = float(start.y);
  e[8] = ctl.guard.in_cut;
  e[9] = ctl.targets.x;
  e[10] = ctl.targets.y;
}

// The start of the program, with the counters where they stand.
void restart_here() {
  targets_from_counters();
  ctl.targets.last_x = ctl.targets.start_x = ctl.targets.x;
  ctl.targets.last_y = ctl.targets.start_y = ctl.targets.y;
}

enum class Resumed { Go, Return };

// A block interrupted going back: back to where that stopped, then the rest
// of the entry.
Resumed resume_back(float& dx, float& dy) {
  const int k = ctl.history.k;
  if (!return_torch_off(ctl.back_stop_point)) {
    ctl.resume = 5;
    return Resumed::Return;
  }
  rest_of_entry(k, dx, dy);
  const Entry& e = entry(k);
  ctl.modal.motion = static_cast<std::int16_t>(e[2]);
  ctl.targets.i = e[3];
  ctl.targets.j = e[4];
  ctl.targets.last_x = ctl.targets.start_x = ctl.targets.x = e[9];
  ctl.targets.last_y = ctl.targets.start_y = ctl.targets.y = e[10];
  // The program goes on from the next entry's block with the repetitions,
  // calls and cut as they stood there.
  const int after = ring_next(k);
  if (ctl.back_has_next && ctl.history.position[std::size_t(after)] > 0) {
    ctl.file_pos = position_of(after);
    restore_program_point(ctl.history.point[std::size_t(after)]);
  }
  if (!guard_entry(k)) {
    ctl.resume = 5;
    return Resumed::Return;
  }
  return Resumed::Go;
}

// A move interrupted by a stop: back to the stop point, then the rest.
Resumed resume_move(float& dx, float& dy) {
  const int k = ctl.history.k;
  if (!return_torch_off(ctl.stop_point)) {
    ctl.resume = 1;
    return Resumed::Return;
  }
  if (ctl.modal.kerf == 41 || ctl.modal.kerf == 42) {
    rest_of_entry(k, dx, dy);
  } else {
    dx = ctl.targets.x - counter_mm_x();
    dy = ctl.targets.y - counter_mm_y();
  }
  ctl.resume = 0;
  if (!guard_entry(k)) {
    ctl.resume = 1;
    return Resumed::Return;
  }
  return Resumed::Go;
}

// After a stop in a move: what the block still has to do is kept.
void keep_interrupted_move(bool from_history) {
  if (from_history) {
    const MachineConstants& c = ctl.constants;
    const Entry& e = entry(ctl.history.k);
    ctl.targets.x = e[0] + e[6] / c.counts_per_mm_x;
    ctl.targets.y = e[1] + e[7] / c.counts_per_mm_y;
  }
  ctl.resume = 1;
}

// Between blocks: the drawing's step keys, or the pause of a cut.  False
// when the run ends here without the end message.
bool between_blocks() {
  RunFlags& f = ctl.flags;
  if (f.drawing) {
    if (!f.continuing) {
      const std::string k = wait_one_key();
      if (k == " ") f.continuing = 1;
      else if (k == std::string(1, cnc::kEsc)) return false;
    } else {
      const std::string k = cnc::read_key();
      if (k == std::string(1, cnc::kEnter)) f.continuing = 0;
    }
  } else {
    cad::busy_delay(100);
    show_deviation_line();
  }
  return true;
}

}  // namespace

bool cut_to_go_back() {
  // A drawing (F4) left between its blocks cut nothing, whatever its M71
  // marked in the history.
  if (ctl.flags.drawing) return false;
  if (ctl.history.fill <= 0) return false;
  const bool again = ctl.resume == 5;
  const int k = again ? ctl.back_index : ctl.history.k;
  if (!entry_cut(k)) return false;
  // Gone back along the whole of entry k already, to where the cut began.
  return !(again && at_start_of(k, ctl.back_stop_point) && (k <= 1 || !entry_cut(k - 1)));
}

bool return_to_cut() { return return_torch_off(cut_point()); }

bool fits_counters(float x, float y) {
  const MachineConstants& k = ctl.constants;
  return cnc::fits_counts(x, k.counts_per_mm_x) && cnc::fits_counts(y, k.counts_per_mm_y);
}

void zero_program_state() {
  ctl.modal.kerf = 40;
  ctl.targets.x = ctl.targets.y = 0;
  ctl.counters = {};
  ctl.feed.current = ctl.feed.programmed;
  ctl.targets.start_x = ctl.targets.start_y = 0;
  ctl.targets.last_x = ctl.targets.last_y = 0;
  ctl.modal.motion = 1;
  ctl.resume = 0;
  empty_history();
}

void empty_history() {
  ctl.history.k = 0;
  ctl.history.fill = 0;
}

void run_program(std::int16_t mode) {
  (void)mode;
  RunFlags& f = ctl.flags;
  if (!f.drawing && !f.origin_fixed) {
    show_message("Не фиксировано начало координат!"_cp);
    return;
  }
  if (!f.program_open) {
    show_message("Программа не введена!"_cp);
    return;
  }
  float dx = 0, dy = 0;
  bool resumed = false;
  bool from_history = false;
  switch (ctl.resume) {
    case 5:
      if (resume_back(dx, dy) == Resumed::Return) return;
      resumed = from_history = true;
      break;
    case 6:
      rewind_program();
      ctl.modal.motion = 1;
      ctl.resume = 0;
      empty_history();
      cut_ends();
      restart_here();
      text_at(4, 30, "G1 ");
      break;
    case 1:
      from_history = ctl.modal.kerf == 41 || ctl.modal.kerf == 42;
      if (resume_move(dx, dy) == Resumed::Return) return;
      resumed = true;
      break;
    default:
      // Stopped between blocks inside a cut (M1 or a dwell left with Esc,
      // F7 to a block of the cut): back to where the table stopped first.
      if (!f.drawing && ctl.guard.in_cut && !return_torch_off(ctl.stop_point)) return;
      break;
  }

  // The program's state as each block begins, for its history entry.
  ProgramPoint point;
  for (;;) {
    if (resumed) {
      resumed = false;
    } else {
      const std::int32_t pos = ctl.file_pos;
      take_program_point(point);
      if (ctl.resume == 5) ctl.resume = 0;
      execute_block(0);
      if (ctl.stop_code != 0) {
        ctl.resume = 0;
        break;
      }
      from_history = false;
      if (!ctl.block_values.axis) {
        if (!between_blocks()) return;
        continue;
      }
      float tx = ctl.targets.x, ty = ctl.targets.y;
      const float kerf = ctl.kerf_value / 2.0f + ctl.block_values.kerf_d;
      if ((ctl.modal.kerf == 41 || ctl.modal.kerf == 42) && kerf != 0 && next_axis_block()) {
        const BlockTargets& t = ctl.targets;
        offset_point(t.start_x, t.start_y, tx, ty, t.next_x, t.next_y, t.next_i, t.next_j,
                     ctl.modal.motion, t.next_motion);
      }
      // A point beyond the counters' range refuses the block.
      if (!fits_counters(tx, ty)) {
        show_message("Ошибка задания кадра!"_cp);
        ctl.stop_code = 1;
        ctl.resume = 0;
        ctl.file_pos = pos;
        break;
      }
      // A cut move that finds the oxygen closed pierces here first;
      // refused, the block is read again from the same state next time.
      if (!guard_move(program_move(ctl.modal.motion, ctl.guard.in_cut != 0))) {
        ctl.resume = 0;
        ctl.file_pos = pos;
        ctl.targets.last_x = ctl.targets.start_x;
        ctl.targets.last_y = ctl.targets.start_y;
        restore_program_point(point);
        break;
      }
      dx = tx - counter_mm_x();
      dy = ty - counter_mm_y();
      record_block(pos, dx, dy, ctl.counters, point);
    }
    motion_step(dx, dy);
    if (ctl.stop_code != 0 && !f.drawing) {
      keep_interrupted_move(from_history);
      break;
    }
    if (!between_blocks()) return;
  }
  if (!f.running) show_message("Kонец программы!"_cp);
}

void retrace_path(std::int16_t unused) {
  (void)unused;
  BlockHistory& h = ctl.history;
  int k = h.k;
  bool step_back_of_entry = false;  // the first move: back to entry k's start
  const auto move_back = [&](int index, bool whole_entry) {
    const Entry& e = entry(index);
    float dx, dy;
    if (whole_entry) {
      dx = -e[0];
      dy = -e[1];
    } else {
      const MachineConstants& c = ctl.constants;
      dx = (e[6] - float(ctl.counters.x)) / c.counts_per_mm_x;
      dy = (e[7] - float(ctl.counters.y)) / c.counts_per_mm_y;
    }
    set_move(dx, dy);
    ctl.move.i = e[3];
    ctl.move.j = e[4];
    const std::int16_t motion = static_cast<std::int16_t>(e[2]);
    if (motion == 2) move_arc(3);
    else if (motion == 3) move_arc(2);
    else move_linear(kPlotPath);
  };
  const auto stopped = [&](int index, bool next_of_run) {
    // Stopped by a key or a fault, the flame does not stay on the plate.
    if (ctl.stop_code != 0) close_oxygen(false);
    ctl.resume = 5;
    ctl.back_stop_point = ctl.counters;
    ctl.back_index = static_cast<std::int16_t>(index);
    ctl.back_has_next = next_of_run ? 1 : 0;
    h.k = static_cast<std::int16_t>(index);
    h.fill = static_cast<std::int16_t>(index);
  };

  if (ctl.resume == 5) {
    ctl.resume = 0;
    k = ctl.back_index;
    ctl.modal.motion = static_cast<std::int16_t>(entry(k)[2]);
    step_back_of_entry = true;
  }
  const bool had_next = ctl.back_has_next != 0 && step_back_of_entry;
  const int first = k;
  move_back(k, false);
  if (ctl.stop_code != 0) {
    stopped(k, had_next);
    return;
  }
  for (;;) {
    --k;
    // The newest move that was not cut ended where the cut began, and the
    // first recorded move began where the history does: going back ends
    // there, kept as a stop at the start of the cut's first move.  F3 takes
    // that move up again and the program goes on after it; after a jog the
    // table returns there with the torch off, and it pierces there when the
    // oxygen is off.
    if (k <= 0 || !entry_cut(k)) {
      stopped(k + 1, k + 1 != first || had_next);
      return;
    }
    text_at(29, 2, std::to_string(k) + "  ");
    read_block_line(0);
    ctl.file_pos = position_of(k);
    read_block_line(1);
    if (k > 1) {
      ctl.file_pos = position_of(k - 1);
      read_block_line(2);
    }
    ctl.file_pos = position_of(k);
    ctl.modal.motion = static_cast<std::int16_t>(entry(k)[2]);
    move_back(k, true);
    if (ctl.stop_code != 0) {
      stopped(k, true);
      return;
    }
  }
}

void position_at_block(std::int16_t n) {
  const PositionCounters saved = ctl.counters;
  const std::int16_t mode_before = ctl.modal.absolute;
  rewind_program();
  show_message("");
  zero_program_state();
  cut_ends();
  ctl.modal.absolute = 90;
  ctl.mode_words = 0;
  if (n > 0) {
    ctl.positioning = 1;
    for (int i = 0; i < n; ++i) {
      execute_block(0);
      ctl.move = MoveRequest{};
    }
    ctl.positioning = 0;
  } else {
    read_block_line(0);
    read_block_line(2);
    rewind_program();
  }
  // Without a G90 or G91 among the blocks run, the mode in force before
  // stays.
  if (ctl.mode_words == 0) ctl.modal.absolute = mode_before;
  const float dx = ctl.targets.x - counters_mm(saved.x, ctl.constants.counts_per_mm_x);
  const float dy = ctl.targets.y - counters_mm(saved.y, ctl.constants.counts_per_mm_y);
  ctl.counters = saved;
  ctl.stop_code = 0;
  guard_move(GuardedMove::Operator);
  set_move(dx, dy);
  ctl.feed.current = ctl.constants.fmax;
  move_linear(kPlotPath);
  ctl.feed.current = ctl.feed.programmed;
  // Inside a cut, F3 pierces where the table now stands.
  ctl.stop_point = ctl.counters;
  empty_history();
  text_at(4, 25, "G" + std::to_string(ctl.modal.absolute));
}

}  // namespace cutcnc
