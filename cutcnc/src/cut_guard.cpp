// The cutting oxygen's one rule.  Every move of the table asks here first:
// the program's moves (a cut move inside M71 ... M74, a feed move outside,
// a rapid), the operator's (F7, a typed block, a jog) and the return to
// where the table stopped.  The oxygen the program opened is closed before
// any move that is not one of its cut moves; the oxygen the operator opened
// with F12 (or a typed M71) stays open for him, except that no rapid of a
// program runs with it; a cut move of a held-key run closes the program's;
// a cut move of an F3 run that finds the oxygen
// closed pierces where the table stands, which the run has made the point
// where it stopped.
#include <algorithm>

#include "cutcnc/controller.h"

namespace cutcnc {

bool pierce_oxygen(OxygenOwner owner) {
  torch_sequence(1);
  if (ctl.stop_code != 0) return false;
  ctl.guard.owner = owner;
  return true;
}

void close_oxygen(bool any_owner) {
  if (ctl.torch.oxygen != 1 || ctl.flags.drawing) return;
  if (!any_owner && ctl.guard.owner != kOxygenProgram) return;
  const std::int16_t stop = ctl.stop_code;
  torch_sequence(0);
  ctl.stop_code = stop;
}

GuardedMove program_move(std::int16_t motion, bool in_cut) {
  switch (motion) {
    case 0: case 25:
      return GuardedMove::Rapid;
    case 1: case 2: case 3: case 40: case 41: case 42:
      return in_cut ? GuardedMove::Cut : GuardedMove::Feed;
    default:
      return GuardedMove::None;
  }
}

bool guard_move(GuardedMove kind) {
  if (ctl.flags.drawing) return true;
  switch (kind) {
    case GuardedMove::Cut:
      // Only F3 cuts: a held-key run goes along the cut with the program's
      // oxygen closed (the pierce of going back may still be open).
      if (ctl.flags.run_mode != 1) {
        close_oxygen(false);
        return true;
      }
      if (ctl.torch.oxygen == 0) return pierce_oxygen(kOxygenProgram);
      return true;
    case GuardedMove::Rapid:
    case GuardedMove::Return:
      close_oxygen(true);
      return true;
    case GuardedMove::Feed:
    case GuardedMove::Operator:
      close_oxygen(false);
      return true;
    case GuardedMove::None:
      return true;
  }
  return true;
}

void cut_begins() {
  ctl.guard.in_cut = 1;
  ctl.stop_point = ctl.counters;
}

void cut_ends() { ctl.guard.in_cut = 0; }

void cut_state_at(std::int32_t pos) {
  std::int16_t in_cut = 0;
  const auto byte_at = [](std::int32_t p) {
    const int b = plat::file_get_byte(kProgramFile, p);
    return plat::file_eof(kProgramFile) ? -1 : b;
  };
  for (std::int32_t p = 1; p < pos;) {
    const int b = byte_at(p++);
    if (b < 0) break;
    if (b != 'M' && b != 'm') continue;
    int m = 0, digits = 0;
    for (int d; p < pos && (d = byte_at(p)) >= '0' && d <= '9'; ++p)
      if (++digits <= 4) m = m * 10 + (d - '0');
    if (digits > 0 && m == 71) in_cut = 1;
    if (digits > 0 && m == 74) in_cut = 0;
  }
  ctl.guard.in_cut = in_cut;
  ctl.stop_point = ctl.counters;
}

namespace {

// The levels in use (1..top) of a stack: a level above the top is always
// written before it is read, so a copy of the used ones is a whole copy.
template <class Stack, class Field2>
void copy_levels(const Stack& from, Stack& to, Field2 Stack::*second) {
  const std::size_t n = std::size_t(from.top) + 1;
  std::copy_n(from.position.begin(), n, to.position.begin());
  std::copy_n((from.*second).begin(), n, (to.*second).begin());
  to.top = from.top;
}

void copy_point(const RepeatStack& repeats, const cnc::CallStack& calls, std::int16_t in_cut,
                ProgramPoint& to) {
  copy_levels(repeats, to.repeats, &RepeatStack::count);
  copy_levels(calls, to.calls, &cnc::CallStack::label);
  to.in_cut = in_cut;
}

}  // namespace

void take_program_point(ProgramPoint& p) {
  copy_point(ctl.repeats, ctl.calls, ctl.guard.in_cut, p);
}

void copy_program_point(const ProgramPoint& from, ProgramPoint& to) {
  copy_point(from.repeats, from.calls, from.in_cut, to);
}

void restore_program_point(const ProgramPoint& p) {
  copy_levels(p.repeats, ctl.repeats, &RepeatStack::count);
  copy_levels(p.calls, ctl.calls, &cnc::CallStack::label);
  ctl.guard.in_cut = p.in_cut;
}

}  // namespace cutcnc
