// The hand-over from the launcher to the milling editor in a real window,
// under a private X server: the screen where the window is is read as fast
// as the server gives it, from the click on the machine type until the
// editor's screen stands, and no picture read shows an empty window (one
// colour all over) between the launcher's screen and the editor's.  The
// time between the two screens (the start itself) is printed.  Skipped
// when Xvfb, xdotool or xwd is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../../millcnc/tests/chain_script.h"
#include "../../millcnc/tests/window_fixture.h"

// Last: Xlib's macros (None, Bool, ...) would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace ps = plat::support;

double now_ms() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// One read of the 640 x 480 area at (x, y) of the screen.
XImage* grab(Display* d, int x, int y) {
  return XGetImage(d, DefaultRootWindow(d), x, y, 640, 480, AllPlanes, ZPixmap);
}

// The pixels of a read, 0xRRGGBB; the read is freed.
bool pixels(XImage* img, std::vector<unsigned>& out) {
  if (!img) return false;
  out.resize(640u * 480u);
  for (int yy = 0; yy < 480; ++yy)
    for (int xx = 0; xx < 640; ++xx)
      out[std::size_t(yy) * 640 + std::size_t(xx)] =
          static_cast<unsigned>(XGetPixel(img, xx, yy)) & 0xFFFFFFu;
  XDestroyImage(img);
  return true;
}

// The share of pixels of the commonest colour.
double one_colour_share(const std::vector<unsigned>& px) {
  std::map<unsigned, int> n;
  int most = 0;
  for (unsigned c : px) most = std::max(most, ++n[c]);
  return double(most) / double(px.size());
}

// A window of the list of the root's children may be gone by the time its
// attributes or name are asked for (the launcher's, as it starts the
// editor): the request fails and the window counts as not mapped, where
// Xlib's own handler would end the test.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The name of the program whose window is mapped on the screen now ("" for
// none: the desktop shows).
std::string mapped_program(Display* d) {
  Window root_ret, parent;
  Window* children = nullptr;
  unsigned n = 0;
  std::string name;
  if (!XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &children, &n)) return name;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    char* title = nullptr;
    if (XFetchName(d, children[i], &title) && title) {
      name = title;
      XFree(title);
    }
  }
  if (children) XFree(children);
  return name;
}

class HandOver : public window_test::WindowTest {};

TEST_F(HandOver, NoEmptyWindowBetweenTheLauncherAndTheEditor) {
  const std::string logs = ps::make_temp_dir();
  Display* d = XOpenDisplay(x_.display.c_str());
  ASSERT_NE(d, nullptr);
  // The window opens centred: 640 x 480 on 1024 x 768.
  const int wx = (1024 - 640) / 2, wy = (768 - 480) / 2;
  const XErrorHandler xlib_handler = XSetErrorHandler(ignore_x_error);
  std::vector<unsigned> frame;
  pid_ = ps::spawn({ps::bin_path("cncmenu")},
                   {display_, "CNC_BACKEND=sdl", "CNC_SESSION", "CNC_WINDOW_STATE",
                    "CNC_DOS_ROOT=" + chain::prepare_root(), "CNC_LOG_DIR=" + logs,
                    "CNC_WINDOW_SCALE=1", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                   logs + "/output.log");
  ASSERT_GT(pid_, 0);
  const std::string win = window("cncmenu");
  ASSERT_FALSE(win.empty()) << ps::read_file(logs + "/output.log");
  ps::pause_ms(1000);
  // The press on the machine type (held as a hand holds it) starts the editor.
  xdotool({"mousemove", "--window", win, std::to_string(chain::kMilling.x),
           std::to_string(chain::kMilling.y)});
  ps::pause_ms(80);
  const double pressed = now_ms();
  xdotool({"mousedown", "1"});

  // Each read: the launcher's window, the desktop, the editor's window
  // empty (one colour all over) or showing a picture.
  enum Kind { kLauncher, kDesktop, kEmpty, kEditor };
  struct Read {
    double ms;
    Kind kind;
  };
  std::vector<Read> reads;
  std::vector<std::vector<unsigned>> editor_pictures;
  double last_change = now_ms();
  bool up = false;
  while (now_ms() - pressed < 15000) {
    if (!up && now_ms() - pressed > 150) {
      up = ps::spawn({"xdotool", "mouseup", "1"}, {display_}) > 0;
    }
    // The windows mapped and the picture are of one instant: the server
    // does nothing else between the two.
    XGrabServer(d);
    const std::string shown = mapped_program(d);
    XImage* read = grab(d, wx, wy);
    XUngrabServer(d);
    XFlush(d);
    if (!pixels(read, frame)) break;
    Kind k;
    if (shown == "cncmenu") k = kLauncher;
    else if (shown != "millcad") k = kDesktop;
    else if (one_colour_share(frame) > 0.995) k = kEmpty;
    else k = kEditor;
    reads.push_back({now_ms(), k});
    if (k == kEditor && (editor_pictures.empty() || editor_pictures.back() != frame)) {
      editor_pictures.push_back(frame);
      last_change = now_ms();
    }
    // The editor's screen has stood for a second.
    if (!editor_pictures.empty() && now_ms() - last_change > 1000) break;
  }
  XCloseDisplay(d);
  XSetErrorHandler(xlib_handler);
  ASSERT_FALSE(editor_pictures.empty()) << ps::read_file(logs + "/output.log");
  double last_launcher = pressed, first_editor = 0;
  int empty = 0;
  for (const Read& r : reads) {
    if (r.kind == kLauncher) last_launcher = r.ms;
    if (r.kind == kEditor && first_editor == 0) first_editor = r.ms;
    if (r.kind == kEmpty && first_editor == 0) ++empty;
  }
  std::string timeline;  // each change of kind: its letter and the time after the press
  for (std::size_t i = 0; i < reads.size(); ++i)
    if (i == 0 || reads[i].kind != reads[i - 1].kind)
      timeline += std::string(1, "LDEP"[reads[i].kind]) + std::to_string(int(reads[i].ms - pressed)) + " ";
  EXPECT_EQ(empty, 0) << "reads of an empty window between the two screens: " << timeline;
  std::printf("hand-over: %zu reads, %d of an empty window, %.0f ms from the launcher's "
              "last picture to the editor's first, %zu editor pictures (%s)\n",
              reads.size(), empty, first_editor - last_launcher, editor_pictures.size(),
              timeline.c_str());
}

}  // namespace
