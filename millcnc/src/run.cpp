// The run loop of the three run modes: a block is read and interpreted, its
// move handed to the motion module, and the keys between blocks decide how
// the run goes on.
#include "millcnc/cnc_screen.h"
#include "millcnc/controller.h"

namespace millcnc {

namespace {

// Keys between blocks; false when the run is to end (Esc in step or auto).
bool between_blocks() {
  RunFlags& f = ctl.flags;
  if (f.drawing) {
    if (f.continuous) {
      if (cnc::read_key() == std::string(1, cnc::kEnter)) f.continuous = 0;
    } else if (cnc::wait_read_key() == " ") {
      f.continuous = 1;
    }
    return true;
  }
  const std::string k = f.continuous ? cnc::read_key() : cnc::wait_read_key();
  return k != std::string(1, cnc::kEsc);
}

}  // namespace

void run_program(std::int16_t mode) {
  (void)mode;  // step, auto and drawing are chosen by the run flags
  RunFlags& f = ctl.flags;
  if (!f.program_open) {
    show_message("Программа не введена!"_cp);
    return;
  }
  if (ctl.resume == 1) {
    // The interrupted block is finished first.
    ctl.resume = 0;
    motion_request();
    ctl.after_motion = ctl.counters;
  }
  for (;;) {
    const std::int32_t block_pos = ctl.file_pos;
    execute_block(0);
    if (ctl.stop_code != 0) {
      ctl.file_pos = block_pos;  // the block is read again by the next run
      ctl.resume = 1;
      return;
    }
    ctl.block_start = ctl.counters;
    if (ctl.has_motion) {
      motion_request();
      ctl.after_motion = ctl.counters;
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

}  // namespace millcnc
