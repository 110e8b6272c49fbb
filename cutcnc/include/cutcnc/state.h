// The state of the cutting-table controller: one set of globals that all of
// its procedures share (main loop, interpreter, run loop, motion, torch,
// screens and dialogs).  It starts at its power-on values; the machine
// parameters come from c:\stanok\parametr.dat at start.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "millcnc/cnc_screen.h"
#include "plat/platform.h"

namespace cutcnc {

// Position per axis in counts (counts per millimetre from parametr.dat).
struct PositionCounters {
  std::int32_t x = 0, y = 0;
};

struct MachineConstants {
  float counts_per_mm_x = 100.0f, counts_per_mm_y = 100.0f;
  std::int16_t fmax = 4000;          // fastest feed, mm/min (at most 4000)
  std::int16_t quantum_ms = 10;      // time quantum of a move
  std::int16_t coord_divisor = 1;    // CINT(10^decimals)
  std::int16_t ij_incremental = 0;   // I and J always incremental
  float loop_calibration = 0.02f;    // seconds per 10^6 empty loop passes
  float plot_scale = 10.0f;          // mm per pixel of the plot
  float item11 = 0;                  // kept from the file, not used
  std::int16_t item20 = 0;           // kept from the file, not used
};

// The table's electronics: port numbers and the timer base count, all
// settings (see ports.cpp).
struct CuttingTablePorts {
  std::int16_t control1 = 0x303, control2 = 0x307;
  std::int16_t out_a = 0x306, out_b = 0x308;
  std::int16_t status = 0x300;
  std::int16_t timer = 0x302;
  std::int16_t timer_base = 1000;
  std::int16_t configured = 0;  // the numbers have been read
};

struct TorchState {
  std::int16_t gas = 0;             // gas, air and preheat oxygen on
  std::int16_t oxygen = 0;          // cutting oxygen on
  std::int16_t preheat_s = 30;      // S, at most 500
  float lift_s = 0.5f;              // W
  std::int16_t stop_wait_s = 2;
};

struct FeedState {
  std::int16_t current = 1000;     // mm/min
  std::int16_t programmed = 1000;  // the last F word
  float correction = 0.0f;         // -0.335 .. 1.0, shown as 100/(1+f) %
};

struct ModalState {
  std::int16_t motion = 1;     // 0, 1, 2, 3, 25, 31, 40, 41, 42
  std::int16_t absolute = 91;  // 90 absolute, 91 incremental
  std::int16_t kerf = 40;      // 40, 41, 42
  std::int16_t kerf_side = 0;  // 0 left (G41), 1 right (G42)
};

struct BlockTargets {
  float start_x = 0, start_y = 0;  // the previous block's end point
  float x = 0, y = 0;              // target of the block
  float i = 0, j = 0;              // arc centre, absolute mm
  float last_x = 0, last_y = 0;    // last programmed end point
  // The block read ahead.
  std::int16_t next_motion = 1, next_absolute = 91, next_axis = 0;
  float next_x = 0, next_y = 0, next_i = 0, next_j = 0;
};

struct BlockValues {
  float kerf_d = 0;         // D / 2 of the program (KerfCorrection)
  float polar_a = 0, polar_b = 0, r = 0;
  std::int32_t n = 0;       // the last N word
  std::int16_t axis = 0;    // the block has an axis word
};

struct RunFlags {
  std::int16_t program_open = 0;
  std::int16_t running = 0;       // program-running flag
  std::int16_t drawing = 0;       // drawing mode (F4)
  std::int16_t continuing = 0;    // continue flag
  std::int16_t origin_fixed = 0;  // Ins has fixed the zero
  std::int16_t auto_repeat = 0;   // F9
  std::int16_t typed_request = 0; // the buffer holds a typed block
  std::int16_t typed_mode = 0;    // the block being parsed was typed
  std::int16_t command_started = 0;  // the typed-command flag
  std::int16_t browse = 0;        // a typed N asks to browse the program
  std::int16_t run_mode = 0;      // 0 idle, 1 F3, 2 key held, 3 F2 back
};

// Distances (never negative), directions (1 towards negative), centre, feed.
struct MoveRequest {
  float dx = 0, dy = 0;
  std::int16_t dir_x = 0, dir_y = 0;
  float i = 0, j = 0;
  std::int16_t feed = 1000;
};

inline constexpr int kStackLevels = 100;

// H n ... M20, nested as deep as the calls (P n ... %n ... M29 use the
// machines' call stack); levels are 1-based, top 0 is empty.
struct RepeatStack {
  std::array<std::int32_t, kStackLevels + 1> position{};
  std::array<std::int16_t, kStackLevels + 1> count{};
  std::int16_t top = 0;
};

inline constexpr int kBlockCells = 72;    // cells 0..71
inline constexpr int kBlockChars = 47;    // characters a program line stores
inline constexpr int kParseLimit = 52;    // the parse refuses a longer block

struct BlockBuffer {
  std::array<char, kBlockCells> cell{};
  std::int16_t p = 0;
};

// Who opened the cutting oxygen: the program (M71, the pierce of going
// back or of a resumption) or the operator (F12, a typed M71).
enum OxygenOwner : std::int16_t { kOxygenNone = 0, kOxygenProgram = 1, kOxygenOperator = 2 };

// What the cutting oxygen's rule knows besides the valve and the stop
// points: whether the program is inside a cut (after its M71, before its
// M74) and who opened the oxygen.
struct CutGuard {
  std::int16_t in_cut = 0;
  std::int16_t owner = kOxygenNone;
};

// The program's state at the start of a block, kept with each recorded
// move: a resumption from there restores it, so the repetitions, calls and
// the cut go on as they stood when the move ran.
struct ProgramPoint {
  RepeatStack repeats;
  cnc::CallStack calls;
  std::int16_t in_cut = 0;
};

inline constexpr int kHistorySize = 301;  // entries 0..300
inline constexpr int kHistoryFields = 11;

// The blocks moved so far, for going back: fields 0/1 distance, 2 motion,
// 3/4 centre, 5 file position, 6/7 counters at the start, 8 cut flag, 9/10
// programmed end point.
struct BlockHistory {
  std::array<std::array<float, kHistoryFields>, kHistorySize> entry{};
  // Field 5 exactly: a single holds file positions only up to 16 MB.
  std::array<std::int32_t, kHistorySize> position{};
  // The program's state as each entry's block was reached.
  std::array<ProgramPoint, kHistorySize> point{};
  std::int16_t k = 0;       // index of the newest entry (0 = empty)
  std::int16_t fill = 0;    // entries held (0..300)
  std::int16_t wraps = 0;   // times the ring went past 300
};

struct PlotState {
  std::int16_t origin_index = 0;
  std::int16_t origin_x = 10, origin_y = 240;
  std::int16_t cur_x = 10, cur_y = 240;
  std::int16_t prev_x = 10, prev_y = 240;
};

struct ControllerState {
  PositionCounters counters;
  MachineConstants constants;
  CuttingTablePorts ports;
  TorchState torch;
  CutGuard guard;
  FeedState feed;
  ModalState modal;
  BlockTargets targets;
  BlockValues block_values;
  RunFlags flags;
  MoveRequest move;
  RepeatStack repeats;
  cnc::CallStack calls;
  BlockBuffer block;
  BlockHistory history;
  PlotState plot;
  std::int16_t softkey_state = 0;  // 0 not drawn, 1 shown pressed, 2 idle
  std::int16_t softkey_item = 0;   // selected soft key 0..7

  std::int16_t stop_code = 0;  // 0 none, 1 stop, 2 key, 6 end of program
  std::int16_t resume = 0;     // ResumeState: 0, 1, 5, 6
  PositionCounters stop_point;         // after the last move of a run
  PositionCounters back_stop_point;    // where going back was stopped
  std::int16_t back_index = 0;         // history index going back stopped at
  std::int16_t back_has_next = 0;      // entry back_index + 1 is of this run
  std::int16_t taken_from_history = 0; // the move is the rest of an entry
  std::int16_t positioning = 0;        // F7 runs blocks without M2 and M99
  std::int16_t mode_words = 0;         // G90/G91 words met (F7 keeps their mode)
  std::int32_t look_end_pos = 1;       // after the line the look-ahead read
  float move_time = 0;                 // T of the last straight move, ms

  std::string key = " ";       // the key of this main-loop pass
  std::string program_path;    // the chosen program (F8 hands it on)
  std::int32_t file_pos = 1;   // next byte of the program (1-based)
  std::int32_t last_read_pos = 1;  // before the last block or look-ahead read
  float kerf_value = 0;        // the F6 kerf value, mm
  std::int16_t command_cursor = 0;
  std::int32_t deviation_toggle = 0;
  std::int16_t jog_feed = 1000;

  plat::Image arrow;     // soft-key and row-picker pointer
  plat::Image tool_dot;  // the plot's cursor
};

extern ControllerState ctl;

// File numbers: listings and help on 1, the program on 2.
inline constexpr int kListingFile = 1;
inline constexpr int kProgramFile = 2;

// Resets every value to its power-on state (start and tests).
void reset_state();

float counter_mm_x();
float counter_mm_y();
// Target := counters in mm.
void targets_from_counters();

}  // namespace cutcnc
