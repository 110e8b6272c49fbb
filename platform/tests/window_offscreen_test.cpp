// The window back end on SDL's offscreen driver (named, so no display is
// needed): the host's pointer shows until the program shows its own, and a
// close request made while the outside editor runs ends the program once
// the editor has returned and its edit is written back.  Each case runs in
// a child process of its own, since it starts the platform and ends it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "host_files.h"
#include "plat/platform.h"
#include "plat/session_run.h"

namespace fs = std::filesystem;

namespace {

namespace ps = plat::support;

class WindowOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    root = ps::make_temp_dir();
  }
  // The platform in a window of the offscreen driver (in the child, which
  // leaves the test's directories to the test when it ends).
  // `state`: the window state handed over by the program before (none when
  // null).
  void start_window(const char* state = nullptr) {
    ::setenv("CNC_KEEP_TEST_DIRS", "1", 1);
    ::unsetenv("CNC_SESSION");
    if (state)
      ::setenv("CNC_WINDOW_STATE", state, 1);
    else
      ::unsetenv("CNC_WINDOW_STATE");
    ::setenv("CNC_BACKEND", "sdl", 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("CNC_DOS_ROOT", root.c_str(), 1);
    static char name[] = "window_offscreen";
    char* argv[] = {name, nullptr};
    plat::start(1, argv, "window_offscreen");
  }
  std::string root;
};

// Polls (and so presents) for up to `ms` until `done` holds.
template <class F>
bool poll_until(F done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    (void)plat::inkey();
    if (done()) return true;
  }
  return done();
}

// In the child: 0 when the host's pointer shows at first and goes once the
// program shows its own.
int host_pointer_case() {
  plat::screen_mode();
  const bool host_at_start = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
  std::int16_t ax = 1, bx = 0, cx = 0, dx = 0;
  plat::mouse_driver(ax, bx, cx, dx);  // the program's own pointer
  const bool hidden = poll_until([] { return SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE; }, 3000);
  return host_at_start && hidden ? 0 : 3;
}

TEST_F(WindowOffscreen, HostPointerUntilTheProgramShowsItsOwn) {
  EXPECT_EXIT((start_window(), std::_Exit(host_pointer_case())), ::testing::ExitedWithCode(0),
              "");
}

// In the child: a close request 200 ms into the editor's second of work;
// shell() must not return.
void close_during_editor_case(const std::string& file) {
  plat::screen_mode();
  host_files::spit(file, "%1\r\n");
  std::thread closer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  closer.detach();
  plat::shell("c:\\kalniro\\sapr\\edit.com c:\\sklad\\part.txt");
  std::_Exit(3);
}

TEST_F(WindowOffscreen, CloseRequestDuringTheOutsideEditorEndsTheProgramAfterIt) {
  const std::string editor = root + "-editor.sh", file = root + "/sklad/part.txt";
  host_files::spit(editor, "#!/bin/sh\nsleep 1\nprintf 'N10G01\\r\\n' >> \"$1\"\n");
  fs::permissions(editor, fs::perms::owner_all);
  ::setenv("CNC_EDITOR", editor.c_str(), 1);
  EXPECT_EXIT((start_window(), close_during_editor_case(file)), ::testing::ExitedWithCode(0), "");
  ::unsetenv("CNC_EDITOR");
  EXPECT_EQ(host_files::slurp(file), "%1\r\nN10G01\r\n");
}

// In the child: 0 when the window stands where `want` says (x y w h), or,
// for a refused state, has the plain size at a sane place.
int placement_case(const char* want) {
  SDL_Window* win = nullptr;
  for (Uint32 id = 1; id < 16 && !win; ++id) win = SDL_GetWindowFromID(id);
  if (!win) return 4;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(win, &x, &y);
  SDL_GetWindowSize(win, &w, &h);
  if (want) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    std::sscanf(want, "%d %d %d %d", &wx, &wy, &ww, &wh);
    return x == wx && y == wy && w == ww && h == wh ? 0 : 5;
  }
  const bool sane = x >= -65536 && x <= 65536 && y >= -65536 && y <= 65536;
  return sane && w == 640 && h == 480 ? 0 : 6;
}

// The window state comes through the environment: a good one places the
// window, any other (numbers that do not fit an int, sizes out of range,
// too few numbers) is refused and the window placed afresh.
TEST_F(WindowOffscreen, HandedWindowStateIsTakenOnlyWhenSane) {
  struct {
    const char* state;
    const char* want;  // null: refused
  } const cases[] = {
      {"100 50 800 600 0", "100 50 800 600"},
      {"-2147483648 0 800 600 0", nullptr},
      {"0 -2147483648 800 600 0", nullptr},
      {"4294967396 0 800 600 0", nullptr},
      {"0 0 4294967936 600 0", nullptr},
      {"70000 0 800 600 0", nullptr},
      {"0 0 639 600 0", nullptr},
      {"0 0 800 20000 0", nullptr},
      {"0 0 800 600", nullptr},
      {"x 0 800 600 0", nullptr},
  };
  ::setenv("CNC_WINDOW_SCALE", "1", 1);
  for (const auto& c : cases)
    EXPECT_EXIT((start_window(c.state), std::_Exit(placement_case(c.want))),
                ::testing::ExitedWithCode(0), "")
        << c.state;
  ::unsetenv("CNC_WINDOW_SCALE");
}

}  // namespace
