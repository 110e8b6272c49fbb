// Starting another program in this one's place.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"
#include "plat/platform.h"
#include "plat/program_end.h"
#include "runtime.h"

namespace plat {
namespace {

// A start that cannot be made says why on standard error, also where the
// program's screen shows nothing of it or the program ends.
void cannot_start(const std::string& from, std::string_view dos_path, std::string_view why) {
  std::fprintf(stderr, "%s: cannot start %.*s: %.*s\n", from.c_str(),
               static_cast<int>(dos_path.size()), dos_path.data(), static_cast<int>(why.size()),
               why.data());
  std::fflush(stderr);
}

}  // namespace

void run_in_place(std::string_view dos_path) {
  // A signal that asked for the end is not lost to the program started.
  if (termination_requested()) end_program();
  file_close_all();
  const std::string from = program_name().empty() ? "?" : program_name();
  const std::string line = from + " " + std::string(dos_path);
  std::vector<std::string> parts;
  if (!detail::split_dos_path(dos_path, parts)) {
    cannot_start(from, dos_path, "not a path under the DOS root");
    detail::log_line("exec.log", line + " refused: not a path under the DOS root");
    return;
  }
  // The root holds data that others may write: nothing is run from it.  The
  // DOS path of one of the suite's programs names its installed binary,
  // beside this one; any other path is a start that fails.
  const std::string binary = detail::program_binary(parts);
  if (binary.empty()) {
    const char* why = "not one of the suite's programs";
    cannot_start(from, dos_path, why);
    detail::log_line("exec.log", line + " failed: " + why);
    return;
  }
  if (rt::mode() == rt::Mode::InProcess) {
    // Unit tests record the start and go on as if it could not be made.
    detail::log_line("exec.log", line);
    return;
  }
  const std::string host = detail::exe_dir() + "/" + binary;
  if (::access(host.c_str(), X_OK) != 0) {
    const std::string why = std::strerror(errno);
    cannot_start(from, dos_path, why);
    detail::log_line("exec.log", line + " failed: " + why);
    return;
  }
  detail::log_line("exec.log", line);
  detail::before_exec(dos_path);
  // A signal that comes from here on is held for the program started; one
  // that came since the look above ends this one.
  rt::hold_ending_signals_for_start();
  if (termination_requested()) end_program();
  // The program is named after its entry in the root, as it always was (its
  // argv[0]; the window system may take the name from it), though the
  // binary beside this one is what runs.
  std::string arg0 = detail::map_dos_path(dos_path);
  if (arg0.empty()) arg0 = host;
  char* argv[] = {arg0.data(), nullptr};
  ::execv(host.c_str(), argv);
  const int err = errno;
  rt::release_ending_signals_after_failed_start();
  cannot_start(from, dos_path, std::strerror(err));
  detail::log_line("exec.log", line + " failed: " + std::strerror(err));
  // The window was closed for the start; bring it back.
  if (rt::mode() == rt::Mode::Window) {
    const rt::WindowBackend* w = rt::window_backend();
    if (!w || !w->open(from)) {
      rt::at_exit();
      std::_Exit(1);
    }
    w->present_now();
  }
}

namespace detail {

void before_exec(std::string_view dos_path) {
  if (rt::session_active()) rt::session_save();
  rt::logs_flush();
  if (rt::mode() == rt::Mode::Window) {
    if (const rt::WindowBackend* w = rt::window_backend()) w->close();
  }
  (void)dos_path;
}

}  // namespace detail
}  // namespace plat
