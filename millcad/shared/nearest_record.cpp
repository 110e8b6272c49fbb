// The element picker behind the editors' pick_nearest_object members: the
// record of the drawing file nearest to the mouse's world position among
// the records of one kind, accepted below the editor's PickLimits.
//
//   kind 0 or 3  points (kind 0 records)
//   kind 7       first vertices of imported polylines (kind 0, sub 8)
//   kind 1       lines: horizontal and vertical by their offset, sloped ones
//                by the distance to the points of the line at the mouse's x
//                and y
//   kind 2       circles (kinds 2 and 3) and arcs (kind 6 + kind 7 pairs),
//                by the distance to the rim
//   kind 6       arcs only
//   kind 5       segments, by the distance to the midpoint
// millcad accepts points below 5 world units and every other kind below 10;
// cutcad 10 and 20.  A kind of 10 or
// more searches kind - 10 without the record that the previous successful
// search found (the second line of an intersection, for example).
//
// On success the record is in ed.el (kind, sub, x, y, r; for an arc also its
// angles), ed.el.record and `kind` hold its number and the not-found flag is
// 0; otherwise the flag is 1 and `kind` is left as it was.  The file is read,
// not the buffer; a missing file finds nothing.
#include <cmath>
#include <cstdint>
#include <limits>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

namespace {

struct Record {
  float v[5] = {};
  i16 kind() const { return plat::cint(v[0]); }
};

bool read_record(ItemReader& reader, Record& rec) {
  for (float& value : rec.v) {
    if (reader.at_end()) return false;
    value = reader.number();
  }
  return true;
}

float distance(float ax, float ay, float bx, float by) {
  return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

}  // namespace

void pick_nearest_as(std::int16_t& kind, const PickLimits& limits) {
  i16 k = kind;
  i32 skip = 0;
  if (k >= 10) {
    k = static_cast<i16>(k - 10);
    skip = ed.el.record;
  }
  ed.not_found = 1;
  ItemReader reader{std::string()};
  if (!open_reader(ed.files.drawing, reader)) return;

  const float mx = mouse.world_x, my = mouse.world_y;
  float best_distance = 1000.0f;
  i32 best_number = 1;
  Record best;
  float best_start = 0, best_end = 0;
  bool found = false;

  Record rec;
  i32 number = 0;
  constexpr i32 kMaxNumber = std::numeric_limits<i16>::max();
  while (number < kMaxNumber && read_record(reader, rec)) {
    ++number;
    const i16 rk = rec.kind();
    const float sub = rec.v[1], x = rec.v[2], y = rec.v[3], r = rec.v[4];
    bool candidate = false;
    float d = 0;
    Record measured = rec;
    float start = 0, end = 0;

    switch (k) {
      case 0:
      case 3:
        if (rk == 0) {
          candidate = true;
          d = distance(mx, my, x, y);
        }
        break;
      case 7:
        if (rk == 0 && plat::cint(sub) == 8) {
          candidate = true;
          d = distance(mx, my, x, y);
        }
        break;
      case 1:
        if (rk == 1) {
          const i16 line_kind = plat::cint(sub);
          if (line_kind == 0) {
            candidate = true;
            d = std::fabs(my - y);
          } else if (line_kind == 1) {
            candidate = true;
            d = std::fabs(mx - x);
          } else if (line_kind == 2 || line_kind == 3) {
            candidate = true;
            const float xl = r == 0.0f ? mx : (my - y) / r + x;
            const float yl = (mx - x) * r + y;
            d = distance(mx, my, xl, yl);
          }
        }
        break;
      case 5:
        if (rk == 5) {
          candidate = true;
          const float x1 = sub, y1 = x, x2 = y, y2 = r;
          const float px = std::fabs(x2 - x1) < limits.same_coordinate ? x1 : (x1 + x2) / 2.0f;
          const float py = std::fabs(y2 - y1) < limits.same_coordinate ? y1 : (y1 + y2) / 2.0f;
          d = distance(mx, my, px, py);
        }
        break;
      default:
        break;
    }
    if ((k == 2 || k == 6) && rk == 6) {
      // An arc: its angles, then its centre and radius in the next record.
      Record centre;
      if (!read_record(reader, centre)) break;
      ++number;
      if (centre.kind() == 7) {
        candidate = true;
        d = std::fabs(distance(mx, my, centre.v[2], centre.v[3]) - centre.v[4]);
        measured = centre;
        start = x;
        end = y;
      }
    } else if (k == 2 && (rk == 2 || rk == 3)) {
      candidate = true;
      d = std::fabs(distance(mx, my, x, y) - r);
    }

    if (candidate && number != skip && d < best_distance) {
      best_distance = d;
      best_number = number;
      best = measured;
      best_start = start;
      best_end = end;
      found = true;
    }
  }

  const float threshold = (k == 0 || k == 3) ? limits.point : limits.other;
  if (!found || !(best_distance < threshold)) return;
  CurrentElement& el = ed.el;
  el.kind = best.kind();
  el.sub = best.v[1];
  el.x = best.v[2];
  el.y = best.v[3];
  el.r = best.v[4];
  if (el.kind == 7) {
    el.start_angle = best_start;
    el.end_angle = best_end;
  }
  el.record = static_cast<i16>(best_number);
  ed.not_found = 0;
  kind = static_cast<i16>(best_number);
}

}  // namespace cad
