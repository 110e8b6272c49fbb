// In-process helpers for unit tests (plat/testing.h).
#include "plat/testing.h"

#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "internal.h"
#include "runtime.h"

namespace plat::testing {
namespace {

// Host directory of the current test's DOS root; empty while there is none to remove.
std::string g_root;

// Runs at process exit as well as at every init_headless; clearing g_root makes a repeated call do
// nothing.
void remove_root() {
  if (g_root.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
  g_root.clear();
}

// Finds the make code by trying the named keys until one has `ext` as its extended code; 0 when
// none does.
std::uint8_t make_for_ext(int ext) {
  for (const char* n : {"Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins",
                        "Del", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
                        "F11", "F12"}) {
    const rt::KeyName* k = rt::key_by_name(n);
    if (k && k->ext == ext) return k->make;
  }
  return 0;
}

}  // namespace

std::string init_headless(std::string_view program) {
  static bool registered = false;
  if (!registered) {
    std::atexit(remove_root);
    registered = true;
  }
  // Files are closed while the previous root still exists; only then is that directory deleted and
  // the runtime state reset for the next test.
  file_close_all();
  remove_root();
  rt::session_close();
  rt::logs_reset();
  rt::set_session_dir({});
  detail::display_reset();
  rt::input_reset();
  rt::clock_reset();
  rt::ports_reset();
  rt::reset_idle();
  rt::set_idle_limit(100000);
  rt::set_exit_hook(nullptr);
  rt::set_mode(rt::Mode::InProcess);
  rt::set_program_name(program);
  detail::set_write_budget(-1);

  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/plat-test-XXXXXX";
  // mkdtemp replaces the X's in `templ` itself, so on success `templ` already holds the new
  // directory's name.
  if (::mkdtemp(templ.data()) == nullptr) {
    templ = std::filesystem::temp_directory_path().string() + "/plat-test-fallback";
    std::filesystem::create_directories(templ);
  }
  g_root = templ;
  // Passing the root explicitly bypasses CNC_DOS_ROOT and the default place. As the directory
  // exists by now, this does not count as a first start and no sample work files are copied in.
  detail::init_dos_root(g_root);
  return g_root;
}

void push_key(char c) {
  rt::keystroke(rt::scan_for_char(static_cast<unsigned char>(c)), std::string(1, c));
}

void push_ext_key(int scan) {
  // An extended key arrives as two bytes, a zero and then the code: 72 gives 0 and 72.
  std::string bytes(1, '\0');
  bytes += static_cast<char>(scan & 0xFF);
  rt::keystroke(make_for_ext(scan), bytes);
}

void push_text(std::string_view cp866) {
  for (char c : cp866) push_key(c);
}

void key_press(int scan_code) {
  // Only the low seven bits count, so 0x9E and 0x1E press the same key.
  const auto make = static_cast<std::uint8_t>(scan_code & 0x7F);
  rt::press_key(make, rt::key_for_scan(make));
}

void key_release(int scan_code) { rt::release_key(static_cast<std::uint8_t>(scan_code & 0x7F)); }

void mouse_move(int x, int y) { rt::mouse_move_to(x, y); }
void mouse_buttons(int buttons) { rt::mouse_set_buttons(buttons); }
int mouse_hide_count() { return rt::mouse_hide_count(); }

void set_time(double seconds) {
  // NaN, infinities and negative times become 0, and the cap of 365 days keeps the nanosecond
  // count, about 3.15e16, within 64 bits.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  if (seconds > 86400.0 * 365) seconds = 86400.0 * 365;
  rt::set_now_ns(std::llround(seconds * 1e9));
}

void set_port_input(int port, int value) { rt::port_set_input(port, value); }

const std::vector<std::string>& port_log() { return rt::port_log(); }
const std::vector<std::string>& command_log() { return rt::log_memory("commands.log"); }
const std::vector<std::string>& exec_log() { return rt::log_memory("exec.log"); }

void set_idle_limit(std::int32_t polls) { rt::set_idle_limit(polls); }

void leave_out_waits(bool on) { rt::set_waits_left_out(on); }

void fail_writes_after(std::int64_t bytes) { detail::set_write_budget(bytes); }

std::string row_text(int row) { return to_utf8(screen_row(row)); }

bool open_lines(LineWriter& w, std::string_view dos_path) {
  w.chunk.clear();
  w.bytes = 0;
  return file_open(dos_path, OpenMode::Output, w.fileno) == 0;
}

void add_line(LineWriter& w, std::string_view line) {
  w.chunk.append(line);
  w.chunk.append("\r\n");
  // Counts the whole output, CR LF included, and is not reset when the chunk is written: "abc"
  // adds 5.
  w.bytes += line.size() + 2;
  if (w.chunk.size() >= 60000) {
    file_write(w.fileno, w.chunk);
    w.chunk.clear();
  }
}

// Writes out what add_line still holds below its 60000-byte threshold; without this call those
// last lines never reach the file.
void close_lines(LineWriter& w) {
  file_write(w.fileno, w.chunk);
  w.chunk.clear();
  file_close(w.fileno);
}

}  // namespace plat::testing
