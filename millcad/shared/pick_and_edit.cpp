// millcad's right-click element editor: points, segments and lines are
// searched before circles, circles before arcs.  Alone in its file so that
// an editor with an element editor of its own links that one instead.
#include "cad/editor.h"

namespace cad {

void pick_and_edit_element(std::int16_t mode) {
  static constexpr i16 kOrder[] = {0, 3, 5, 1, 2, 6};
  pick_and_edit_in_order(mode, kOrder);
}

}  // namespace cad
