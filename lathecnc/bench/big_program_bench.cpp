// A 40 MB turning program drawn headless to its end: the memory the lathe
// needs must not follow the size of the program it reads.
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "drawing_run.h"
#include "lathecnc/controller.h"
#include "plat/testing.h"

int main() {
  plat::testing::init_headless("lathecnc");
  lathecnc::bench::start_lathe();

  constexpr std::size_t kBytes = 40u << 20;
  // Lines are added one by one, as a single 40 MB string would by itself push the peak measured
  // below over the goal.
  plat::testing::LineWriter w;
  plat::testing::open_lines(w, lathecnc::kWorkProgram);
  plat::testing::add_line(w, "%");
  plat::testing::add_line(w, "N4G90G94M3S500F200");
  int blocks = 2;
  // Block numbers wrap: i = 399999 gives N800004, i = 400000 gives N6 again, below the closing
  // N800010. Every fourth block is an arc; i = 3 gives N12G2Z-3.125X46.5R30.
  for (int i = 0; w.bytes < kBytes; ++i, ++blocks)
    plat::testing::add_line(w, "N" + std::to_string(6 + 2 * (i % 400000)) +
                                   (i % 4 == 3 ? "G2" : "G1") + "Z-" + std::to_string(i % 200) +
                                   ".125X" + std::to_string(40 + (i % 7) * 2) + ".5" +
                                   (i % 4 == 3 ? "R30" : ""));
  plat::testing::add_line(w, "N800010M5M2");
  const std::size_t bytes = w.bytes;
  plat::testing::close_lines(w);

  const double s = lathecnc::bench::draw_work_program();
  // ru_maxrss is the high-water mark of the whole process, in KiB on Linux, so writing the program
  // counts too.
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("big_program (lathe, headless): %d blocks (%zu bytes) in drawing mode: %.3f s, "
              "peak memory %ld KiB (goal under 25 MB), %s\n",
              blocks + 1, bytes, s, u.ru_maxrss,
              lathecnc::ctl.flags.running == 0 ? "ran to its end" : "DID NOT END");
  // The time is only printed; the exit status depends on memory below 25600 KiB and a cleared
  // running flag.
  return u.ru_maxrss < 25 * 1024 && lathecnc::ctl.flags.running == 0 ? 0 : 1;
}
