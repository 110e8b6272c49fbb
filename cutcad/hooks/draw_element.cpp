// cutcad's element drawing: a feed move leaves a trace one pixel wide (the
// kerf's centre line, whatever the kerf width), and a hole mark is left
// under the marker at once (millcad/shared/element_drawing.cpp).
#include "cad/editor.h"

namespace cad {

void draw_element(std::int16_t& mode) { draw_element_as(mode, {false, false}); }

}  // namespace cad
