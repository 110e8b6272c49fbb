// The procedures of the virtual lathe.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "millcnc/cnc_screen.h"
#include "lathecnc/shared.h"
#include "lathecnc/state.h"

namespace lathecnc {

inline constexpr std::string_view kWorkProgram = "c:\\kalniro\\saprtok\\program.dat";
inline constexpr std::string_view kEditorExe = "c:\\kalniro\\saprtok\\lathecad.exe";
inline constexpr std::string_view kStoreListing = "c:\\sklad\\PROME.DOC";
inline constexpr std::string_view kStoreDir = "c:\\sklad\\";
inline constexpr std::string_view kHelpText = "c:\\stanok\\helptok.dat";
inline constexpr std::string_view kListingCommand =
    "DIR /O c:\\sklad\\*.*/B>c:\\sklad\\PROME.DOC";

// ------------------------------------------------------------ start-up ----

[[noreturn]] void run_controller();
void init_controller();
// One pass of the main loop.
void main_loop_pass();
// Enter on soft key `item` (0..7).
void press_soft_key(std::int16_t item);

// ------------------------------------------------------------ hooks -------
// Where spindle, turret and counter hardware would be driven; they do
// nothing here but the port helpers.

void hook_main_loop();
void clear_stop_code();
void hook_tool_change(std::int16_t& tool);
void hook_spindle_speed(std::int16_t& change);
void hook_spindle_speed_alt(std::int16_t& speed);
void read_position_counter(std::int16_t& channel);
void clear_port_bit(std::int16_t& port, std::int16_t& bit);
std::int16_t set_port_bit(std::int16_t& port, std::int16_t& bit);
std::int16_t test_port_bit(std::int16_t& port, std::int16_t& bit);
void wait_seconds(float& seconds);
void hook_unused_1(std::int16_t& a);
void hook_unused_3(std::int16_t& a, std::int16_t& b, std::int16_t& c);
// The speed hook of the selected drive: `change` to hook_spindle_speed
// (its magnitude), `speed` to the alternative.
void spindle_hook(std::int16_t change, std::int16_t speed);
// Stops or restarts the spindle as F12 does (invert the direction flag,
// the hook, S); false when there was nothing to do.
bool toggle_spindle();

// ------------------------------------------------------------ screens -----

void draw_status_frame();
std::int16_t poll_softkeys();
void draw_key_help();
void show_message(std::string_view text);
void show_deviation_line();
void draw_maker_mark();
// Text in colour 15.
using cnc::text_at;
// The read-outs of the modal state on rows 3 and 4.
void show_motion_code();
void show_absolute();
void show_spindle_speed();
void show_feed();
void show_override();

// What plot_tool_path draws.
inline constexpr std::int16_t kPlotReset = 0;
inline constexpr std::int16_t kPlotJog = 4;
inline constexpr std::int16_t kPlotTrace = 5;
inline constexpr std::int16_t kPlotRapid = 6;
inline constexpr std::int16_t kPlotToolChange = 8;
inline constexpr std::int16_t kPlotCursor = 14;
inline constexpr std::int16_t kPlotNextOrigin = 100;
inline constexpr std::int16_t kPlotClear = 101;
// The plot viewport on the screen.
inline constexpr int kPlotX1 = 10, kPlotY1 = 130, kPlotX2 = 510, kPlotY2 = 390;

std::int16_t plot_tool_path(std::int16_t mode);
// The plot pixel of a position (viewport pixels).
void plot_pixel(std::int32_t x_counts, std::int32_t z_counts, std::int16_t& px,
                std::int16_t& py);

// ------------------------------------------------------------ motion ------

void move_linear(std::int16_t mode);
void move_arc();
// The arc of `direction` (2 clockwise, 3 counter-clockwise).
void move_arc_in(std::int16_t direction);
void move_instant(std::int16_t mode);
void move_to_tool_change_place();
void check_stop_key(std::int16_t mode);
// A straight move of ctl.move: instant in drawing mode, else sliced; `mode`
// 5 with trace, 6 without.
void move_straight(std::int16_t mode);
// ctl.move := the straight move from the counters to the counts (x, z).
void set_move_to_counts(std::int32_t x, std::int32_t z);
// True for the cycle motion codes (33, 34, 71-73, 81-83).
bool is_cycle_code(std::int16_t motion);

// ------------------------------------------------------------ interpreter -

void execute_block();
void rewind_program();
bool open_program(std::string_view dos_path);
void close_program();
// One line of the program file at the file position (carriage returns
// dropped, at most `limit` characters); false at the end of the file with
// nothing read.  `line_feed` tells whether a line feed ended it.
bool read_program_line(std::string& text, std::size_t limit, bool& line_feed);

// ------------------------------------------------------------ run ---------

void run_program(std::int16_t mode);
void run_typed_commands();
std::string edit_command_line();
void pause_dialog();
// The move of a block by its motion code (run loop and typed blocks).
void dispatch_motion();

// Typed blocks are at most this long, clear of the clock at column 72.
inline constexpr int kCommandChars = 55;

// ------------------------------------------------------------ cycles ------

void turning_cycle();
void facing_cycle();
void threading_cycle();
void drilling_cycle();

// ------------------------------------------------------------ dialogs -----

void choose_program_file(std::int16_t x, std::int16_t y, std::int16_t w,
                         std::int16_t h, std::string_view name);
void pick_screen_row(std::string& result, std::int16_t step);
void edit_corrections(std::int16_t mode);
void jog_with_keys();
void handwheel_screen();
void mask_keyboard();
void unmask_keyboard();

}  // namespace lathecnc
