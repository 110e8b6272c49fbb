// Procedures that every program of the suite links: the mouse call, the
// calibrated delay, and the one text form of numbers in the work files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace cad {

// ------------------------------------------------------------- mouse ------

struct MouseState {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;  // shared registers
  std::int16_t in_ax = 0, in_bx = 0, in_cx = 0, in_dx = 0;     // to the driver
  std::int16_t out_ax = 0, out_bx = 0, out_cx = 0, out_dx = 0;  // from it
  float world_x = 0, world_y = 0;  // pointer position in world units (editors)
};
extern MouseState mouse;

// Copies the four values to the driver's input block, calls the driver and
// copies its output block back into the arguments.
void mouse_interrupt(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx,
                     std::int16_t& dx);
// Sets mouse.ax = fn and calls mouse_interrupt with the shared registers.
void mouse_call(std::int16_t fn);
// Editors: sets the editor's not-found flag from the pixels around the
// pointer (declared here, defined with the editor procedures).
void probe_under_cursor();

// ------------------------------------------------------------- delay ------

struct DelayCalibration {
  float seconds_per_million = 0.01f;  // seconds per million empty passes
};
extern DelayCalibration delay_calibration;

// Measures delay_calibration with the empty counting loop (passes of one
// million until at least 0.1 s have passed; midnight handled).
void calibrate_delay();
// Waits `ms` milliseconds: CLNG(ms * 1000 / calibration) + 1 empty passes.
void busy_delay(float ms);
// The pass count busy_delay makes for `ms` (for tests and benchmarks).
std::int32_t busy_delay_passes(float ms);
// Seconds from `from` to `to`, both readings of the clock of seconds since
// midnight (plat::timer()); a pair that spans midnight counts on into the
// next day.
double elapsed_seconds(double from, double to);

// ------------------------------------------------------------- numbers ----

// The work-file text of a single: sign column (blank or '-'), at most 7
// significant digits rounded half away from zero from the exact value,
// fixed or exponent notation.  No trailing blank.
std::string number_text(float value);
// The same for an integer: sign column then digits.
std::string number_text(std::int32_t value);
// Short form for program words and messages: the number text without the
// sign blank ("12.5", "-3").
std::string short_text(float value);
std::string short_text(std::int32_t value);
// The value rounded to thousandths as the read-out and the program words
// show it: CLNG(value * 1000) / 1000 worked in double, halves to even
// (12.0625 -> 12.062), a zero result is +0 (-0.0004 -> 0, never "-0").
float round_to_thousandth(float value);
// The value cut down to thousandths as the turning dialect writes it:
// floor(v) + floor((v - floor(v)) * 1000) / 1000, the fraction's product
// taken in single precision (2.675 -> 2.674, -12.3456 -> -12.346, 0.35 ->
// .35), the sum the single nearest to the cut decimal (-9.447 -> -9.447).
float floor_to_thousandth(float value);

// A line being written in the print-to-file form: numbers are followed by one
// blank, texts are written as they are, a comma separator pads to the next
// 14-column zone, a semicolon writes nothing; end() adds CR LF.
struct PrintLine {
  std::string text;
  PrintLine& num(float v);           // number item
  PrintLine& num(std::int32_t v);
  PrintLine& str(std::string_view s);  // text item
  PrintLine& comma();                  // zone separator
  std::string end() const;             // the line with CR LF
};

// Reads items across lines as the print-to-file form is read back.
struct ItemReader {
  std::string data;
  std::size_t pos = 0;
  explicit ItemReader(std::string bytes) : data(std::move(bytes)) {}
  bool at_end() const;      // end-of-file test before the next item
  float number();           // next number item (0 when none)
  // The text of the next number item as number() cuts it (blanks and line
  // ends before it passed, its separator taken), valid while `data` is.
  std::string_view number_item();
  std::string text();       // next text item
};
// Reads a whole DOS file into a reader; false when it cannot be read.
bool open_reader(std::string_view dos_path, ItemReader& reader);

// ------------------------------------------------------------- geometry ---

// The centre of the arc of radius r from (x1, y1) to (x2, y2), clockwise or
// counter-clockwise, written into (x1, y1): the centre of the shorter arc
// (at most a half circle) in that direction.  Returns the radius used (r, or
// half the chord when r is shorter).  Start and end within `coincident` of
// each other in both coordinates (or the same point) give their midpoint.
float arc_center_of_chord(float& x1, float& y1, float x2, float y2, float r,
                          bool clockwise, float coincident = 0.002f);

}  // namespace cad
