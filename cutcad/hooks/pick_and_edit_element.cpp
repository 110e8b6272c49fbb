// cutcad's element picker under the cursor: arcs are searched before
// circles, so that a circle of a circular repetition is taken only where
// no arc is as near.  cutcad calls it only to select (the pick-only flag
// set), never to delete an element or move the origin.
#include "cad/editor.h"

namespace cad {

void pick_and_edit_element(std::int16_t mode) {
  static constexpr i16 kOrder[] = {0, 3, 5, 1, 6, 2};
  pick_and_edit_in_order(mode, kOrder);
}

}  // namespace cad
