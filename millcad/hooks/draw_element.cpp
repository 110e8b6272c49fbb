// millcad's element drawing: a feed move with an offset width leaves a ring
// of the marker's radius, and a drilling mark blinks before the hole stays
// (millcad/shared/element_drawing.cpp).
#include "cad/editor.h"

namespace cad {

void draw_element(std::int16_t& mode) { draw_element_as(mode, {true, true}); }

}  // namespace cad
