// The state of the virtual milling machine: one set of globals that all of
// its procedures share (the main module, the interpreter, the motion and
// display module).  Everything starts at its power-on value and lives in
// memory only; nothing of it is written to disk.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "millcnc/cnc_screen.h"
#include "plat/platform.h"

namespace millcnc {

// Position per axis in counts (250 counts per millimetre).
struct PositionCounters {
  std::int32_t x = 0, y = 0, z = 0;
};

struct MachineConstants {
  float counts_per_mm_x = 250.0f, counts_per_mm_y = 250.0f,
        counts_per_mm_z = 250.0f;
  std::int16_t tick_ms = 6;       // length of one motion time slice
  std::int16_t fmax = 4000;       // fastest feed, mm/min
  std::int16_t coord_divisor = 1;  // programs are read in millimetres
  float loop_calibration = 0.02f;  // seconds per 10^6 empty loop passes
  float grid_step = 50.0f;         // plot scale: mm per 10 pixels
};

struct BlockTargets {
  float x = 0, y = 0, z = 0;              // end point of the current block, mm
  float start_x = 0, start_y = 0, start_z = 0;  // where the block began
  float next_x = 0, next_y = 0;           // look-ahead: next block's end
  float next_i = 0, next_j = 0;           // look-ahead: next block's centre
  float arc_i = 0, arc_j = 0, arc_k = 0;  // arc centre, absolute mm
  float ref_x = 0, ref_y = 0, ref_z = 0;  // offset reference point
};

struct FeedState {
  std::int16_t current = 100;     // feed of the block being run, mm/min
  std::int16_t programmed = 100;  // the last F word
  float override_factor = 0.0f;   // -0.335 .. 1.0, shown as 100/(1+f) %
};

struct ModalState {
  std::int16_t motion = 1;      // 1, 2, 3, 28, 62..65, 74, 81..89
  std::int16_t absolute = 90;   // 90 absolute, 91 incremental
  std::int16_t plane = 0;       // 0 G17, 1 G18, 2 G19
  std::int16_t offset = 0;      // 0, 40, 41, 42 (for one block)
  std::int16_t offset_side = 0;  // 0 left (G41), 1 right (G42)
  std::int16_t look_motion = 1;     // motion code of the block read ahead
  std::int16_t look_absolute = 90;  // 90/91 of the block read ahead
  std::int16_t spindle_dir = 0;     // shown as M3 + this
};

struct RunFlags {
  std::int16_t program_open = 0;
  std::int16_t running = 0;
  std::int16_t drawing = 0;
  std::int16_t continuous = 0;
  std::int16_t machine_zero = 0;
  std::int16_t command_started = 0;
  std::int16_t softkey_state = 0;  // 0 not drawn, 1 shown pressed, 2 idle
  std::int16_t softkey_item = 0;   // selected soft key 0..7
  std::int16_t typed_pending = 0;  // BlockBuffer holds a typed block
};

// The request a motion routine carries out: distances (never negative),
// direction per axis (1 towards negative), arc centre, feed, move time.
struct MoveRequest {
  float dx = 0, dy = 0, dz = 0;
  std::int16_t dir_x = 0, dir_y = 0, dir_z = 0;
  float centre_i = 0, centre_j = 0, centre_k = 0;
  std::int16_t feed = 100;
  float move_time = 0;
};

struct CycleParameters {
  float a = 0, v = 0, u = 0, q = 0, o = 0, b = 0, r = 0;
};

// State of the drilling cycles G81..G89, kept between blocks.
struct DrillingState {
  std::int16_t active = 0;
  std::int16_t bottom = 0;  // hole bottom Z, whole millimetres
};

inline constexpr int kRepeatLevels = cnc::kRepeatLevels;
inline constexpr int kCallLevels = cnc::kCallLevels;
using RepeatStack = cnc::RepeatStack;  // H n ... M20
using CallStack = cnc::CallStack;      // P n ... %n ... M29

inline constexpr int kBlockCells = 64;   // cells 0..63
inline constexpr int kBlockChars = 62;   // most characters read into a block

// The block being interpreted: cells 0..n-1 hold its characters, cell n the
// line feed that ends it (none when 62 characters filled the buffer).
struct BlockBuffer {
  std::array<char, kBlockCells> cell{};
  std::int16_t p = 0;  // parse position
};

struct ToolTables {
  std::int16_t tool = 0;                 // T 0..14
  std::array<float, 15> length{};        // ToolLengthTable T0..T14, mm
  std::array<float, 26> radius{};        // RadiusTable D0..D25, mm
  float xo = 0, yo = 0, zo = 0;          // PartZero
  std::int16_t selected_d = 0;           // the last D word, 0..20
  std::int16_t corrector = 0;            // corrector in force for the offset
};

// One view of the tool-path plot (XY, XZ or ZY), in plot-viewport pixels.
struct PlotView {
  std::int16_t origin_x = 0, origin_y = 0;
  std::int16_t cursor_x = 0, cursor_y = 0;  // where its tool dot stands
  std::int16_t last_x = 0, last_y = 0;      // end of the path drawn so far
};

struct ControllerState {
  PositionCounters counters;
  MachineConstants constants;
  BlockTargets targets;
  FeedState feed;
  ModalState modal;
  RunFlags flags;
  MoveRequest move;
  CycleParameters cycle;
  DrillingState drilling;
  RepeatStack repeats;
  CallStack calls;
  BlockBuffer block;
  ToolTables tools;

  std::int16_t stop_code = 0;  // 0 none, 1 stop, 2 key, 10 Esc in a cycle
  std::int16_t resume = 0;     // ResumeState: 1 = finish the last block
  std::int16_t has_motion = 0;      // the block has X, Y, Z or a cycle code
  std::int16_t next_has_xy = 0;     // the block read ahead has X or Y
  std::int16_t g92_pending = 0;
  std::int16_t spindle_speed = 0;   // the last S word (not shown)
  std::int32_t block_number = 0;    // the last N word
  std::int16_t browse_request = 0;  // a typed N asks to browse the program
  // Counters after the last motion and at the start of the block (the run
  // loop's resume point).
  PositionCounters after_motion;
  PositionCounters block_start;

  std::string key;           // the key of this main-loop pass (" " for none)
  std::string program_path;  // shown at row 29, column 16
  std::int32_t file_pos = 1;  // next byte of the program file (1-based)
  std::int16_t first_pass_done = 0;
  std::array<PlotView, 3> views{};    // the plot's XY, XZ and ZY views
  std::int16_t command_cursor = 0;    // typed characters on the command line

  plat::Image arrow;     // pointer of the soft-key bar and the row pickers
  plat::Image tool_dot;  // cursor of the plot views
  std::array<std::int16_t, 5> ports{};  // start-up output ports
};

extern ControllerState ctl;

// File number of the program file and of the listings.
inline constexpr int kProgramFile = 1;
inline constexpr int kListingFile = 2;

// Resets every value to its power-on state (used at start and by tests).
void reset_state();

// Millimetres of the counters, and counters of millimetres (saturating).
float counter_mm_x();
float counter_mm_y();
float counter_mm_z();
std::int32_t counts_x(float mm);
std::int32_t counts_y(float mm);
std::int32_t counts_z(float mm);
// Targets := counters / counts per mm.
void targets_from_counters();

}  // namespace millcnc
