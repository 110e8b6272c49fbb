// The few Xlib calls the SDL back end makes on SDL's own X connection.
// SDL loads Xlib itself; the functions are looked up in it, so the back end
// links no X library of its own.  Kept apart: Xlib's macros (None, Bool,
// Status) would clash with the names of the back end.
#include "sdl_backend.h"  // first: Xlib's macros come with SDL_syswm.h

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstring>

namespace plat::sdl {
namespace {

void* xlib_symbol(const char* name) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return nullptr;
  static void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  return xlib ? ::dlsym(xlib, name) : nullptr;
}

}  // namespace

void x11_on_connection_lost_before_connect(int (*handler)(void*)) {
  // Xlib's handler is one for the whole process, and SDL's own loading of
  // the library finds this copy: set here, it is in place before SDL's
  // first request to the display.
  static void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!xlib) return;
  using Handler = int (*)(Display*);
  using Setter = Handler (*)(Handler);
  if (auto set = reinterpret_cast<Setter>(::dlsym(xlib, "XSetIOErrorHandler")))
    set(reinterpret_cast<Handler>(handler));
}

void x11_on_connection_lost(int (*handler)(void*)) {
  using Handler = int (*)(Display*);
  using Setter = Handler (*)(Handler);
  if (auto set = reinterpret_cast<Setter>(xlib_symbol("XSetIOErrorHandler")))
    set(reinterpret_cast<Handler>(handler));
}

void x11_map_now(SDL_Window* window) {
  using Mapper = int (*)(Display*, Window);
  using Background = int (*)(Display*, Window, Pixmap);
  auto map = reinterpret_cast<Mapper>(xlib_symbol("XMapRaised"));
  auto background = reinterpret_cast<Background>(xlib_symbol("XSetWindowBackgroundPixmap"));
  if (!map || !background) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  background(info.info.x11.display, info.info.x11.window, None);
  map(info.info.x11.display, info.info.x11.window);
}

}  // namespace plat::sdl
