// The state of the virtual lathe: one set of globals shared by its main
// module (main loop, interpreter, run loop, dialogs) and its motion and
// display module.  Everything starts at its power-on value and lives in
// memory only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "millcnc/cnc_screen.h"
#include "plat/platform.h"

namespace lathecnc {

// X holds the radius, Z the position along the axis of rotation: the tip of
// the current tool in part coordinates, 250 counts per millimetre.
struct PositionCounters {
  std::int32_t x = 0, z = 0;
  bool operator==(const PositionCounters&) const = default;
};

struct MachineConstants {
  float counts_x = 250.0f, counts_spindle = 250.0f, counts_z = 250.0f;
  std::int16_t tick_ms = 6;     // one motion slice
  std::int16_t fmax = 4000;     // mm/min
  std::int16_t smax = 1600;     // rpm
  float loop_calibration = 0.01f;  // seconds per 10^6 empty loop passes
};

struct FeedState {
  std::int16_t programmed = 100, current = 100;  // mm/min
  float override_factor = 0.0f;                  // -0.335 .. 1.0
  float per_rev = 0.0f;                          // G95 mm per revolution, 0 off
};

struct ModalState {
  std::int16_t motion = 1;     // 0 1 2 3 23 25 33 34 61..68 71..73 81..83 92
  std::int16_t absolute = 1;   // 1 G90, 0 G91
  std::int16_t per_minute = 1;  // 1 G94, 0 G95
  std::int16_t quarter_once = 0;  // a quarter arc: the next block starts in G1
  std::int16_t m4 = 0;         // spindle reverse
};

struct SpindleState {
  std::int16_t s = 0, remembered = 0;  // rpm
  float cutting_speed = 10.0f;         // mm/min for G96 (Q x 1000)
  std::int16_t css = 0;                // G96 on
  std::int16_t change_dir = 0;         // direction of the last speed change
  std::int16_t drive = 0;              // 0 hook_spindle_speed, else the alternative
};

inline constexpr int kTools = 8;

// Offsets of tools 1..8 (index 0 is tool 0: no tool yet, zero offsets).
struct ToolTable {
  std::array<float, kTools + 1> x{};  // radius, mm
  std::array<float, kTools + 1> z{};
  std::int16_t tool = 0;
};

struct ToolChangePlace {
  float x = 0, z = 0;  // relative to the tool's offsets; x a radius
};

struct RunFlags {
  std::int16_t program_open = 0;
  std::int16_t running = 0;
  std::int16_t drawing = 0;
  std::int16_t continuous = 0;  // 1 automatic, 0 one block per key
  std::int16_t machine_zero = 0;
  std::int16_t first_pass_done = 0;
  std::int16_t softkey_state = 0;
  std::int16_t softkey_item = 0;
  std::int16_t typed = 0;           // the block buffer holds a typed block
  std::int16_t command_started = 0;  // the command-line prompt is drawn
  std::int16_t browse = 0;          // a typed N asks to browse the program
  std::int16_t in_cycle = 0;        // a cycle runs: Esc opens the pause dialog
};

// Distances never negative, direction 1 towards minus; the arc centre I (X,
// radius) and K (Z) in absolute mm.
struct MoveRequest {
  float dx = 0, dz = 0;
  std::int16_t dir_x = 0, dir_z = 0;
  float ci = 0, ck = 0;
  std::int16_t has_axis = 0;  // the block moves
};

struct CycleParameters {
  float a = 0, v = 0, u = 0;
  std::int16_t w = 0;  // whole millimetres
  float w_real = 0;    // the W word as written (thread depth per pass)
  float p = 0, c = 0;  // |P| dwell s, |C| block wait ms
  float r_signed = 0, r = 0;
  std::int16_t b = 1;
  float x = 0, z = 0, i = 0, k = 0;  // the raw words of a cycle block
};

using RepeatStack = cnc::RepeatStack;  // H n ... M20
using CallStack = cnc::CallStack;      // L n ... %n ... M29

inline constexpr int kBlockCells = 81;  // cells 0..80
inline constexpr int kBlockChars = 53;  // most characters read into a block

struct BlockBuffer {
  std::array<char, kBlockCells> cell{};
  std::int16_t p = 0;
};

// What a run needs to finish a block that was interrupted.
struct BlockStart {
  PositionCounters counters;
  float dx = 0, dz = 0;
  std::int16_t dir_x = 0, dir_z = 0;
  std::int16_t change_dir = 0, motion = 1, has_axis = 0, feed = 100;
};

struct PlotState {
  std::int16_t origin = 3;  // 1..6
  float scale = 1.0f;       // pixels per mm, 1..10
  std::int16_t ox = 420, oy = 10;
  std::int16_t px = 420, py = 10;  // the current pixel (the tool dot)
  std::int16_t prev_x = 420, prev_y = 10;
};

struct ControllerState {
  PositionCounters counters;
  MachineConstants constants;
  FeedState feed;
  ModalState modal;
  SpindleState spindle;
  ToolTable tools;
  ToolChangePlace change_place;
  RunFlags flags;
  MoveRequest move;
  CycleParameters cycle;
  RepeatStack repeats;
  CallStack calls;
  BlockBuffer block;
  PlotState plot;

  std::int16_t stop_code = 0;  // 0 none, 1 stop, 2 key or M1, 5 cycle ended
  std::int16_t resume = 0;     // 1: the last run was interrupted
  PositionCounters stop_pos;   // where the last move ended or stopped
  BlockStart block_start;      // the last block dispatched
  std::int32_t block_number = 0;
  std::int32_t file_pos = 1;         // next byte of the program file (1-based)
  std::int32_t block_pos = 1;        // where the current block began
  std::int16_t command_cursor = 0;

  std::string key;  // the key of this main-loop pass (" " none)
  std::string program_path;
  std::int16_t spindle_port = 0x378;  // G96 clears its bit 5

  plat::Image arrow;
  plat::Image tool_dot;
  // Called after every straight move and chord (tests record the path).
  void (*move_observer)() = nullptr;
};

extern ControllerState ctl;

// File numbers: the program, and the listings and help text.
inline constexpr int kProgramFile = 2;
inline constexpr int kListingFile = 3;

void reset_state();

// The counters in mm (X as a radius) and mm as counts (CLNG, saturating).
float x_mm();
float z_mm();
std::int32_t counts(float mm);

}  // namespace lathecnc
