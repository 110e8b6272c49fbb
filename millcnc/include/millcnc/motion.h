// The motion and display module of the virtual milling machine: the moves
// that step the position counters, the stop test of every slice, the
// three-view tool-path plot, and the run loop with its command line.
#pragma once
#include <cstdint>
#include <string>

#include "millcnc/state.h"

namespace millcnc {

// ------------------------------------------------------------ motion ------

// Modes of a straight move, passed on to the plot and the stop test.
inline constexpr std::int16_t kMoveJog = 4;     // cursors only; key release ends it
inline constexpr std::int16_t kMoveNormal = 5;  // drawn as path; Esc ends it
inline constexpr std::int16_t kMoveQuiet = 50;  // read-outs only; no key tested

// Moves the counters by ctl.move (distances, directions) at the feed in
// force, in time slices of the tick; every slice is plotted and tested for
// a stop key.  A stop leaves the counters where the last slice put them.
void move_linear(std::int16_t mode);
// Moves along the circle about the centre in ctl.move to the end point of
// ctl.move, in chords of 0.01 mm sagitta, in the plane in force (2 clockwise,
// 3 counter-clockwise), the third axis following in proportion; finishes
// with a straight move to the exact end point.
void move_arc(std::int16_t direction);
// Adds the whole of ctl.move to the counters at once and draws it.
void move_instant();
// The straight move of ctl.move: instant in drawing mode, else in slices
// (mode 5).
void move_straight();
// A straight XY move of `length` mm at `angle_deg` degrees.
void move_polar(float length, float angle_deg);
// Sets ctl.stop_code from the keys: mode 4 the release codes of the jog keys
// at port 60h (2), mode 5 Esc (10 inside a canned cycle, else 2).
void check_stop_key(std::int16_t mode);

// ctl.move := the move from the counters to (x, y, z) mm: distances as
// magnitudes, directions from the signs, the arc centre from the targets.
void set_move_to(float x, float y, float z);
// The move of a block by its motion code (straight, arc, canned cycle).
void move_by_motion_code();
// True while the motion code is one of the canned cycles.
bool in_canned_cycle(std::int16_t motion);

// ------------------------------------------------------------ plot --------

// What plot_tool_path draws.
enum PlotMode : std::int16_t {
  kPlotFirst = 0,     // clear the views, grid, default origins, cursors there
  kPlotCursors = 4,   // cursors to the current position, nothing drawn
  kPlotPath = 5,      // path from the last points to the current position
  kPlotReadouts = 50, // only the X, Y, Z read-outs (so does any other mode)
  kPlotDrill = 88,    // a drill mark at the current position
  kPlotClear = 100,   // clear and redraw the views, keeping the origins
};

// The plot viewport on the screen.
inline constexpr int kPlotX1 = 10, kPlotY1 = 120, kPlotX2 = 520, kPlotY2 = 390;
// Views in ctl.views.
inline constexpr int kViewXY = 0, kViewXZ = 1, kViewZY = 2;
// Path colours: feed moves and rapid moves (feed = Fmax).
inline constexpr int kFeedColour = 6, kRapidColour = 9;

void plot_tool_path(std::int16_t mode);
// The same without the read-outs, for moves whose read-outs a later move of
// the same step prints before anything reads the screen.
void plot_views(std::int16_t mode);
// The 10-pixel grid under the views, in the current viewport.
void draw_plot_grid();
// The cursor position of `view` for the counters now (viewport pixels).
void view_point(int view, std::int16_t& x, std::int16_t& y);

// ------------------------------------------------------------ run loop ----

// F1: blocks typed on the command line are executed one by one until Esc;
// a typed N browses the program to choose where the next run starts.
void run_typed_commands();
// One non-waiting call of the command-line editor on row 30: returns the
// key of this call ("" none, Esc, Enter, a character, the scan-code
// character of an extended key); on Enter the typed block is in ctl.block.
std::string edit_command_line();

// Typed blocks are at most this long, so that they stay clear of the clock
// at row 30, column 64.
inline constexpr int kCommandChars = 48;
inline constexpr int kCommandCol = 16;

}  // namespace millcnc
