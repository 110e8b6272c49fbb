// A long part program run to its end in drawing mode, read, shown,
// interpreted, moved and plotted as F4 and Space do.  Reports the time,
// blocks per second and peak memory.
//
//   millcnc_run_bench             100,000 straight and arc blocks (rounded
//                                 rectangles at varying sizes and depths)
//   millcnc_run_bench --straight  100,000 straight blocks
//   millcnc_run_bench --arc       100,000 arc blocks
//   millcnc_run_bench --big       a 40 MB program of straight blocks (the
//                                 peak memory must not follow its size)
//   millcnc_run_bench --window    the mixed run in the SDL window (a private
//                                 Xvfb when one can be started, else $DISPLAY)
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "millcnc/controller.h"
#include "millcnc/motion.h"
#include "plat/platform.h"
#include "plat/session_run.h"
#include "plat/testing.h"
#include "plat/xserver.h"

namespace {

constexpr int kBlocks = 100000;
constexpr std::size_t kBigBytes = 40u << 20;

std::string number(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", double(v));
  std::string s(b);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

enum class Kind { Mixed, Straight, Arc, Big };

// The program is written to the work program file as it is made, a chunk
// at a time, so that the bench itself holds none of it.
struct ProgramWriter {
  plat::testing::LineWriter out;
  int n = 0;
  std::size_t width = 0;  // lines padded with a comment to this width
  ProgramWriter() { plat::testing::open_lines(out, millcnc::kWorkProgram); }
  void block(const std::string& words) {
    std::string line = "N" + std::to_string(++n) + words;
    if (line.size() + 2 < width) line += " '" + std::string(width - line.size() - 2, '-');
    plat::testing::add_line(out, line);
  }
  void close() { plat::testing::close_lines(out); }
};

// Loops around a rectangle whose size and depth change from loop to loop:
// four lines and four quarter arcs (radius 10), four lines only, or four
// quarter arcs of circles of changing radius.
void write_program(Kind kind, int& blocks, std::size_t& bytes) {
  ProgramWriter p;
  if (kind == Kind::Big) p.width = 60;  // fewer blocks to the 40 MB
  p.block("G90G17G0X0Y-10Z5");
  p.block("G1Z-1F1000");
  const auto more = [&] {
    return kind == Kind::Big ? p.out.bytes < kBigBytes : p.n < kBlocks - 1;
  };
  for (int loop = 0; more(); ++loop) {
    const float w = 40 + float(loop % 7) * 5, h = 30 + float(loop % 5) * 4;
    const std::string z = "Z" + number(-1 - float(loop % 3) * 0.5f);
    const std::string f = "F" + std::to_string(800 + loop % 5 * 100);
    switch (kind) {
      case Kind::Mixed:
        p.block("G1X" + number(w) + "Y-10" + z + f);
        p.block("G3X" + number(w + 10) + "Y0I" + number(w) + "J0");
        p.block("G1Y" + number(h));
        p.block("G3X" + number(w) + "Y" + number(h + 10) + "I" + number(w) + "J" + number(h));
        p.block("G1X0");
        p.block("G3X-10Y" + number(h) + "I0J" + number(h));
        p.block("G1Y0");
        p.block("G3X0Y-10I0J0");
        break;
      case Kind::Straight:
      case Kind::Big:
        p.block("G1X" + number(w) + "Y-10" + z + f);
        p.block("G1Y" + number(h));
        p.block("G1X0");
        p.block("G1Y-10");
        break;
      case Kind::Arc: {
        // Quarter arcs about (0, 0) from (0, -r) round to it again.
        const std::string r = number(10 + float(loop % 3) * 2);
        p.block("G3X" + r + "Y0I0J0" + z + f);
        p.block("G3X0Y" + r + "I0J0");
        p.block("G3X-" + r + "Y0I0J0");
        p.block("G3X0Y-" + r + "I0J0");
        break;
      }
    }
  }
  p.block("M2");
  p.close();
  blocks = p.n;
  bytes = p.out.bytes;
}

long peak_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

namespace ps = plat::support;

// Writes the program of `kind`, runs it to its end and prints the figures;
// false when the run did not end as it should.
bool run(Kind kind, bool window) {
  int blocks = 0;
  std::size_t bytes = 0;
  write_program(kind, blocks, bytes);
  using millcnc::ctl;
  millcnc::reset_state();
  plat::screen_mode();
  millcnc::init_controller();
  millcnc::plot_tool_path(millcnc::kPlotFirst);
  millcnc::main_loop_pass();  // opens the work program

  // F4, then Space: the drawing run goes on without stopping.
  ctl.flags.running = 1;
  ctl.flags.drawing = 1;
  ctl.flags.continuous = 1;
  ctl.flags.machine_zero = 1;
  const auto t0 = std::chrono::steady_clock::now();
  millcnc::run_program(3);
  const double s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  const bool ended = ctl.flags.running == 0 && ctl.stop_code == 0;
  const char* name = window                  ? "window"
                     : kind == Kind::Straight ? "headless, straight"
                     : kind == Kind::Arc      ? "headless, arcs"
                     : kind == Kind::Big      ? "headless, 40 MB"
                                              : "headless";
  std::fflush(stdout);
  std::printf("run_bench (%s): %d blocks (%zu bytes) in drawing mode: %.3f s, %.0f blocks/s, "
              "peak memory %ld KiB, %s\n",
              name, blocks, bytes, s, blocks / s, peak_kib(),
              ended ? "ran to its end" : "DID NOT END");
  std::fflush(stdout);
  return ended;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string arg = argc > 1 ? argv[1] : "";
  const bool window = arg == "--window";
  const Kind kind = arg == "--straight" ? Kind::Straight
                    : arg == "--arc"    ? Kind::Arc
                    : arg == "--big"    ? Kind::Big
                                        : Kind::Mixed;
  if (window) {
    if (!ps::prepare_window_bench("run_bench")) return 0;
    plat::start(argc, argv, "millcnc");
  } else {
    plat::testing::init_headless("millcnc");
    plat::testing::set_idle_limit(0);
  }

  bool ok = true;
  if (window || !arg.empty()) {
    ok = run(kind, window);
  } else {
    // All of them, the large program last: the peak memory it reports is
    // that of the whole process.
    for (const Kind k : {Kind::Mixed, Kind::Straight, Kind::Arc, Kind::Big})
      ok = run(k, false) && ok;
  }
  std::exit(ok ? 0 : 1);
}
