// Cost of the display core's drawing into memory: a full-screen redraw (a
// clear, a filled frame and every text cell printed) and 10,000 text cells.
// Presenting a frame belongs to the back ends and is measured there.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "plat/platform.h"

namespace {

template <class F>
double per_call_us(int calls, F&& f) {
  f(0);  // warm up
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) f(i);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / calls;
}

volatile std::uint8_t g_sink;

}  // namespace

int main() {
  plat::screen_mode();
  const std::string row80(80, 'W');

  // Alternating colours so that every pass really changes every pixel.
  const double redraw = per_call_us(200, [&](int i) {
    plat::clear_screen();
    plat::fill_box(0, 0, 639, 479, 1 + (i & 1));
    plat::set_color(14 - (i & 1));
    for (int r = 1; r <= plat::kRows; ++r) plat::print_at(r, 1, row80);
    g_sink = plat::framebuffer()[i % (640 * 480)];
  });

  const double cells = per_call_us(200, [&](int i) {
    plat::set_color(2 + (i & 1));
    for (int n = 0; n < 10000; n += 80) plat::print_at(1 + (n / 80) % plat::kRows, 1, row80);
  });

  const double clear = per_call_us(1000, [&](int i) {
    plat::set_viewport(0, 0, 639, 479);
    plat::clear_viewport(i & 1);
  });

  std::printf("full-screen redraw (clear, fill, 2400 cells): %10.1f us\n", redraw);
  std::printf("10,000 text cells:                            %10.1f us\n", cells);
  std::printf("full-screen clear:                            %10.1f us\n", clear);
  return 0;
}
