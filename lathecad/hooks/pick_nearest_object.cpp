// lathecad's element picker: points, lines and circles within 10 world
// units of the mouse (millcad/shared/nearest_record.cpp).
#include <limits>

#include "cad/editor.h"

namespace cad {

void pick_nearest_object(std::int16_t& kind) {
  pick_nearest_as(kind, {10.0f, 10.0f, std::numeric_limits<float>::denorm_min()});
}

}  // namespace cad
