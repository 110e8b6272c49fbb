// A 40 MB cutting program drawn headless to its end (F4, then Space): the
// memory the controller needs must not follow the size of the program it
// reads.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "cutcnc/controller.h"
#include "plat/testing.h"

// Writes a program of just over 40 MB line by line, runs it in drawing mode and reads the peak
// memory of the process. The peak covers the writing too, so the text must never be held in one
// string. The exit status is 0 only when the program ended and the peak stayed under the goal; the
// time is only printed.
int main() {
  plat::testing::init_headless("cutcnc");
  plat::testing::set_idle_limit(0);
  // Fmax 4000, 100 counts per mm, a 10 ms quantum.
  plat::file_write_all(cutcnc::kParameterFile,
                       "0, 0, 0, 0, 0, 10, 0, 4000\r\n100, 100, 0, 0, 0, 0, 0, 0, 0, 0\r\n"
                       "0, 0, 0, 0, 0\r\n0, 0, 0, 0, 0\r\n");
  plat::screen_mode();
  cutcnc::reset_state();
  cutcnc::load_port_settings();
  cutcnc::init_controller();

  constexpr std::size_t kBytes = 40u << 20;
  const std::string path = "c:\\sklad\\BIG.SOR";
  plat::testing::LineWriter w;
  plat::testing::open_lines(w, path);
  plat::testing::add_line(w, "G90");
  int blocks = 1;
  for (int i = 0; w.bytes < kBytes; ++i, ++blocks) {
    // x runs 0, 10, 20, 30, 40, 30, 20, 10, so each block differs from the last. For i = 13, x is
    // (4 - 1) * 10 = 30 and y is 10 + 1 = 11, written N14G1X30.25Y11.5F2000.
    const int x = (i % 8 < 4 ? i % 4 : 4 - i % 4) * 10, y = (i % 2) * 10 + (i / 8) % 5;
    plat::testing::add_line(w, "N" + std::to_string(i % 30000 + 1) + "G1X" + std::to_string(x) +
                                   ".25Y" + std::to_string(y) + ".5F2000");
  }
  plat::testing::add_line(w, "M2");
  const std::size_t bytes = w.bytes;
  plat::testing::close_lines(w);

  using cutcnc::ctl;
  cutcnc::open_program(path);
  ctl.program_path = path;
  // Set by hand before the run, so finding it 0 afterwards shows that the run itself cleared it.
  ctl.flags.running = 1;
  ctl.flags.drawing = 1;
  ctl.flags.continuing = 1;
  const auto t0 = std::chrono::steady_clock::now();
  cutcnc::run_program(3);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const bool ended = ctl.flags.running == 0;
  std::printf("big_program (cutting table, headless): %d blocks (%zu bytes) in drawing mode: "
              "%.3f s, peak memory %ld KiB (goal under 25 MB), %s\n",
              blocks + 1, bytes, s, u.ru_maxrss, ended ? "ran to its end" : "DID NOT END");
  // ru_maxrss is in KiB on Linux, so the limit is 25600.
  return u.ru_maxrss < 25 * 1024 && ended ? 0 : 1;
}
