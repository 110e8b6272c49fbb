// lathecad's element drawing and tool sprite, in the lathe view.
//
// Sprite modes (the sprite is a fixed 9 x 9 image put with exclusive-or,
// its corner 4 pixels up and left of its position; a second put at the
// same place takes it off):
//   20  the sprite put at the origin pixel; previous point (0, 0)
//   23, 26  previous point := world point of the sprite position
//   24  the sprite moved to the current point; previous point := current
//   27  previous point := world point of the sprite; the sprite put there
//   28  the sprite put at the previous point under the present view (after
//       a redraw); previous point := current point
// Any other mode is a colour: the current element drawn, or the move to it
// walked from the previous point (kind 0 point, 1 straight, 2 G2 and 3 G3
// arcs), in steps of 1 world unit; colour 2 drags the sprite and leaves a
// trace.  The previous point is the current point afterwards.
//
// Nothing here can fail: a sprite put that would lie partly off the screen
// is skipped (the platform refuses it), a point of an arc walk whose square
// root would be of a negative number keeps the other coordinate's previous
// value, and moves whose ends are not finite draw nothing.
#include <cmath>
#include <cstdint>

#include "lathecad/lathecad.h"
#include "plat/platform.h"

namespace cad {

namespace {

ToolSprite& sprite() { return ed.sprite; }

void put_sprite() {
  if (sprite().image.w > 0)
    plat::put_image_xor(plat::cint(sprite().x) - 4, plat::cint(sprite().y) - 4, sprite().image);
}

void move_sprite_to(i16 sx, i16 sy) {
  sprite().x = sx;
  sprite().y = sy;
}

// The world point of the sprite position.
void sprite_world(float& z, float& x) {
  z = view_world_x(sprite().x);
  x = view_world_y(sprite().y);
}

// One point of a walk in colour c.
void plot(float z, float x, int c) {
  const i16 nx = view_screen_x(z), ny = view_screen_y(x);
  if (c == 2) {
    put_sprite();
    plat::pset(plat::cint(sprite().x), plat::cint(sprite().y), 2);
    move_sprite_to(nx, ny);
    put_sprite();
  } else {
    plat::pset(nx, ny, c);
  }
  busy_delay(sprite().animation_delay_ms);
}

// A walk from `from` to `to` in steps of 1 world unit, calling at(v) for
// each value not past the end and then once at the end itself.  A walk so
// long that it would take more than kMaxSteps steps takes coarser steps.
constexpr float kMaxSteps = 100000.0f;

template <typename At>
void walk(float from, float to, At at) {
  float step = 1.0f;
  const float span = std::fabs(to - from);
  if (span / step > kMaxSteps) step = span / kMaxSteps;
  if (to < from) step = -step;
  for (float v = from; step > 0 ? v <= to : v >= to;) {
    at(v);
    const float next = v + step;
    if (next == v) break;
    v = next;
  }
  at(to);
}

bool finite(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

void straight_walk(float zp, float xp, float z, float x, int c) {
  if (!finite(zp, xp, z, x)) return;
  const float dz = zp - z, dx = xp - x;
  if (std::fabs(dz) >= std::fabs(dx)) {
    if (dz == 0.0f) return;
    const float slope = dx / dz;
    walk(zp, z, [&](float v) { plot(v, (v - zp) * slope + xp, c); });
  } else {
    const float slope = dz / dx;
    walk(xp, x, [&](float v) { plot((v - xp) * slope + zp, v, c); });
  }
}

// The arc from the previous point to the current point, kind 2 (G2) or 3
// (G3), radius r (raised to half the chord where it is shorter).
void arc_walk(float zp, float xp, float z, float x, float& r, i16 kind, int c) {
  if (!finite(zp, xp, z, x) || !std::isfinite(r)) return;
  float zc = zp, xc = xp, ze = z, xe = x;
  i16 dir = kind == 2 ? 3 : 2;
  arc_center(zc, xc, ze, xe, r, dir);
  const float sign_g3 = kind == 3 ? 1.0f : -1.0f;
  if (std::fabs(zp - z) > std::fabs(xp - x)) {
    const float s = z >= zp ? 1.0f : -1.0f;
    float other = xp;
    walk(zp, z, [&](float v) {
      const float q = r * r - (zc - v) * (zc - v);
      if (q >= 0.0f) other = xc + sign_g3 * s * std::sqrt(q);
      plot(v, other, c);
    });
  } else {
    const float s = x >= xp ? 1.0f : -1.0f;
    float other = zp;
    walk(xp, x, [&](float v) {
      const float q = r * r - (xc - v) * (xc - v);
      if (q >= 0.0f) other = zc - sign_g3 * s * std::sqrt(q);
      plot(other, v, c);
    });
  }
}

void draw_in_colour(int c) {
  CurrentElement& el = ed.el;
  ToolSprite& s = sprite();
  switch (el.kind) {
    case 0: {
      const i16 sx = view_screen_x(el.x), sy = view_screen_y(el.y);
      if (c == 14) {
        plat::circle(sx, sy, 4, 14);
        plat::pset(sx, sy, 14);
      } else if (c == 2) {
        sprite_world(s.prev_x, s.prev_y);
        straight_walk(s.prev_x, s.prev_y, el.x, el.y, c);
      } else {
        plat::circle(sx, sy, 1, c);
      }
      break;
    }
    case 1:
      straight_walk(s.prev_x, s.prev_y, el.x, el.y, c);
      break;
    case 2:
    case 3:
      arc_walk(s.prev_x, s.prev_y, el.x, el.y, el.r, el.kind, c);
      break;
    default:
      break;
  }
  s.prev_x = el.x;
  s.prev_y = el.y;
}

}  // namespace

void draw_element(std::int16_t& mode) {
  ToolSprite& s = sprite();
  CurrentElement& el = ed.el;
  mouse_call(2);
  switch (mode) {
    case 20:
      move_sprite_to(ed.view.origin_x, ed.view.origin_y);
      put_sprite();
      sprite_world(s.prev_x, s.prev_y);
      break;
    case 23:
    case 26:
      sprite_world(s.prev_x, s.prev_y);
      break;
    case 24:
      put_sprite();
      move_sprite_to(view_screen_x(el.x), view_screen_y(el.y));
      put_sprite();
      s.prev_x = el.x;
      s.prev_y = el.y;
      break;
    case 27:
      sprite_world(s.prev_x, s.prev_y);
      put_sprite();
      break;
    case 28:
      move_sprite_to(view_screen_x(s.prev_x), view_screen_y(s.prev_y));
      put_sprite();
      s.prev_x = el.x;
      s.prev_y = el.y;
      break;
    default:
      draw_in_colour(mode);
      break;
  }
  mouse_call(1);
}

}  // namespace cad
