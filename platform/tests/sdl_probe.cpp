// A small window program for the SDL smoke test and the benchmarks.
//
// Draws a test picture, then waits for one key and one left click and shows
// them on row 2 and row 3.  Once both have come it waits until its window
// has been presented, writes <CNC_PROBE_OUT>/fb.raw (the 640x480 attributes
// followed by the 16 x 3 six-bit palette entries), <CNC_PROBE_OUT>/events
// (the two lines shown) and <CNC_PROBE_OUT>/done,
// and idles until it is killed or gets 'q'.  With CNC_PROBE_IDLE=1 it only
// idles in its main loop (the idle-CPU benchmark).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plat/platform.h"

namespace {

void picture() {
  plat::screen_mode();
  plat::set_palette(9, 10, 20, 63);
  for (int i = 0; i < 16; ++i) plat::fill_box(i * 40, 400, i * 40 + 39, 479, i);
  plat::circle(320, 240, 100, 14);
  plat::line(0, 0, 639, 399, 12);
  plat::print_at(1, 1, "plat_sdl_probe: press a key, then click");
}

bool write_snapshot(const std::string& dir, const std::string& events) {
  std::FILE* f = std::fopen((dir + "/fb.raw").c_str(), "wb");
  if (!f) return false;
  std::fwrite(plat::framebuffer(), 1, plat::kScreenW * plat::kScreenH, f);
  unsigned char pal[48];
  for (int i = 0; i < 16; ++i) {
    int r, g, b;
    plat::get_palette(i, r, g, b);
    pal[i * 3] = static_cast<unsigned char>(r);
    pal[i * 3 + 1] = static_cast<unsigned char>(g);
    pal[i * 3 + 2] = static_cast<unsigned char>(b);
  }
  std::fwrite(pal, 1, sizeof pal, f);
  std::fclose(f);
  f = std::fopen((dir + "/events").c_str(), "wb");
  if (!f) return false;
  std::fputs(events.c_str(), f);
  std::fclose(f);
  f = std::fopen((dir + "/done").c_str(), "wb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  plat::start(argc, argv, "plat_sdl_probe");
  picture();
  const char* idle = std::getenv("CNC_PROBE_IDLE");
  if (idle && *idle == '1') {
    for (;;) {
      std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
      plat::mouse_driver(ax, bx, cx, dx);
      if (plat::inkey() == "q") plat::end_program();
    }
  }
  const char* out = std::getenv("CNC_PROBE_OUT");
  std::string key, events;
  bool clicked = false;
  while (key.empty() || !clicked) {
    const std::string k = plat::inkey();
    if (!k.empty() && key.empty()) {
      key = k;
      char line[80];
      std::snprintf(line, sizeof line, "key %d %d", static_cast<unsigned char>(k[0]),
                    k.size() > 1 ? static_cast<unsigned char>(k[1]) : 0);
      plat::print_at(2, 1, line);
      events += std::string(line) + "\n";
    }
    std::int16_t ax = 5, bx = 0, cx = 0, dx = 0;
    plat::mouse_driver(ax, bx, cx, dx);
    if (bx > 0 && !clicked) {
      clicked = true;
      char line[80];
      std::snprintf(line, sizeof line, "click %d %d", cx, dx);
      plat::print_at(3, 1, line);
      events += std::string(line) + "\n";
      plat::fill_box(cx - 2, dx - 2, cx + 2, dx + 2, 10);
    }
  }
  // Let the last drawing reach the window (frames are at most 60 a second).
  const double t0 = plat::timer();
  for (double t = t0; t - t0 < 0.3 && t >= t0; t = plat::timer()) (void)plat::inkey();
  if (out && *out) write_snapshot(out, events);
  for (;;) {
    if (plat::wait_key() == "q") plat::end_program();
  }
}
