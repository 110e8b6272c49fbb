// A small program for the scripted-session tests.  Its name is the name it
// was started under (argv[0] without directory and ".exe"), so that a start
// in place of c:\probe\second.exe (which it lets the platform start as this
// binary) shows "second".
//
// Row 1 "probe <name>", row 2 the last key (hex bytes), row 3 the mouse
// (function 3), row 4 the left button's presses (function 5), row 5 the keys
// typed so far.  Keys:  x start c:\probe\second.exe in place;  y start
// c:\probe\third.exe, a path the platform does not start;  l a line
// input, shown on row 8;  b busy for ever (draws, polls, never idle);
// s spins for ever without polling;  t the time on row 9;  p port 379h on
// row 10 and writes 55h to port 378h;  r reads port 379h ten times;  q ends
// the program.
#include <cstdio>
#include <string>

#include "plat/platform.h"
#include "plat/testing.h"

namespace {

std::string hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X", c);
    out += b;
  }
  return out;
}

std::string name_from(const char* argv0) {
  std::string n = argv0 ? argv0 : "probe";
  const auto slash = n.rfind('/');
  if (slash != std::string::npos) n = n.substr(slash + 1);
  if (n.size() > 4 && n.substr(n.size() - 4) == ".exe") n.resize(n.size() - 4);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = name_from(argc > 0 ? argv[0] : nullptr);
  plat::testing::allow_program("c:\\probe\\second.exe", "plat_session_probe");
  plat::start(argc, argv, name);
  plat::screen_mode();
  plat::print_at(1, 1, "probe " + name);
  std::int16_t ax = 1, bx = 0, cx = 0, dx = 0;
  plat::mouse_driver(ax, bx, cx, dx);
  std::string typed;
  int presses = 0;
  for (;;) {
    const std::string k = plat::inkey();
    ax = 3;
    plat::mouse_driver(ax, bx, cx, dx);
    char line[80];
    std::snprintf(line, sizeof line, "mouse %d %d %d   ", cx, dx, bx);
    plat::print_at(3, 1, line);
    ax = 5;
    bx = 0;
    plat::mouse_driver(ax, bx, cx, dx);
    if (bx > 0) {
      presses += bx;
      std::snprintf(line, sizeof line, "presses %d at %d %d   ", presses, cx, dx);
      plat::print_at(4, 1, line);
    }
    if (k.empty()) continue;
    plat::print_at(2, 1, "key " + hex(k) + "    ");
    if (k.size() == 1 && static_cast<unsigned char>(k[0]) >= 32) {
      typed += k;
      plat::print_at(5, 1, typed);
    }
    if (k == "x") {
      plat::run_in_place("c:\\probe\\second.exe");
      plat::print_at(6, 1, "exec failed");
    } else if (k == "y") {
      plat::run_in_place("c:\\probe\\third.exe");
      plat::print_at(6, 1, "exec failed");
    } else if (k == "l") {
      plat::locate(7, 1);
      const std::string s = plat::line_input();
      plat::print_at(8, 1, "line [" + s + "]");
    } else if (k == "b") {
      for (int c = 0;; c = (c + 1) & 15) {
        plat::pset(639, 479, c);
        (void)plat::inkey();
      }
    } else if (k == "s") {
      for (;;) plat::empty_loop(1, 1000);
    } else if (k == "t") {
      std::snprintf(line, sizeof line, "time %s %.2f", plat::time_of_day().c_str(),
                    plat::timer());
      plat::print_at(9, 1, line);
    } else if (k == "p") {
      std::snprintf(line, sizeof line, "port %02X", plat::inp(0x379));
      plat::print_at(10, 1, line);
      plat::outp(0x378, 0x55);
    } else if (k == "r") {
      for (int i = 0; i < 10; ++i) (void)plat::inp(0x379);
    } else if (k == "q") {
      plat::end_program();
    }
  }
}
