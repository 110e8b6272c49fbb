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
  void start_window() {
    ::setenv("CNC_KEEP_TEST_DIRS", "1", 1);
    ::unsetenv("CNC_SESSION");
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

}  // namespace
