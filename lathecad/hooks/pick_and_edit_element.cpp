// lathecad's element editor under the cursor: points are searched first,
// then lines and circles (the turning drawing has no segments or arcs).
#include "cad/editor.h"

namespace cad {

void pick_and_edit_element(std::int16_t mode) {
  static constexpr i16 kOrder[] = {0, 3, 1, 2};
  pick_and_edit_in_order(mode, kOrder);
}

}  // namespace cad
