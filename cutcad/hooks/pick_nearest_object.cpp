// cutcad's element picker: points within 10 world units, everything else
// within 20; a segment is measured at its exact midpoint
// (millcad/shared/nearest_record.cpp).
#include <limits>

#include "cad/editor.h"

namespace cad {

void pick_nearest_object(std::int16_t& kind) {
  // |x2 - x1| below the smallest positive single: only equal values.
  pick_nearest_as(kind, {10.0f, 20.0f, std::numeric_limits<float>::denorm_min()});
}

}  // namespace cad
