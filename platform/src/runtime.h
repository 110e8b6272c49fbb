// The runtime's own parts: run mode, polling and the idle rule, the clock,
// the keyboard and mouse model, the port bus, logs and scripted sessions.
// Private to the platform layer (runtime.cpp, input.cpp, clock.cpp,
// ports.cpp, session.cpp, exec.cpp, testing.cpp, start.cpp, sdl_*.cpp) and
// to the platform's own tests.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::rt {

// ------------------------------------------------------------------ mode --

enum class Mode : std::int16_t {
  None,       // before start()
  InProcess,  // testing::init_headless: unit tests drive input directly
  Headless,   // CNC_BACKEND=headless or CNC_SESSION: virtual clock, no window
  Window,     // the SDL back end
};
Mode mode();
void set_mode(Mode m);
void set_program_name(std::string_view name);
bool virtual_clock();  // every mode but Window
// testing::leave_out_waits: the real waits of the window take no time.
bool waits_left_out();
void set_waits_left_out(bool on);

// The window back end (installed by start() when CNC_BACKEND is sdl).
struct WindowBackend {
  bool (*open)(std::string_view title);  // false (message printed) on failure
  void (*close)();
  // Takes the window's events, presents a frame when the screen changed and
  // the last present is old enough, and sleeps about a millisecond when
  // `idle` (the program is polling with nothing new).
  void (*pump)(bool idle);
  void (*present_now)();
  // While another program has the screen (the outside editor): waits up to
  // `ms` for the window's events, repaints it from the framebuffer when it
  // was exposed or resized and drops its input.  True when a close was
  // requested.
  bool (*hold)(int ms);
};
void set_window_backend(const WindowBackend* backend);
const WindowBackend* window_backend();

// ---------------------------------------------------------------- polling --

// What a poll says about the caller:  Waiting: it looked for input and found
// none (inkey, key_waiting, mouse with no button down);  Busy: it found
// input;  Clock: a clock or port read, which says nothing either way.
enum class PollKind : std::int16_t { Waiting, Busy, Clock };
void poll(PollKind kind);

// The idle rule: the program is waiting for input with nothing pending when
// its last kIdlePolls polls were all Waiting polls, with the keyboard buffer
// empty, and the screen did not change between them.  Every command a script
// delivers starts the count again.
inline constexpr std::int32_t kIdlePolls = 5;
bool idle();
std::int32_t idle_polls();
void reset_idle();

// In-process only: consecutive idle polls after which the poll throws
// testing::InputExhausted (0 = never).
void set_idle_limit(std::int32_t polls);
// The status set by plat::set_status_of_end_while_waiting (0 by default).
int status_of_end_while_waiting();

// ----------------------------------------------------------------- clock --

// Virtual clock (all modes but Window): nanoseconds since midnight of the
// first day (it may run past a day; timer() wraps).
inline constexpr std::int64_t kNsPerSecond = 1000000000LL;
inline constexpr std::int64_t kStartNs = 12LL * 3600 * kNsPerSecond;  // 12:00:00
// The host's monotonic clock in ns (for real-time bounds; async-signal-safe).
std::int64_t monotonic_ns();
inline constexpr std::int64_t kPollQuantumNs = 1000000;    // inkey, mouse: 1 ms
inline constexpr std::int64_t kClockQuantumNs = 10000;     // timer, ports: 10 us
inline constexpr std::int64_t kLoopPassNs = 10;            // one empty-loop pass
void clock_reset();
std::int64_t now_ns();  // virtual clock; real time of day in Window mode
void set_now_ns(std::int64_t ns);
void advance_ns(std::int64_t ns);
// "hh:mm:ss.mmm" of the clock, for logs.
std::string log_time();
// The same form of `ms` milliseconds after midnight (taken within a day)
// into `out`, 13 bytes with the closing NUL; safe in a signal handler.
void format_log_time(std::int64_t ms, char* out);
// Parses "hh:mm:ss" into seconds since midnight; false when malformed.
bool parse_time_of_day(std::string_view text, std::int64_t& seconds);

// -------------------------------------------------------------- keyboard --

inline constexpr std::size_t kKeyBufferSize = 15;

struct KeyName {
  const char* name;    // "Esc", "F1", "A", ...
  std::uint8_t make;   // set-1 make code
  std::uint8_t ext;    // extended code (0 for an ordinary key)
  char ch;             // the byte an ordinary key types (0 for none)
};
// Looks a key up by its name (ASCII case ignored); nullptr when unknown.
const KeyName* key_by_name(std::string_view name);
// The bytes a key name puts into the buffer ("" for Shift and the like).
std::string key_bytes(const KeyName& k);
// Set-1 make code of the key that types code page 866 byte `c` on the US /
// Russian layout (0 when none).
std::uint8_t scan_for_char(unsigned char c);
// What pressing the key with make code `make` puts into the buffer.
std::string key_for_scan(std::uint8_t make);

void input_reset();
// A key press: port 60h takes `make` (when non-zero) and, unless the
// keyboard interrupt is masked (bit 1 of port 21h), `bytes` (one key: one
// byte or NUL + code) enter the buffer if there is room.  Returns the key's
// sequence number in the buffer, 0 when it did not enter.
std::int64_t press_key(std::uint8_t make, std::string_view bytes);
void release_key(std::uint8_t make);
// A whole keystroke: press then release.
std::int64_t keystroke(std::uint8_t make, std::string_view bytes);
bool key_buffer_empty();
std::size_t key_buffer_size();
// Sequence number of the last key the program took out of the buffer.
std::int64_t last_key_taken();
std::uint8_t port60();
bool keyboard_masked();  // bit 1 of port 21h

// ----------------------------------------------------------------- mouse --

void mouse_move_to(int x, int y);  // clamped to the screen
// Presses and releases buttons (bit 0 left, bit 1 right); a press counts for
// function 5 with the position it happened at.
void mouse_set_buttons(int buttons);
int mouse_x();
int mouse_y();
int mouse_buttons();
int mouse_hide_count();
bool mouse_pointer_shown();
// True once the driver returned `bit` down (function 3 or 5) since the flag
// was last cleared.
bool mouse_seen_down(int bit);
void mouse_clear_seen();
// Number of driver calls of function 3 or 5 so far.
std::int64_t mouse_reads();

// State that survives a program start in place ("name value" lines).
void input_save(std::string& out);
void input_load(std::string_view name, std::string_view value);
// A count or a time in nanoseconds from the state file, kept to 0..2^62:
// a damaged file could otherwise hold a value that later sums overflow.
std::int64_t state_number(std::string_view text);

// ----------------------------------------------------------------- ports --

void ports_reset();
void port_set_input(int port, int value);
const std::vector<std::string>& port_log();
void ports_save(std::string& out);
void ports_load(std::string_view name, std::string_view value);
// The port log keeps a run of identical reads of one port as one line with
// the run's count, written when the run ends.  ports_log_settle writes the
// pending line to the log now (logs_flush calls it).  ports_log_pending puts
// that line, newline included, into `out` without allocating or writing
// anything (safe in a signal handler) and returns its length, 0 when none is
// pending.
// ports_log_forget_pending drops the run (an end wrote it out already).
void ports_log_settle();
std::size_t ports_log_pending(char* out, std::size_t size);
void ports_log_forget_pending();

// ------------------------------------------------------------------ logs --

// Log files go to a directory (the session's, or CNC_LOG_DIR) when one is
// set; in-process they are kept in memory.
void logs_reset();
void logs_open(const std::string& dir, bool truncate);
void logs_flush();
const std::vector<std::string>& log_memory(std::string_view log);
// The port log is held in a buffer of its own and written with plain
// system calls in pieces of whole lines.  The buffer and the run of reads
// held back (above) change only under the port log's lock, which a thread
// may take again while it holds it.  port_log_append_now appends one whole
// line ('\n' included), port_log_write_out writes the buffer out; a full
// pipe is waited for with the lock let go.  Nothing happens while no port
// log file is open.
void port_log_lock();
void port_log_unlock();
struct PortLogHold {
  PortLogHold() { port_log_lock(); }
  ~PortLogHold() { port_log_unlock(); }
  PortLogHold(const PortLogHold&) = delete;
  PortLogHold& operator=(const PortLogHold&) = delete;
};
void port_log_append_now(const char* line, std::size_t size);
void port_log_write_out();
// For an end that cannot wait (any thread, a signal handler included;
// async-signal-safe): takes the lock, waiting at most 0.2 s, and writes
// what the buffer holds that no write() was given yet, then the run held
// back, then `tail` (whole lines), waiting at most 2 s for a full pipe.
// Where the lock could be taken it is kept when `keep` (nothing is written
// after the tail: the watchdog's end), else let go with the buffer empty.
void port_log_write_at_end(const char* tail, std::size_t size, bool keep);
void set_session_dir(const std::string& dir);

// --------------------------------------------------------------- session --

// Status of a run that a script ends (kept distinct for the test harness).
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusBadScript = 2;
inline constexpr int kStatusWaitTimeout = 3;
inline constexpr int kStatusTimeLimit = 4;

// Opens the session in `dir`: reads <dir>/script.txt and resumes from
// <dir>/state when it was written by this process before a program start in
// place; otherwise starts the script afresh.  Ends the run with
// kStatusBadScript when the script cannot be read or parsed.
void session_open(const std::string& dir);
bool session_active();
void session_close();
// One step of the script at a poll.
void session_step();
// True while a click is held waiting for the program to see it.
bool session_input_pending();
// Writes the state file (called at exit and before a program start in place).
void session_save();
// Notes in the session log that the program ended: by itself, or by the
// signal that asked it to ("the program ended by signal SIGTERM").
void session_program_ended();
// Ends the run: flushes logs, saves the state, exits with `status` (or calls
// the exit hook, which a test sets to throw).
[[noreturn]] void finish(int status, std::string_view why);
using ExitHook = void (*)(int status);
void set_exit_hook(ExitHook hook);

// Parses one script; on error returns false with `error` set ("line 3: ...").
struct Command {
  std::int16_t op = 0;
  std::int32_t line = 0;
  std::string text;       // key bytes, typed text (cp866), name
  std::int32_t a = 0, b = 0, c = 0;
  std::int64_t ms = 0;
  std::string source;     // the line as written, for the session log
};
bool parse_script(std::string_view script, std::vector<Command>& out,
                  std::string& error);
// A quoted text: "..." with \" \\ \n (Enter) \r \t escapes; advances pos.
bool parse_quoted(std::string_view s, std::size_t& pos, std::string& out);

// ------------------------------------------------------------------ misc --

// Writes the three snapshot files <dir>/snaps/<name>.{txt,grid,png}.
bool write_snap(const std::string& dir, std::string_view name);
// Called at program exit (atexit, and first by end_program()): flushes
// logs, saves session state, closes the window; a later call (the last exit
// handler) writes out what the handlers between logged and saves the state
// again (the ports as those handlers left them).
void at_exit();

// The ends that skip the program's exit handlers (a fault, a lost display,
// a program that does not reach its end after a signal): the bytes given to
// set_fault_port_bytes() are written to their ports and logged, and the port
// log is written out.  Async-signal-safe.
void write_fault_port_bytes();
// The signal that asked the program to end (0 for none), and its name
// ("SIGTERM", "SIGRTMIN+2") into `out` (16 bytes; async-signal-safe).
int ending_signal();
void signal_name(int sig, char* out);
// The log where an end made at once after a signal is noted ("" for none):
// the session's.
void set_end_note_log(const std::string& path);
// A start in place: the ending signals the program catches are held
// (blocked) from before its last look at termination_requested() to the
// new program's start, which takes them up again, so that one that comes
// meanwhile stays pending across execv and ends the program started,
// instead of being lost with the image that caught it.  The held set goes
// with the environment (kHeldSignalsVariable, taken out again at start);
// a signal blocked at the chain's start stays blocked.  release_...
// undoes the hold when the start fails.
inline constexpr const char* kHeldSignalsVariable = "CNC_HELD_SIGNALS";
void hold_ending_signals_for_start();
void release_ending_signals_after_failed_start();

}  // namespace plat::rt
