// Screen procedures shared by the three machine programs (millcnc, lathecnc,
// cutcnc): the raised and sunken frames, the one-character key reader, the
// maker's mark and the guarded sprite put.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "plat/platform.h"

namespace cnc {

// Text in white (colour 15) at text row `row`, column `col` (from 1).
void text_at(int row, int col, std::string_view text);

// counter + delta rounded to whole counts (CLNG) and kept inside the 32-bit
// range; a delta that is no number moves nothing.
std::int32_t add_counts(std::int32_t counter, double delta);
// True when `mm` at `counts_per_mm` is a count the 32-bit counters can hold
// (false for a value that is no number).
bool fits_counts(double mm, double counts_per_mm);

// Frame styles of draw_3d_frame.
inline constexpr std::int16_t kRaised = 0;
inline constexpr std::int16_t kSunken = 1;
inline constexpr std::int16_t kErase = 2;

// One frame at pixel (x, y), w x h: style 0 raised, 1 sunken, 2 erased to the
// background, any other style draws nothing.
void draw_3d_frame(std::int16_t x, std::int16_t y, std::int16_t w,
                   std::int16_t h, std::int16_t style);

// The waiting key without waiting: "" when none, the character of an
// ordinary key, the scan-code character of an extended key (e.g. "\x3b" for
// F1).
std::string read_key();
// The same, waiting for a key.
std::string wait_read_key();
// An E dwell: waits until the clock has advanced by `seconds` (kept below
// one day, as the clock wraps at midnight), watching the keyboard: Esc ends
// the wait (true), other keys are taken and ignored.
bool dwell_until_esc(float seconds);

// The maker's mark at the bottom right of the screen.
void draw_maker_mark();
// The same mark with its text starting at pixel (x, y) (the ring left of it).
void draw_maker_mark_at(int x, int y);

// One non-waiting pass of the soft-key bar on row 1: the eight captions at
// columns 2, 12, ... 72 over eight raised buttons of 74 x 18 pixels at
// x = 0, 80, ... 560, and `arrow` at pixel (80 x item + 10, 10) marking the
// selection.  `state` 0 draws the bar, 1 raises the button pressed last;
// F1-F8 select item 0-7, Tab the next one, Enter presses the selected
// button (drawn sunken until the next pass).  `key` takes the key read
// (" " for none); the selected item is returned.
std::int16_t poll_softkeys(std::int16_t& state, std::int16_t& item,
                           const std::string_view (&captions)[8],
                           const plat::Image& arrow, std::string& key);

// A message line from column 15 of `row` in `colour`: the text, then blanks
// up to `width` columns (a longer text is printed whole); colour 15 after.
void message_line(int row, int colour, std::size_t width, std::string_view text);

// The number of a block word at cells[p]: a run of digits, then "." or ","
// and the fraction, of which three decimals count and a fourth of 5 or more
// rounds the third up; p is left behind it.  No digits give 0.
float read_number(const char* cells, int size, std::int16_t& p);

// Row picker of the right-hand window (text rows from 5, columns 67-78):
// `arrow` at pixel (590, 70 + 16 x index); Down and Up move the index by
// `step`, past `last` to 0 and below 0 to `last`.  Returns the row's text
// (trailing blanks removed) on Enter or the Esc character.
std::string pick_screen_row(std::int16_t& index, std::int16_t last,
                            std::int16_t step, const plat::Image& arrow);

// The listing window of the right-hand panel: rows 5..27, columns 67..78.
// Lists the text file `path` (opened as `fileno`) line by line at the
// bottom of the listing window, upper-cased and in colour 15, pausing after
// every 23 lines: Enter lists on, any other key ends it.  A file that
// cannot be read lists nothing.
void list_in_window(std::string_view path, int fileno);
// True when `name` is a bare file name (no drive, separator or "..").
bool is_bare_file_name(std::string_view name);
// True when `picked`, a name taken from a store listing, is a bare name that
// the store directory `store_dir` ("c:\\sklad\\") holds no file of: such a
// pick is refused and the loaded program stays (opening a program must never
// make it).
bool missing_from_store(std::string_view store_dir, std::string_view picked);

// Reads one line of a text file opened for input as `fileno`: carriage
// returns dropped, up to the line feed.  False at the end of the file.
bool read_text_line(int fileno, std::string& line);

// The characters of text row `row` from column `col` to col + count - 1
// that are not blanks, into cells[0..] followed by a line feed; every other
// cell becomes a blank.
void take_typed_block(int row, int col, int count, char* cells, int size);
// A "-" or "+" at cells[p] is passed; true for "-".
bool take_sign(const char* cells, int size, std::int16_t& p);

// True when the keyboard port (60h) holds the release of a jog key: Up,
// Down, Left, Right, PgUp, PgDn, or the left Shift.
bool jog_key_released();

// A port number written in decimal, as &H or 0x and hex digits (blanks
// around it passed); -1 when the text is none of these or the number is
// beyond 7FFFh.
int parse_port(std::string_view text);
// A port number from the setting `name` (decimal, &H or 0x and hex digits),
// else from `fallback`.
std::int16_t port_setting(std::string_view name, std::string_view fallback);
// Bit 1 of the interrupt controller's mask (port 21h): set, key presses stay
// out of the buffer and their release codes are readable at port 60h.
void mask_keyboard();
void unmask_keyboard();

// Exclusive-or put of a sprite.  A put that would reach outside the
// viewport (a cursor dot at the edge of the plot) is skipped and the caller
// goes on: this is the error handling of the motion and display module.
// Returns whether the sprite was put.
bool put_sprite(int x, int y, const plat::Image& sprite);

// The palette of the machine screens (attributes 0, 1, 2, 3, 5 and 15).
void set_machine_palette();
// The yellow arrow (soft-key pointer, row picker) and the 5 x 5 tool dot
// (filled with `dot_fill`), drawn, captured and erased again.
void capture_machine_sprites(plat::Image& arrow, plat::Image& tool_dot, int dot_fill);
// The arrow alone, and a dot of radius r about (300, 300) in `colour`
// filled with `fill`.
void capture_arrow(plat::Image& arrow);
void capture_dot(plat::Image& dot, int r, int colour, int fill);

// Each of the rows first_row .. last_row - 1 takes the text of the row
// below it between the two columns, in `colour`; the last row is left as
// it is.
void scroll_text_rows(int first_row, int last_row, int first_col, int last_col,
                      int colour = 15);

// Repetition (H n ... M20) and subprogram call (... M29) stacks of the
// machines: bounded, levels 1-based, top 0 empty.
inline constexpr int kRepeatLevels = 10;
inline constexpr int kCallLevels = 100;
struct RepeatStack {
  std::array<std::int32_t, kRepeatLevels + 1> position{};
  std::array<std::int16_t, kRepeatLevels + 1> count{};
  std::int16_t top = 0;
};
struct CallStack {
  std::array<std::int32_t, kCallLevels + 1> position{};
  std::array<std::int16_t, kCallLevels + 1> label{};
  std::int16_t top = 0;
};
// Pushes a level with the file position after the block; false when full.
bool push_repeat(RepeatStack& s, std::int32_t position, std::int16_t count);
bool push_call(CallStack& s, std::int32_t position, std::int16_t label);
// M20: the top count goes down; while it stays above 0 the file goes back
// to the level's position (true), at 0 the level is taken off.
bool repeat_end(RepeatStack& s, std::int32_t& file_pos);
// M29: back to the return position of the top level (true), taken off.
bool call_return(CallStack& s, std::int32_t& file_pos);

// What a reader of program lines does with the next byte.
enum class ByteTake { More, Last, Before };  // take it and go on / take it and
                                            // stop / stop before it
// Reads the program file `fileno` from 1-based position `pos` a run of bytes
// at a time, handing each byte to `take` (char -> ByteTake); `pos` moves
// behind every byte taken (at the largest position it stops, and that byte
// comes again, as it would read one byte at a time).  True when `take`
// stopped, false when the end of the file came first.
template <class Take>
bool read_program_bytes(int fileno, std::int32_t& pos, Take&& take) {
  for (;;) {
    const auto count =
        std::int32_t(std::min<std::int64_t>(256, std::int64_t(INT32_MAX) - pos + 1));
    const std::string_view bytes = plat::file_bytes_at(fileno, pos, count);
    if (bytes.empty()) return false;
    for (const char b : bytes) {
      const ByteTake t = take(b);
      if (t == ByteTake::Before) return true;
      if (pos < INT32_MAX) ++pos;
      if (t == ByteTake::Last) return true;
    }
  }
}

// Key characters the machine programs compare with.
inline constexpr char kEsc = 27, kEnter = 13, kTab = 9, kBackspace = 8;
inline constexpr char kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
inline constexpr char kHome = 71, kEnd = 79, kPgUp = 73, kPgDn = 81;
inline constexpr char kIns = 82, kDel = 83;
inline constexpr char kF1 = 59, kF8 = 66, kF10 = 68;
inline constexpr unsigned char kF11 = 133, kF12 = 134;
inline constexpr char kF9 = 67;

}  // namespace cnc
