// The procedures of the cutting-table controller.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "cutcnc/state.h"

namespace cutcnc {

inline constexpr std::string_view kParameterFile = "c:\\stanok\\parametr.dat";
inline constexpr std::string_view kHelpFile = "c:\\stanok\\helpgaz.dat";
inline constexpr std::string_view kEditorCommand = "c:\\stanok\\edit.com ";
inline constexpr std::string_view kStoreDir = "c:\\sklad\\";
inline constexpr std::string_view kStoreListing = "C:\\sklad\\PROME.DOC";
inline constexpr std::string_view kListingCommand =
    "DIR /o c:\\sklad\\*.*/B>C:\\sklad\\PROME.DOC";

// ------------------------------------------------------------ ports ------

// Port numbers and the timer base count from the settings (the environment
// or the per-user file), checked: "" when they are taken, else why not,
// naming the setting and where it came from, and nothing is taken.  A value
// that is no port number (or no timer base count of 1 to 8191), two of the
// table's ports on one address, or one on the keyboard's ports (60h, 21h)
// are refused.
std::string load_port_settings();
// 92h to both control ports, FFh to both valve outputs.
void write_port_setup();
// Reads `port`, ORs `mask` in (mode 1) or clears it (any other mode),
// writes the byte back and holds `hold` seconds.
void set_output_bits(std::int16_t port, std::int16_t mask, std::int16_t mode, float hold);
// True when `bit` of the status input reads 1 (the fault state).
bool status_bit(int bit);
// The two bytes of a timer count: low, then high.
void write_timer_count(std::int32_t count);
// Waits `seconds` on the clock (virtual headless).
void hold_seconds(double seconds);
// Both valve outputs to FFh (everything off); used by every way out.
void valves_all_off_now();
// Makes every way the program ends leave the valves off: an exit handler
// and std::terminate's (the ending signals, which plat::start takes, end
// through the exit handlers; a fault writes the fault port bytes).
void install_exit_safety();

// ------------------------------------------------------------ parameters -

// Reads c:\stanok\parametr.dat into ctl.constants.  Returns "" when the file
// was read and its values are usable, else the message that names the
// fault (nothing is changed then).
std::string read_machine_parameters();

// ------------------------------------------------------------ start-up ---

[[noreturn]] void run_controller();
void init_controller();
// The palette of the controller.
void set_controller_palette();
// One pass of the main loop.
void main_loop_pass();
// Presses soft key `item` (0..7); false when the pass of the main loop ends
// at once (a refused pierce of F2, the end of an F3 or F4 run).
bool press_soft_key(std::int16_t item);
// M99 and the other orderly ends: valves off, program ended.
[[noreturn]] void end_controller();
// The exit status of a start refused for its machine parameters or its
// port settings.
inline constexpr int kRefusedStart = 1;
// Without usable machine parameters or ports nothing can be moved or
// timed: `fault` on standard error and on the screen with "Нажмите
// клавишу", one key, and the program ends with kRefusedStart, the valves
// left off (with ports refused, no port is written at all).
[[noreturn]] void refuse_start(std::string_view fault);

// ------------------------------------------------------------ torch ------

// 1 pierces and starts the cut; any other value stops it.
void torch_sequence(std::int16_t mode);
void all_off_sequence();
void gas_on_sequence();
// The three status inputs at rows 7-9, column 66; flag := bit 40h.
void show_input_states(std::int16_t& flag);

// ------------------------------------------------------------ cut guard --

// The one rule for the cutting oxygen, which every move of the table and
// every resumption passes (cut_guard.cpp).  The program's oxygen is closed
// before any move that is not one of its cut moves; the operator's (F12)
// stays his, except that no rapid of a program runs with it open; a cut
// move of an F3 run with the oxygen closed pierces first.
enum class GuardedMove : std::int16_t {
  None,      // no motion
  Cut,       // a feed move of the program inside its cut
  Feed,      // a feed move of the program outside a cut
  Rapid,     // a rapid of the program
  Operator,  // F7's move, a typed block's, a jog
  Return,    // back to where the table stopped, always with the torch off
};
// Before a move of `kind`; false when the pierce a cut move needs was
// refused (the stop code is then 1).
bool guard_move(GuardedMove kind);
// A program move of motion code `motion`, inside a cut or not.
GuardedMove program_move(std::int16_t motion, bool in_cut);
// torch_sequence 1 for `owner`; false when refused.
bool pierce_oxygen(OxygenOwner owner);
// The stop sequence when the cutting oxygen is on and is the program's (or
// anyone's with `any_owner`); the stop code is kept.
void close_oxygen(bool any_owner);
// M71 and M74 of the program: the cut begins where the table stands, or
// ends.
void cut_begins();
void cut_ends();
// The program going on from file position `pos` picked by hand (a typed
// N): inside a cut when the last M71 or M74 word of the text before `pos`
// is M71, and a cut goes on where the table stands.
void cut_state_at(std::int32_t pos);
// The program's repetitions, calls and cut state, to keep and restore
// (only the stack levels in use are copied: this runs for every block).
void take_program_point(ProgramPoint& p);
void copy_program_point(const ProgramPoint& from, ProgramPoint& to);
void restore_program_point(const ProgramPoint& p);

// ------------------------------------------------------------ screens ----

void text_at(int row, int col, std::string_view text);
void draw_status_frame();
std::int16_t poll_softkeys();
void show_message(std::string_view text);
void draw_key_help();
void show_deviation_line();
void read_position_counter(std::int16_t channel, std::int32_t& value);
// "G" + the motion code and a blank at row 4 column 30.
void show_motion_code();
// The scale figures on row 8.
void show_scale();
// The feed at row 4 column 48.
void show_feed(std::int16_t feed);
// The feed correction: timer bytes and the percentage.
void apply_feed_correction();
// The time of day at row 30 column 64.
void show_clock();

// ------------------------------------------------------------ plot -------

enum PlotMode : std::int16_t {
  kPlotReset = 0,
  kPlotCursor = 4,
  kPlotPath = 5,
  kPlotPierce = 22,
  kPlotNextOrigin = 100,
  kPlotClear = 101,
  kPlotReadouts = 50,
};
void plot_tool_path(std::int16_t mode);
// The plot pixel of the counters (viewport coordinates).
void plot_pixel(std::int16_t& x, std::int16_t& y);

// ------------------------------------------------------------ interpreter

void read_block_line(std::int16_t mode);
void execute_block(std::int16_t mode);
// The number at ctl.block.p: up to ten integer digits, "." or "," and
// thousandths rounded half to even after every digit.  `ok` is false when
// the number has more than ten integer digits.
float read_number(bool& ok);
bool open_program(std::string_view dos_path);
void close_program();
void rewind_program();

// ------------------------------------------------------------ motion -----

void move_linear(std::int16_t plot_mode);
void move_arc(std::int16_t direction);
void move_instant();
void check_stop_key(std::int16_t plot_mode);
// ctl.move := the signed distance (dx, dy): magnitudes and directions.
void set_move(float dx, float dy);

// ------------------------------------------------------------ kerf -------

void offset_point(float start_x, float start_y, float& target_x, float& target_y,
                  float next_x, float next_y, float next_i, float next_j,
                  std::int16_t motion, std::int16_t next_motion);

// ------------------------------------------------------------ run --------

void run_program(std::int16_t mode);
// True when the counts of (x, y) mm fit the 32-bit counters.
bool fits_counters(float x, float y);
void retrace_path(std::int16_t unused);
// True when going back has a cut to follow: the newest move (or the one
// going back was stopped in) was cut, and the table has not yet gone back
// to where that cut began.
bool cut_to_go_back();
// The table back, in a straight line with the torch off, to the point of
// the cut where it stopped (after a jog); false when a stop ended the move.
bool return_to_cut();
void position_at_block(std::int16_t n);
void empty_history();
// The program's zero where the table stands: counters and targets 0, kerf
// off, G1, the history emptied.
void zero_program_state();

// ------------------------------------------------------------ dialogs ----

void choose_program_file(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                         std::string& path);
std::string pick_screen_row(std::int16_t step, std::int16_t last_offset);
void show_help_file();
void edit_corrections(std::int16_t unused);
std::string edit_command_line();
void run_typed_commands();
void jog_with_keys();
// A line typed at (row, col) after `prompt` (Enter ends it).
std::string prompted_line(int row, int col, std::string_view prompt);
// Waits for one key (the key's character, the scan code for an extended
// key); unmasks the keyboard for it when a held-key run had masked it.
std::string wait_one_key();

}  // namespace cutcnc
