// The SDL2 window back end (plat_sdl).
#pragma once
#include "runtime.h"

struct SDL_Window;

namespace plat::sdl {
const rt::WindowBackend& backend();
// Connects to the display the environment names (DISPLAY, WAYLAND_DISPLAY);
// false, with the reason on standard error ("cannot open display :99"),
// when there is none or it cannot be opened.  open() connects when this
// has not been done.
bool connect();

// sdl_x11.cpp, where the X11 driver is the one in use (else they do
// nothing): Xlib's handler of a lost connection, which must not return;
// and the request to map the window, not yet sent: the first picture put
// right after it goes in the same write, so the server never shows the
// window empty between the two (SDL_ShowWindow, which waits until the
// window is mapped, then finds it mapped).
void x11_on_connection_lost(int (*handler)(void*));
// The same handler before SDL is started (where the X11 driver may be the
// one SDL takes): SDL makes requests to the display while it starts.
void x11_on_connection_lost_before_connect(int (*handler)(void*));
void x11_map_now(SDL_Window* window);
}  // namespace plat::sdl
