// The procedures of the virtual milling machine.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "millcnc/cnc_screen.h"
#include "millcnc/state.h"

namespace millcnc {

// ------------------------------------------------------------ start-up ----

// Program entry: screen, output ports, init_controller, header, main loop.
[[noreturn]] void run_controller();
// Palette, delay calibration, constants and defaults, clear screen, sprites,
// status header.
void init_controller();
// The five start-up writes to the output ports (numbers from the settings
// CNC_MILLCNC_PORT1 .. CNC_MILLCNC_PORT5).
void write_startup_ports();
// One pass of the main loop: soft keys, hot keys, clock, and on the first
// pass the opening of the editor's program work file.
void main_loop_pass();
// Presses soft key `item` (0..7) as Enter on the selected key does.
void press_soft_key(std::int16_t item);

inline constexpr std::string_view kWorkProgram = "c:\\kalniro\\saprfrez\\program.dat";
inline constexpr std::string_view kEditorExe = "c:\\kalniro\\saprfrez\\millcad.exe";
inline constexpr std::string_view kStoreListing = "c:\\sklad\\PROME.DOC";
inline constexpr std::string_view kHelpText = "c:\\kalniro\\saprfrez\\helpfrz.dat";
inline constexpr std::string_view kStoreDir = "c:\\sklad\\";
inline constexpr std::string_view kListingCommand =
    "DIR /O c:\\sklad\\*.*/B>c:\\sklad\\PROME.DOC";

// ------------------------------------------------------------ screens -----

void draw_status_frame();
// One non-waiting pass of the soft-key bar; leaves the key in ctl.key and
// returns the selected item.
std::int16_t poll_softkeys();
void draw_key_help();
// Text at (row, column) in the text colour 15.
using cnc::text_at;
void show_info(std::string_view text);     // row 5, colour 9
void show_message(std::string_view text);  // row 6, colour 14
// The G90/G91 and motion-code read-outs on row 4.
void show_mode_readouts();
// The override percentage on row 4 from column 42.
void show_override();

// ------------------------------------------------------------ interpreter -

// Mode 0 reads, shows and interprets the next block (or the typed block when
// ctl.flags.typed_pending is set); any other mode reads the following block
// for the look-ahead and leaves the file position where it was.
void execute_block(std::int16_t mode);
// The number at ctl.block.p (digits, then "." or "," and the fraction: three
// decimals, the fourth rounding the third); p is left behind it.
float read_number();
// Rewinds the program file to its first byte.
void rewind_program();
// Opens `dos_path` as the program file (byte-addressed, created when
// missing) and empties the repeat and call stacks; false when it cannot be
// opened (then no program is open).
bool open_program(std::string_view dos_path);
void close_program();

// ------------------------------------------------------------ store -------

// Lists `list_path` in the window (x, y, w, h) and opens the picked name in
// the program store as the program file.
void choose_program_file(std::int16_t x, std::int16_t y, std::int16_t w,
                         std::int16_t h, std::string_view list_path);
// Row picker over text rows 5 .. 5 + last: returns the row's text (at most
// 12 characters, trailing blanks removed) or Esc; index in and out.
std::string pick_screen_row(std::int16_t& index, std::int16_t last);
// True when `name` is a bare file name (no drive, separator or "..").
bool is_bare_file_name(std::string_view name);

// ------------------------------------------------------------ run ---------

// Runs the program from the current file position: 1 step, 2 auto,
// 3 drawing (the continuous and drawing flags are set by the caller).
void run_program(std::int16_t mode);

// ------------------------------------------------------------ hand-offs ---
// Points where the interpreter hands a block's words over to the machining
// module.

// The centre of an R arc from (start_a, start_b) to (end_a, end_b) in the
// plane's two axes, written into (centre_a, centre_b).
void arc_center_request(float& centre_a, float& centre_b, float start_a,
                        float start_b, float end_a, float end_b, float r,
                        std::int16_t motion);
// G80: the drilling cycle is switched off.
void end_drilling_cycle();

}  // namespace millcnc
