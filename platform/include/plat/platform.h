// The platform layer: the PC that the programs of the suite were written for,
// rebuilt as a small set of plain procedures.  Every program talks to the
// screen, keyboard, mouse, clock, files, ports and other programs only
// through this header.
//
// Conventions used throughout:
//  * texts are code page 866 bytes (see cp866.h);
//  * text rows and columns are 1-based (row 1..30, column 1..80);
//  * pixel coordinates are 0-based, x to the right, y downwards, and while a
//    viewport is set they are relative to its top-left corner;
//  * colours are palette attributes 0..15.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "plat/cp866.h"

namespace plat {

// ---------------------------------------------------------------- program --

// Starts the platform for the program `name` ("millcad", "millcnc", ...):
// chooses the back end (CNC_BACKEND=sdl|headless, CNC_SESSION=<dir> forces
// headless scripted mode), maps the DOS root (CNC_DOS_ROOT), lays out the
// standard directory tree under it where missing, and resumes a scripted
// session across a program start in place.  A root that cannot be made
// ends the program with status 1, its reason on standard error.  Call
// first in main().
void start(int argc, char** argv, std::string_view name);

// Ends the program (closes files, writes the session state, exits 0).
[[noreturn]] void end_program();

// The exit status of an end that the program does not make itself: a
// headless run without a script, or a scripted session, that runs out of
// input (or meets the script's "end") while the program waits for a key.
// 0 until set; a program that waits only to show why it refuses its start
// sets its refusal's status first, so that the refusal is never told as
// a success.
void set_status_of_end_while_waiting(int status);

// The name given to start().
const std::string& program_name();

// ---------------------------------------------------------------- display --

inline constexpr int kScreenW = 640, kScreenH = 480;
inline constexpr int kCols = 80, kRows = 30;

// Graphics mode 640x480x16 with the 80x30 text grid: clears pixels and grid,
// loads the standard 16-colour palette, resets the viewport, cursor to (1,1),
// foreground colour 15.
void screen_mode();

// Palette attribute := (r, g, b), 6 bits each (0..63).
void set_palette(int attr, int r, int g, int b);
void get_palette(int attr, int& r, int& g, int& b);

// Text.  print() writes at the cursor in the current foreground colour on
// background 0 and moves the cursor; '\n' (code 10) goes to column 1 of the
// next row, every other byte prints as its glyph; past column 80 it wraps;
// nothing is printed past row 30 column 80 and the screen never scrolls.
void set_color(int fg);
int color();
void locate(int row, int col);
// The text cursor; cursor_row() is kRows + 1 once the last cell of the grid
// has been printed (further text is dropped).  locate() clamps to the grid.
int cursor_row();
int cursor_col();
void print(std::string_view text);
void print_at(int row, int col, std::string_view text);  // locate + print
// The character code the grid holds at (row, col) (32 for a blank cell,
// 0 outside the grid).
int screen_char(int row, int col);
// The 80 codes of one row as a string.
std::string screen_row(int row);

// Pixels and shapes (coordinates relative to the viewport, clipped to it).
void pset(int x, int y, int c);
int point(int x, int y);  // -1 outside the viewport or the screen
// Line, end points inclusive; `style` is the 16-bit line-style mask (bit 15
// first), 0xFFFF solid.
void line(int x1, int y1, int x2, int y2, int c, std::uint16_t style = 0xFFFF);
void box(int x1, int y1, int x2, int y2, int c, std::uint16_t style = 0xFFFF);
void fill_box(int x1, int y1, int x2, int y2, int c);
void circle(int x, int y, int r, int c);
// Arc from angle `start` to `end` (radians, counter-clockwise on screen,
// wrapping through 0 when end < start).
void arc(int x, int y, int r, int c, double start, double end);
// 4-connected flood fill from (x, y) with colour `fill` up to pixels of colour
// `border`; stops at the viewport edge.
void paint(int x, int y, int fill, int border);
// Stroke commands: C n (colour), U D L R E F G H [n] (relative moves, default
// 1), M x,y (absolute) or M +dx,-dy (relative), B prefix (move without
// drawing), N prefix (return to the start afterwards).  Blanks and ';' are
// ignored, letters either case.  Starts at the graphics cursor (the last
// point referenced by pset, line, box, circle, arc, paint or a stroke).  The
// colour is the foreground colour until a C command sets one; it stays set
// for later strokes until set_color() or screen_mode().
void draw(std::string_view commands);
void set_graphics_cursor(int x, int y);

// Clipping viewport (screen coordinates of its corners, inclusive); pixel
// coordinates are relative to (x1, y1) while it is set.  Text is not clipped.
void set_viewport(int x1, int y1, int x2, int y2);
void reset_viewport();
void clear_viewport(int c = 0);  // fills the viewport; blanks covered cells
void clear_screen();             // whole screen to 0, grid blank, cursor (1,1)

// A captured screen rectangle.  It carries the codes of the text cells it
// covers wholly, so that putting it back restores what the grid reads.
struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> pixels;  // w*h attributes
  int cell_row = 0, cell_col = 0;    // first wholly covered cell (1-based), 0 none
  int cell_rows = 0, cell_cols = 0;
  int cell_x = 0, cell_y = 0;        // pixel offset of that cell in the image
  std::vector<std::uint8_t> cells;   // codes of the covered cells
};
// Capture (x1,y1)-(x2,y2) inclusive.  Fails (false, nothing changed) unless
// the rectangle lies wholly inside the viewport.
bool get_image(int x1, int y1, int x2, int y2, Image& img);
// Exclusive-or put with the top-left corner at (x, y).  Fails (false, nothing
// drawn) unless the image lies wholly inside the viewport.  Wholly covered
// cells take the captured codes when the put leaves them showing what was
// captured; a cell whose pixels the put leaves as they were keeps its code, a
// cell put back to the pixels it had when its code was last given (a sprite
// put a second time) gets that code again, and any other cell is blanked.
bool put_image_xor(int x, int y, const Image& img);

// Whole-screen state for tests and snapshots.
const std::uint8_t* framebuffer();  // 640*480 attributes, row-major

// ---------------------------------------------------------------- keyboard --

// One key without waiting: "" when none, one byte for an ordinary key, or
// "\0" + scan code for an extended key (72 Up, 80 Down, 75 Left, 77 Right,
// 71 Home, 79 End, 73 PgUp, 81 PgDn, 82 Ins, 83 Del, 59..68 F1..F10,
// 133/134 F11/F12).
std::string inkey();
// Waits for one key (same form as inkey()).
std::string wait_key();
// Line input at the cursor with echo; Enter ends it (not included),
// Backspace erases.
std::string line_input();
// True when a key is waiting in the buffer (15 keys at most).
bool key_waiting();
// Waits `ms` milliseconds or until a key is waiting, whichever comes first
// (the key stays in the buffer); true when a key ended the wait.
bool sleep_or_key(int ms);
// Line input at (row, col): `prompt` is printed there and the answer read
// behind it with line_input().
std::string line_input_at(int row, int col, std::string_view prompt);
// A number typed at (row, col) behind `prompt`: an empty answer is 0; an
// answer that is not a number (an optional sign, digits with at most one
// point, blanks around) is blanked and asked for again.
double number_input_at(int row, int col, std::string_view prompt);

// ---------------------------------------------------------------- mouse ---

// The mouse driver call (interrupt 33h): function in ax.
//  1 show pointer, 2 hide pointer (a hide counter as the driver keeps it),
//  3 -> bx buttons (bit 0 left, bit 1 right), cx x, dx y,
//  5 (bx = button 0 left / 1 right) -> ax buttons now, bx presses of that
//    button since the last call 5 for it, cx/dx position of its last press.
void mouse_driver(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx,
                  std::int16_t& dx);

// ---------------------------------------------------------------- time ----

// Seconds since midnight, in hundredths.
double timer();
// Time of day "hh:mm:ss".
std::string time_of_day();
// The empty counting loop that the delay calibration times: counts a 32-bit
// counter from `first` to `last` inclusive and does nothing else.
void empty_loop(std::int32_t first, std::int32_t last);
// Real or virtual wait, for the back end's own pacing (not a busy loop).
void sleep_ms(int ms);

// ---------------------------------------------------------------- files ---

// DOS paths ("c:\kalniro\saprfrez\program.dat") are mapped under the root
// directory; lookup ignores case; names must be 8.3 DOS names; no path can
// leave the root: a symbolic link is followed only while it stays inside
// (one leading out is refused with 75).  The file number (1..15) is the
// program's own handle, as in "open ... as #2".
//
// Writes are safe against failures: a file opened for Output (and
// file_write_all) is written to a temporary file that replaces the old one
// only at a close after which everything was written and flushed, so a
// failed or interrupted save leaves the old file whole; an append that fails
// is cut back to the length it had before the failed write.  A write error
// sticks: file_write and file_close return false from then on.
enum class OpenMode { Input, Output, Append, Binary };
// 0 on success; otherwise a DOS-like error number (53 file not found,
// 64 bad file name, 76 path not found, 55 file already open, 52 bad file
// number, 75 access error).  A missing file opened for Binary is created
// empty.
int file_open(std::string_view dos_path, OpenMode mode, int fileno);
// Closes the file; false when writing it failed (or it was not open): an
// Output file then keeps its old contents.
bool file_close(int fileno);
void file_close_all();
bool file_is_open(int fileno);
// Sequential writing (Output/Append): raw bytes (buffered); false once a
// write to the file has failed.
bool file_write(int fileno, std::string_view bytes);
// Sequential reading (Input): next byte, or -1 at the end.
int file_get_char(int fileno);
int file_peek_char(int fileno);
// Reads to the next LF (CR before it dropped); false at end of file.
bool file_read_line(int fileno, std::string& line);
// End-of-file test: Input: no byte left.  Binary: the last read went past the end.
bool file_eof(int fileno);
// Binary: byte at 1-based position `pos`; past the end gives 0 and sets eof.
int file_get_byte(int fileno, std::int32_t pos);
// Binary: up to `count` bytes from 1-based position `pos` on, fewer only at
// the end of the file (none past it, which sets eof as file_get_byte does).
// The view stays valid until the next call on this file.  Files open for
// reading are read through a window of the file, not held whole.
std::string_view file_bytes_at(int fileno, std::int32_t pos, std::int32_t count);
std::int32_t file_length(int fileno);
bool file_exists(std::string_view dos_path);
bool file_delete(std::string_view dos_path);
// Whole-file helpers (false when the file cannot be read or written).
bool file_read_all(std::string_view dos_path, std::string& bytes);
bool file_write_all(std::string_view dos_path, std::string_view bytes);
// The host path a DOS path maps to ("" when it is refused).
std::string host_path(std::string_view dos_path);
// The DOS root on the host.
const std::string& dos_root();

// ---------------------------------------------------------------- programs -

// Starts the program that the DOS path names in this one's place (closes the
// files, saves a scripted session's state, execv).  Returns only when the
// start could not be made (the platform logs it).
void run_in_place(std::string_view dos_path);

// The command interpreter, carried out natively (never a shell):
//  "DIR /O <dir>\*.*/B><file>"  bare directory listing;
//  "set dircmd=..."             accepted, no lasting effect;
//  "<path>\edit.com [<file>]"   the outside editor (a setting), waited for.
// Returns 0 when carried out, non-zero when refused or failed.  After the
// outside editor the screen counts as lost: screen_lost() is true once.
int shell(std::string_view command_line);
bool screen_lost();

// ---------------------------------------------------------------- ports ---

// An I/O port bus in memory: inp returns the last byte written to the port,
// or a value a setting or the script gives it; port 60h gives the last
// keyboard scan byte, port 21h the interrupt mask (bit 1 holds key presses
// out of the buffer).  Every access is logged.
int inp(int port);
void outp(int port, int value);

// ---------------------------------------------------------------- numbers -

// CINT / CLNG: round half to even into 16 / 32 bits (saturating).  These
// and INT, FIX and integer division are inline: the plot rounds every point.
namespace detail {
template <typename T>
inline T round_saturating(double x) {
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (!(x > lo)) return x != x ? T{0} : std::numeric_limits<T>::min();  // NaN gives 0
  if (x >= hi) return std::numeric_limits<T>::max();
  // Adding and taking away 2^52 rounds to the nearest integer, halves to
  // even (the default rounding; |x| is below 2^31 here).
  constexpr double kShift = 4503599627370496.0;
  const double r = x >= 0 ? (x + kShift) - kShift : (x - kShift) + kShift;
  if (r <= lo) return std::numeric_limits<T>::min();
  if (r >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}
}  // namespace detail
inline std::int16_t cint(double x) { return detail::round_saturating<std::int16_t>(x); }
inline std::int32_t clng(double x) { return detail::round_saturating<std::int32_t>(x); }
// INT: the greatest integer not above x.  FIX: the fraction dropped.
inline double qint(double x) { return std::floor(x); }
inline double fix(double x) { return std::trunc(x); }
// a \ b: integer quotient, fraction dropped (b == 0 gives 0).
inline std::int32_t idiv(std::int32_t a, std::int32_t b) {
  if (b == 0) return 0;
  if (a == std::numeric_limits<std::int32_t>::min() && b == -1)
    return std::numeric_limits<std::int32_t>::max();
  return a / b;
}
// VAL: the leading number of a text (blanks skipped, "&H" hex, D or E
// exponent); 0 when none.
double val(std::string_view text);
// Picture formatting as "#####.###": right-aligned in the picture's width,
// rounded half away from zero to its decimals, '-' before the digits; a
// value too wide is prefixed with '%'.
std::string format_picture(std::string_view picture, double value);
// Upper-case of ASCII letters only.
std::string ucase(std::string_view text);
std::string ltrim(std::string_view text);
std::string rtrim(std::string_view text);

// ---------------------------------------------------------------- settings -

// A setting from the environment or the settings file (<root>/cnc.ini,
// "name=value" lines); `fallback` when neither has it.
std::string setting(std::string_view name, std::string_view fallback = {});
// Where setting(name) takes its value from: "environment", the per-user
// settings file's host path, "c:\\cnc.ini" (the root's file), or "" when
// none has it (the fallback is used).
std::string setting_source(std::string_view name);

}  // namespace plat
