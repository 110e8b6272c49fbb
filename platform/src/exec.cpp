// Starting another program in this one's place.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal.h"
#include "plat/platform.h"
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
  file_close_all();
  const std::string from = program_name().empty() ? "?" : program_name();
  const std::string line = from + " " + std::string(dos_path);
  // The directories on the way resolve beneath the root; the entry itself
  // is the program or the tree's link to a built program.
  const detail::Place p = detail::resolve_dos(dos_path, false);
  const std::string host = p.err == 0 || p.err == 76 ? p.host : std::string();
  if (host.empty()) {
    cannot_start(from, dos_path, "not a path under the DOS root");
    detail::log_line("exec.log", line + " refused: not a path under the DOS root");
    return;
  }
  if (rt::mode() == rt::Mode::InProcess) {
    // Unit tests record the start and go on as if it could not be made.
    detail::log_line("exec.log", line);
    return;
  }
  if (::access(host.c_str(), X_OK) != 0) {
    const std::string why = std::strerror(errno);
    cannot_start(from, dos_path, why);
    detail::log_line("exec.log", line + " failed: " + why);
    return;
  }
  detail::log_line("exec.log", line);
  detail::before_exec(dos_path);
  char* argv[] = {const_cast<char*>(host.c_str()), nullptr};
  ::execv(host.c_str(), argv);
  const int err = errno;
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
