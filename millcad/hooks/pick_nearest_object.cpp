// millcad's element picker: points within 5 world units, everything else
// within 10; a segment's midpoint takes x1 (y1) when the two differ by less
// than 0.001 (millcad/shared/nearest_record.cpp).
#include "cad/editor.h"

namespace cad {

void pick_nearest_object(std::int16_t& kind) { pick_nearest_as(kind, {5.0f, 10.0f, 0.001f}); }

}  // namespace cad
