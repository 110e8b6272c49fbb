// In-process helpers for unit tests: run the platform without a window or a
// script, feed input directly and read the screen back.
#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "plat/platform.h"

namespace plat::testing {

// Headless platform with a fresh DOS root in a temporary directory (removed
// by the next call or at exit).  Sets the program name.  Returns the root.
std::string init_headless(std::string_view program = "test");

// Keyboard: queue an ordinary key byte, an extended key (scan code) or a text.
void push_key(char c);
void push_ext_key(int scan);
void push_text(std::string_view cp866);
// Press/release as the keyboard port sees it (set-1 make code).
void key_press(int scan_code);
void key_release(int scan_code);

// Mouse: move, press and release buttons (bit 0 left, bit 1 right).
void mouse_move(int x, int y);
void mouse_buttons(int buttons);
// The driver's hide counter (0 = pointer shown).
int mouse_hide_count();

// Clock: set the virtual time of day (seconds since midnight).
void set_time(double seconds);
// Benchmarks in the window: sleep_ms and sleep_or_key take no real time
// while this is on (the window still takes its events), so that a run is
// timed without its waits.  Headless they cost virtual time anyway.
void leave_out_waits(bool on);
// Port input value for inp().
void set_port_input(int port, int value);
// Log of port accesses ("out 3FB 92", "in 60 1C"), one entry per access
// (the first million).
const std::vector<std::string>& port_log();
// Commands the interpreter refused or ran.
const std::vector<std::string>& command_log();
// Lets run_in_place start `binary`, a program installed beside this one,
// for `dos_path` as it starts the suite's own programs (for test programs
// that start each other in place).
void allow_program(std::string_view dos_path, std::string_view binary);
// Program starts in place ("<from> <DOS path>").  In-process run_in_place
// records the start and returns as if it could not be made: the test goes on.
const std::vector<std::string>& exec_log();

// Thrown from an input poll when the program keeps waiting for input with
// none queued (the idle limit of consecutive idle polls, default 100000), so
// that a test can run a program loop until its queued input is used up.
struct InputExhausted : std::exception {
  const char* what() const noexcept override;
};
// 0 never throws.
void set_idle_limit(std::int32_t polls);

// File writes fail as on a full disk once `bytes` more bytes have been
// written to files of the DOS root (-1, the default, never; init_headless
// turns it off).
void fail_writes_after(std::int64_t bytes);

// Row of the text grid as UTF-8 (80 characters).
std::string row_text(int row);

// A large DOS file written a chunk at a time as its lines are made, so that
// a benchmark's input never sits whole in its own memory: open_lines, then
// add_line for each line (CR LF is added), then close_lines.
struct LineWriter {
  int fileno = 15;
  std::string chunk;
  std::size_t bytes = 0;  // written so far, the pending chunk included
};
bool open_lines(LineWriter& w, std::string_view dos_path);
void add_line(LineWriter& w, std::string_view line);
void close_lines(LineWriter& w);

}  // namespace plat::testing
