// plat::start: the back end, the DOS root and a scripted session.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal.h"
#include "plat/platform.h"
#include "runtime.h"
#include "sdl_backend.h"

namespace plat {

void start(int argc, char** argv, std::string_view name) {
  (void)argc;
  (void)argv;
  rt::set_program_name(name);
  const char* session = std::getenv("CNC_SESSION");
  detail::init_dos_root();
  std::atexit(rt::at_exit);
  if (session && *session) {
    rt::set_mode(rt::Mode::Headless);
    rt::session_open(session);
    return;
  }
  const std::string backend = setting("CNC_BACKEND", "sdl");
  if (backend == "headless") {
    rt::set_mode(rt::Mode::Headless);
    const std::string log_dir = detail::user_setting("CNC_LOG_DIR");
    if (!log_dir.empty()) rt::logs_open(log_dir, false);
    return;
  }
  if (backend != "sdl")
    std::fprintf(stderr, "%s: unknown CNC_BACKEND '%s', using sdl\n",
                 std::string(name).c_str(), backend.c_str());
  const std::string log_dir = detail::user_setting("CNC_LOG_DIR");
  if (!log_dir.empty()) rt::logs_open(log_dir, false);
  rt::set_window_backend(&sdl::backend());
  rt::set_mode(rt::Mode::Window);
  if (!sdl::backend().open(name)) {
    std::fprintf(stderr, "no display: set DISPLAY, or CNC_BACKEND=headless for scripted runs\n");
    rt::set_mode(rt::Mode::Headless);
    std::exit(1);
  }
}

}  // namespace plat
