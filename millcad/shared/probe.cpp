// Whether anything is drawn near the mouse pointer, before a pick is tried.
#include <cstdint>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

namespace {

// A pixel that shows something: neither background (0) nor the white of
// the tool marker (15).  Outside the screen there is nothing to find.
bool drawn(int x, int y) {
  const int c = plat::point(x, y);
  return c > 0 && c != 15;
}

}  // namespace

// Looks along the cross of 11 + 11 pixels through the pointer (not over the
// square around it).
void probe_under_cursor() {
  wait_no_button();
  mouse_call(3);
  const int x = mouse.cx, y = mouse.dx;
  ed.not_found = 0;
  mouse_call(2);
  bool found = false;
  for (int d = -5; d <= 5 && !found; ++d) found = drawn(x + d, y);
  for (int d = -5; d <= 5 && !found; ++d) found = drawn(x, y + d);
  if (!found) ed.not_found = 1;
  mouse_call(1);
}

}  // namespace cad
