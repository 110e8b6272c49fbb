// plat::start: the back end, the DOS root and a scripted session.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal.h"
#include "plat/platform.h"
#include "plat/program_end.h"
#include "runtime.h"
#include "sdl_backend.h"

namespace plat {

void start(int argc, char** argv, std::string_view name) {
  (void)argc;
  (void)argv;
  rt::set_program_name(name);
  end_on_termination_signals();
  const char* session = std::getenv("CNC_SESSION");
  const bool scripted = session && *session;
  // The back end is a setting of the environment or the per-user file
  // (it starts nothing), read before the root is laid out: a start that
  // fails for want of a display writes nothing.
  const std::string backend = scripted ? std::string("headless")
                                       : detail::user_setting("CNC_BACKEND", "sdl");
  bool window = !scripted && backend != "headless";
  if (window) {
    if (backend != "sdl")
      std::fprintf(stderr, "%s: unknown CNC_BACKEND '%s', using sdl\n",
                   std::string(name).c_str(), backend.c_str());
    if (!sdl::connect()) std::exit(1);
  }
  // A root that cannot be made refuses the start before anything runs (the
  // window is not open yet: standard error says it).
  if (const std::string why = detail::init_dos_root(); !why.empty()) {
    std::fprintf(stderr, "%s\n", detail::root_refusal(why).c_str());
    std::exit(1);
  }
  std::atexit(rt::at_exit);
  if (scripted) {
    rt::set_mode(rt::Mode::Headless);
    rt::session_open(session);
    return;
  }
  const std::string log_dir = detail::user_setting("CNC_LOG_DIR");
  if (!window) {
    rt::set_mode(rt::Mode::Headless);
    if (!log_dir.empty()) rt::logs_open(log_dir, false);
    return;
  }
  if (!log_dir.empty()) rt::logs_open(log_dir, false);
  rt::set_window_backend(&sdl::backend());
  rt::set_mode(rt::Mode::Window);
  if (!sdl::backend().open(name)) {
    rt::set_mode(rt::Mode::Headless);
    std::exit(1);
  }
}

}  // namespace plat
