// The SDL2 back end: a resizable window showing the framebuffer integer-
// scaled and letterboxed, the keyboard (text input for characters, key-down
// for the editing and function keys, key-down and key-up for port 60h), the
// mouse in screen pixels and the pointer drawn over the picture (the host's
// pointer until the program first shows its own).  A frame is presented from
// a poll when the screen changed and the last one is at least 17 ms old (60
// a second at most): only the rows whose pixels changed and the pointer's
// old and new squares are converted and sent.  A poll that finds nothing new
// while the program idles sleeps a millisecond, longer the longer it idles;
// pointer moves alone do not end that back-off.  The window's place, size
// and maximised state pass to the program started in this one's place.  The
// window is shown only once the program's first screen is drawn (it waits
// for input, or half a second has gone by and the screen shows more than
// one colour; five seconds at the latest), so a start in place shows no
// empty window.  A lost connection to the display ends the program at once
// (its exit handlers run, the window is not touched again).
#include "sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"
#include "plat/platform.h"

namespace plat::sdl {
namespace {

constexpr Uint64 kFrameMs = 17;  // at most 60 frames a second
constexpr int kLongIdlePolls = 200;  // about 0.2 s of idling
constexpr int kLongIdleWaitMs = 4;
constexpr int kLongerIdlePolls = 500;  // a second or two
constexpr int kLongerIdleWaitMs = 8;
// A program busy for a moment after a pointer move (a read-out following
// it) is not busy with work of its own: its idle back-off goes on.
constexpr Uint64 kMotionMs = 100;
constexpr Uint32 kMovingWaitMs = 8;
// A program still busy this long after its window was made shows what it
// has drawn so far, once its screen is more than one colour: a program slow
// to start (a loaded machine) has often drawn nothing yet, and its window
// shown then would stand empty until the screen comes.
constexpr Uint64 kShowWhenDrawnMs = 500;
// A program busy this long with a screen of one colour shows it as it is.
constexpr Uint64 kShowAtLatestMs = 5000;

// The pointer: 'X' outline (black), '.' body (white), hot spot top left.
constexpr const char* kArrow[] = {
    "X", "XX", "X.X", "X..X", "X...X", "X....X", "X.....X", "X......X", "X.......X",
    "X........X", "X.....XXXXX", "X..X..X", "X.X X..X", "XX  X..X", "X    X..X",
    "     X..X", "      XX",
};

// Where the window is and how large, kept across a program start in place
// so that the chain of programs looks like one window: the normal (not
// maximised) frame position and size, and whether it is maximised.
struct Placement {
  int x = 0, y = 0, w = 0, h = 0;
  bool maximised = false;
  bool known = false;
};
constexpr const char* kPlacementVariable = "CNC_WINDOW_STATE";

struct Window {
  SDL_Window* win = nullptr;
  bool shown = false;      // mapped: the first picture is drawn
  Uint64 created = 0;      // ticks when the window was made
  bool closing = false;    // close() is taking the window down
  Placement normal;
  bool own_pointer = false;  // the program has shown its pointer
  int scale = 1, offx = 0, offy = 0, surf_w = 0, surf_h = 0;
  std::uint64_t shown_generation = ~0ULL;
  int shown_x = -1, shown_y = -1;
  bool shown_pointer = false;
  std::array<Uint32, 16> shown_map{};  // the palette as last presented
  // The screen generation last found of one colour before the window was
  // shown (the screen is looked at again only when it changed).
  std::uint64_t blank_generation = ~0ULL;
  bool dirty = true;
  Uint64 last_present = 0;
  int idle_streak = 0;
  Uint64 last_motion = 0;  // ticks of the last pointer move
  std::vector<Uint32> line;
  // A quick click can go down and up between two reads of the mouse; its
  // release waits until the program has read the button down a few times
  // (30 ms at least, 300 ms at most), as a hand's click would be seen.
  int pending_release = 0;
  Uint64 press_ticks[2] = {0, 0};
  std::int64_t press_reads[2] = {0, 0};
};

Window g;
bool g_connected = false;  // SDL's video is up

// The display named in the environment, for messages.
std::string display_name() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return {};
}

// The connection to the X server is gone (Xlib's I/O error handler, which
// must not return).  The program ends with status 1: its exit handlers run
// (the cutting table's valves are set off there), but the window is never
// touched again, since every call on the dead connection would end here
// once more.  Should the loss come while the window is being closed (in
// the exit handlers already), the fault bytes stand in for the handlers not
// yet run.
[[noreturn]] void display_lost() {
  const bool closing = g.closing;
  g.win = nullptr;
  g_connected = false;
  std::fprintf(stderr, "%s: the connection to the display %s was lost\n",
               program_name().c_str(), display_name().c_str());
  if (closing) {
    rt::write_fault_port_bytes();
    rt::logs_flush();
    std::fflush(nullptr);
    std::_Exit(1);
  }
  std::exit(1);
}

extern "C" int on_display_io_error(void*) { display_lost(); }

void quiet_log(void*, int, SDL_LogPriority, const char*) {}

std::uint8_t make_for(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    const char name[2] = {static_cast<char>('A' + (sc - SDL_SCANCODE_A)), 0};
    return rt::key_by_name(name)->make;
  }
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return static_cast<std::uint8_t>(0x02 + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return static_cast<std::uint8_t>(0x3B + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_END: case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_UP: case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_DOWN: case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 0x1D;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 0x38;
    default: return 0;
  }
}

bool is_keypad_digit(SDL_Scancode sc) {
  return (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) || sc == SDL_SCANCODE_KP_PERIOD;
}

// What a key-down puts into the buffer itself; characters come as text input.
std::string keydown_bytes(const SDL_KeyboardEvent& k, std::uint8_t make) {
  const SDL_Scancode sc = k.keysym.scancode;
  const Uint16 mod = k.keysym.mod;
  if (is_keypad_digit(sc)) {
    if (mod & KMOD_NUM) return {};  // digits arrive as text
    return make == 0x4C ? std::string() : rt::key_for_scan(make);
  }
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return std::string(1, static_cast<char>(1 + (sc - SDL_SCANCODE_A)));
  switch (make) {
    case 0x1C: case 0x01: case 0x0E: case 0x0F:
    case 0x48: case 0x50: case 0x4B: case 0x4D: case 0x47: case 0x4F:
    case 0x49: case 0x51: case 0x52: case 0x53: case 0x57: case 0x58:
      return rt::key_for_scan(make);
    default:
      if (make >= 0x3B && make <= 0x44) return rt::key_for_scan(make);
      return {};
  }
}

void to_logical(int wx, int wy, int& x, int& y) {
  const int s = g.scale > 0 ? g.scale : 1;
  x = (wx - g.offx) / s;
  y = (wy - g.offy) / s;
  if (wx < g.offx) x = 0;
  if (wy < g.offy) y = 0;
}

int button_bit(Uint8 b) {
  if (b == SDL_BUTTON_LEFT) return 1;
  if (b == SDL_BUTTON_RIGHT) return 2;
  return 0;
}

bool click_seen(int k, bool waited_long) {
  const Uint64 held = SDL_GetTicks64() - g.press_ticks[k];
  if (waited_long && held >= 300) return true;
  return rt::mouse_reads() >= g.press_reads[k] + 3 && held >= 30;
}

void release_seen_clicks() {
  for (int k = 0; k < 2; ++k) {
    const int bit = 1 << k;
    if ((g.pending_release & bit) && click_seen(k, true)) {
      g.pending_release &= ~bit;
      rt::mouse_set_buttons(rt::mouse_buttons() & ~bit);
    }
  }
}

// The normal geometry, while the window is neither maximised nor minimised.
void note_placement() {
  if (!g.win) return;
  const Uint32 flags = SDL_GetWindowFlags(g.win);
  if (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN)) return;
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(g.win, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  SDL_GetWindowPosition(g.win, &g.normal.x, &g.normal.y);
  g.normal.x -= left;  // the frame's corner, where a new window is placed
  g.normal.y -= top;
  SDL_GetWindowSize(g.win, &g.normal.w, &g.normal.h);
  g.normal.known = true;
}

// The placement the program before this one handed over ("" when none):
// "x y w h maximised".  The value comes from the environment, so each
// number is read whole and checked before it is narrowed: one that does
// not fit is refused, never wrapped, and the window is placed afresh.
Placement handed_placement() {
  Placement p;
  const char* text = std::getenv(kPlacementVariable);
  if (!text) return p;
  long v[5] = {};
  for (long& n : v) {
    char* end = nullptr;
    errno = 0;
    n = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE) return p;
    text = end;
  }
  const auto within = [](long n, long lo, long hi) { return n >= lo && n <= hi; };
  if (within(v[0], -65536, 65536) && within(v[1], -65536, 65536) &&
      within(v[2], kScreenW, 16384) && within(v[3], kScreenH, 16384)) {
    p.x = static_cast<int>(v[0]);
    p.y = static_cast<int>(v[1]);
    p.w = static_cast<int>(v[2]);
    p.h = static_cast<int>(v[3]);
    p.maximised = v[4] != 0;
    p.known = true;
  }
  return p;
}

void hand_over_placement() {
  if (!g.normal.known) return;
  const bool maximised = (SDL_GetWindowFlags(g.win) & SDL_WINDOW_MAXIMIZED) != 0;
  char text[96];
  std::snprintf(text, sizeof text, "%d %d %d %d %d", g.normal.x, g.normal.y, g.normal.w,
                g.normal.h, maximised ? 1 : 0);
  ::setenv(kPlacementVariable, text, 1);
}

// Puts the picture; `map_window` (show()) sends the request to map the window
// right before the put.
void present(bool map_window = false);

// Maps the window with its first picture: the picture is made in the
// window's surface first (making the surface waits for the server), the
// map goes out with the request that puts it (present()), so the server
// never shows the window empty between the two.  SDL_ShowWindow, which
// would wait until the window is mapped, then finds it mapped.
void show() {
  if (!g.win || g.shown) return;
  g.shown = true;
  g.dirty = true;
  present(true);
  SDL_ShowWindow(g.win);
  note_placement();
}

void handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      end_program();
    case SDL_WINDOWEVENT:
      g.dirty = true;
      note_placement();
      break;
    case SDL_KEYDOWN: {
      const std::uint8_t make = make_for(e.key.keysym.scancode);
      rt::press_key(make, keydown_bytes(e.key, make));
      break;
    }
    case SDL_KEYUP:
      rt::release_key(make_for(e.key.keysym.scancode));
      break;
    case SDL_TEXTINPUT: {
      if (SDL_GetModState() & KMOD_CTRL) break;  // Ctrl+letter came as key-down
      for (char c : from_utf8(e.text.text)) rt::press_key(0, std::string(1, c));
      break;
    }
    case SDL_MOUSEMOTION: {
      g.last_motion = SDL_GetTicks64();
      int x, y;
      to_logical(e.motion.x, e.motion.y, x, y);
      rt::mouse_move_to(x, y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int bit = button_bit(e.button.button);
      if (!bit) break;
      int x, y;
      to_logical(e.button.x, e.button.y, x, y);
      rt::mouse_move_to(x, y);
      const int b = rt::mouse_buttons();
      const int k = bit == 1 ? 0 : 1;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        g.pending_release &= ~bit;
        g.press_ticks[k] = SDL_GetTicks64();
        g.press_reads[k] = rt::mouse_reads();
        rt::mouse_set_buttons(b | bit);
      } else if (!click_seen(k, false)) {
        g.pending_release |= bit;
      } else {
        rt::mouse_set_buttons(b & ~bit);
      }
      break;
    }
    default:
      break;
  }
}

void present(bool map_window) {
  if (!g.win) return;
  SDL_Surface* surf = SDL_GetWindowSurface(g.win);
  if (!surf) return;
  const int s = std::max(1, std::min(surf->w / kScreenW, surf->h / kScreenH));
  const int offx = (surf->w - kScreenW * s) / 2, offy = (surf->h - kScreenH * s) / 2;
  const bool geometry = s != g.scale || offx != g.offx || offy != g.offy ||
                        surf->w != g.surf_w || surf->h != g.surf_h;
  g.scale = s;
  g.offx = std::max(0, offx);
  g.offy = std::max(0, offy);
  g.surf_w = surf->w;
  g.surf_h = surf->h;

  const std::uint8_t* pal = detail::palette_rgb6();
  std::array<Uint32, 16> map{};
  for (int i = 0; i < 16; ++i) {
    auto c8 = [&](int k) {
      const unsigned v = pal[i * 3 + k] & 63u;
      return static_cast<Uint8>((v << 2) | (v >> 4));
    };
    map[i] = SDL_MapRGB(surf->format, c8(0), c8(1), c8(2));
  }
  const Uint32 black = SDL_MapRGB(surf->format, 0, 0, 0);
  const Uint32 white = SDL_MapRGB(surf->format, 255, 255, 255);
  const bool pointer = rt::mouse_pointer_shown();
  const int px = rt::mouse_x(), py = rt::mouse_y();
  if (pointer && !g.own_pointer) {
    g.own_pointer = true;
    SDL_ShowCursor(SDL_DISABLE);
  }

  // A whole frame after a change of window or palette; otherwise only the
  // rows whose pixels changed and the pointer's old and new squares.
  std::array<std::uint8_t, kScreenH> changed{};
  detail::take_changed_rows(changed);
  const bool whole = geometry || g.dirty || map != g.shown_map;
  g.shown_map = map;
  constexpr int kArrowH = static_cast<int>(std::size(kArrow)), kArrowW = 11;
  std::array<int, kScreenH> x1{}, x2{};  // span per row, x1 > x2 for none
  x1.fill(kScreenW);
  x2.fill(-1);
  const auto add = [&](int y0, int y1, int a, int b) {
    for (int y = std::max(0, y0); y <= std::min(kScreenH - 1, y1); ++y) {
      x1[y] = std::min(x1[y], std::max(0, a));
      x2[y] = std::max(x2[y], std::min(kScreenW - 1, b));
    }
  };
  if (whole) {
    add(0, kScreenH - 1, 0, kScreenW - 1);
  } else {
    for (int y = 0; y < kScreenH; ++y)
      if (changed[y]) add(y, y, 0, kScreenW - 1);
    if (g.shown_pointer)
      add(g.shown_y, g.shown_y + kArrowH - 1, g.shown_x, g.shown_x + kArrowW - 1);
    if (pointer) add(py, py + kArrowH - 1, px, px + kArrowW - 1);
  }

  if (whole) SDL_FillRect(surf, nullptr, black);
  if (SDL_MUSTLOCK(surf)) SDL_LockSurface(surf);
  const std::uint8_t* fb = framebuffer();
  g.line.resize(kScreenW);
  const int bpp = surf->format->BytesPerPixel;
  std::vector<SDL_Rect> rects;
  for (int y = 0; y < kScreenH; ++y) {
    if (x1[y] > x2[y]) continue;
    const int l = x1[y], r = x2[y];
    const std::uint8_t* src = fb + static_cast<std::size_t>(y) * kScreenW;
    for (int x = l; x <= r; ++x) g.line[x] = map[src[x] & 15];
    const int ay = y - py;
    if (pointer && ay >= 0 && ay < kArrowH) {
      for (int k = 0; kArrow[ay][k]; ++k) {
        const int x = px + k;
        if (x >= kScreenW) break;
        if (x < l || x > r) continue;
        if (kArrow[ay][k] == 'X') g.line[x] = black;
        else if (kArrow[ay][k] == '.') g.line[x] = white;
      }
    }
    for (int rr = 0; rr < s; ++rr) {
      const int wy = g.offy + y * s + rr;
      if (wy >= surf->h) break;
      Uint8* row = static_cast<Uint8*>(surf->pixels) + static_cast<std::size_t>(wy) * surf->pitch;
      for (int x = l; x <= r; ++x) {
        for (int c = 0; c < s; ++c) {
          const int wx = g.offx + x * s + c;
          if (wx >= surf->w) break;
          Uint8* p = row + static_cast<std::size_t>(wx) * bpp;
          const Uint32 v = g.line[x];
          switch (bpp) {
            case 4: *reinterpret_cast<Uint32*>(p) = v; break;
            case 2: *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(v); break;
            case 3: p[0] = static_cast<Uint8>(v); p[1] = static_cast<Uint8>(v >> 8); p[2] = static_cast<Uint8>(v >> 16); break;
            default: *p = static_cast<Uint8>(v); break;
          }
        }
      }
    }
    // Rows with the same span make one rectangle of the window.
    const SDL_Rect band{g.offx + l * s, g.offy + y * s, (r - l + 1) * s, s};
    if (!rects.empty() && rects.back().x == band.x && rects.back().w == band.w &&
        rects.back().y + rects.back().h == band.y)
      rects.back().h += s;
    else
      rects.push_back(band);
  }
  if (SDL_MUSTLOCK(surf)) SDL_UnlockSurface(surf);
  if (map_window) x11_map_now(g.win);
  if (whole)
    SDL_UpdateWindowSurface(g.win);
  else if (!rects.empty())
    SDL_UpdateWindowSurfaceRects(g.win, rects.data(), static_cast<int>(rects.size()));
  g.shown_generation = detail::screen_generation();
  g.shown_x = px;
  g.shown_y = py;
  g.shown_pointer = pointer;
  g.dirty = false;
  g.last_present = SDL_GetTicks64();
}

// Whether the screen shows more than one colour (something is drawn).
bool screen_drawn() {
  const std::uint64_t generation = detail::screen_generation();
  if (generation == g.blank_generation) return false;
  const std::uint8_t* fb = framebuffer();
  const std::size_t n = static_cast<std::size_t>(kScreenW) * kScreenH;
  const std::uint8_t first = fb[0] & 15;
  for (std::size_t i = 1; i < n; ++i)
    if ((fb[i] & 15) != first) return true;
  g.blank_generation = generation;
  return false;
}

bool needs_present() {
  if (g.dirty || g.shown_generation != detail::screen_generation()) return true;
  const bool pointer = rt::mouse_pointer_shown();
  if (pointer != g.shown_pointer) return true;
  return pointer && (rt::mouse_x() != g.shown_x || rt::mouse_y() != g.shown_y);
}

}  // namespace

bool connect() {
  if (g_connected) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The picture is scaled here already: the plain window framebuffer (X
  // shared memory) is cheaper than a GL texture, and a software GL would
  // add a thread per core.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL's own log lines are not the program's messages.
  SDL_LogSetOutputFunction(quiet_log, nullptr);
  // Without a display SDL would fall back to a driver that shows nothing
  // (offscreen, dummy): those only when asked for by name.  The display
  // named is the one tried (no probing of the other kind, which prints
  // its own complaints).
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  const bool named = set("SDL_VIDEODRIVER");
  const bool x11 = set("DISPLAY"), wayland = set("WAYLAND_DISPLAY");
  if (!named && !x11 && !wayland) {
    std::fprintf(stderr, "no display: set DISPLAY, or CNC_BACKEND=headless for scripted runs\n");
    return false;
  }
  if (!named && x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
  const auto cannot = [] {
    const std::string shown = display_name();
    std::fprintf(stderr, "cannot open display %s\n", shown.empty() ? "(none)" : shown.c_str());
    return false;
  };
  // A display lost while SDL opens it would otherwise reach Xlib's default
  // handler, which prints its own complaint.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (x11 && (!named || std::strcmp(driver, "x11") == 0))
    x11_on_connection_lost_before_connect(on_display_io_error);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return cannot();
  if (!named) {
    const std::string used = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (used == "offscreen" || used == "dummy") {
      SDL_Quit();
      return cannot();
    }
  }
  // Xlib's own handler would exit with the window's shutdown still to come.
  x11_on_connection_lost(on_display_io_error);
  g_connected = true;
  return true;
}

namespace {

bool open(std::string_view title) {
  if (!connect()) return false;
  int scale = 0;
  const std::string want = setting("CNC_WINDOW_SCALE");
  if (!want.empty()) scale = std::clamp(std::atoi(want.c_str()), 1, 8);
  if (scale == 0) {
    SDL_Rect r{};
    scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0)
      while (scale < 8 && kScreenW * (scale + 1) <= r.w * 9 / 10 &&
             kScreenH * (scale + 1) <= r.h * 9 / 10)
        ++scale;
  }
  const std::string t(title);
  g = Window{};
  // A start in place: where the window before was, as large, maximised or
  // not.  The variable is not handed on to the outside editor.
  const Placement p = handed_placement();
  ::unsetenv(kPlacementVariable);
  // Made hidden: it is shown with its first picture (pump()).
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  if (p.known)
    g.win = SDL_CreateWindow(t.c_str(), p.x, p.y, p.w, p.h,
                             flags | (p.maximised ? SDL_WINDOW_MAXIMIZED : 0));
  else
    g.win = SDL_CreateWindow(t.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenW * scale, kScreenH * scale, flags);
  if (!g.win) {
    std::fprintf(stderr, "%s: cannot open a window on %s: %s\n", t.c_str(),
                 display_name().c_str(), SDL_GetError());
    SDL_Quit();
    g_connected = false;
    return false;
  }
  g.created = SDL_GetTicks64();
  SDL_SetWindowMinimumSize(g.win, kScreenW, kScreenH);
  if (p.known) {
    g.normal = p;
    g.normal.maximised = false;
  } else {
    note_placement();
  }
  // The host's pointer until the program shows a pointer of its own.
  SDL_ShowCursor(SDL_ENABLE);
  SDL_StartTextInput();
  return true;
}

void close() {
  if (!g.win) return;
  g.closing = true;
  if (g.shown) note_placement();
  hand_over_placement();
  SDL_DestroyWindow(g.win);
  g.win = nullptr;
  SDL_Quit();
  g_connected = false;
  g.closing = false;
}

void present_now() {
  if (!g.shown) show();
  else present();
}

void pump(bool idle) {
  SDL_Event e;
  if (g.pending_release) {
    release_seen_clicks();
    idle = false;
  }
  if (!idle) {
    // A program busy because the pointer moves (a read-out following it)
    // keeps its idle back-off; any other work ends it.
    bool only_motion = SDL_GetTicks64() - g.last_motion < kMotionMs;
    while (g.win && SDL_PollEvent(&e)) {
      only_motion = only_motion && e.type == SDL_MOUSEMOTION;
      handle(e);
    }
    if (!only_motion) g.idle_streak = 0;
  }
  if (!g.shown) {
    // The first picture is there once the program waits for input (the
    // idle rule: a program that merely empties the keyboard buffer on its
    // way has not drawn its screen yet).
    const Uint64 age = SDL_GetTicks64() - g.created;
    if (g.win && (rt::idle_polls() >= rt::kIdlePolls || age >= kShowAtLatestMs ||
                  (age >= kShowWhenDrawnMs && screen_drawn())))
      show();
    if (!idle || !g.win) return;
  } else if (needs_present() && SDL_GetTicks64() - g.last_present >= kFrameMs) {
    present();
    return;
  }
  if (!idle || !g.win) return;
  // Nothing new: wait for the next event, a millisecond at most, a few
  // once the program has been idle a while (each wake-up costs more than
  // the poll itself).  An event ends the wait at once.
  if (g.idle_streak < 1000) ++g.idle_streak;
  // A pointer move alone keeps the program idle: it needs at most the
  // pointer's squares presented again.
  if (SDL_GetTicks64() - g.last_motion < kMotionMs) {
    // While the pointer moves, each move would end the wait: the events
    // are taken a few milliseconds at a time instead (a key waits as long
    // at most), and the pointer is presented at the frame rate.
    SDL_Delay(kMovingWaitMs);
    while (g.win && SDL_PollEvent(&e)) handle(e);
  } else if (SDL_WaitEventTimeout(&e, g.idle_streak > kLongerIdlePolls ? kLongerIdleWaitMs
                                      : g.idle_streak > kLongIdlePolls ? kLongIdleWaitMs
                                                                        : 1)) {
    bool only_motion = true;
    do {
      only_motion = only_motion && e.type == SDL_MOUSEMOTION;
      handle(e);
    } while (SDL_PollEvent(&e));
    if (!only_motion) g.idle_streak = 0;
  }
}

bool hold(int ms) {
  if (!g.win) return false;
  show();
  bool quit = false;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, ms)) {
    do {
      if (e.type == SDL_QUIT) quit = true;
      else if (e.type == SDL_WINDOWEVENT) {
        g.dirty = true;
        note_placement();
      }
      else if (e.type == SDL_KEYUP) rt::release_key(make_for(e.key.keysym.scancode));
    } while (SDL_PollEvent(&e));
  }
  if (g.win && needs_present()) present();
  return quit;
}

const rt::WindowBackend kBackend = {open, close, pump, present_now, hold};

}  // namespace

const rt::WindowBackend& backend() { return kBackend; }

}  // namespace plat::sdl
