// lathecad's construction of points, lines and circles in the lathe view
// (millcad/shared/construction.cpp): Esc in a typed field cancels the whole
// construction (the vertical line keeps its clicked position), only lines
// meet in a two-line intersection, the three-point circle also stores its
// centre point, and three prompts of its own.
#include "cad/editor.h"

namespace cad {

void construct_element(std::int16_t& kind, float& method, std::string& prompt) {
  ConstructionStyle style;
  style.esc_cancels = true;
  style.segments_as_lines = false;
  style.centre_record_method = 3;
  style.second_line_point = "Левой кнопкой выбирите вторую точку прямой! "_cp;
  style.circle_point = "Левой кнопкой выбирите точку, которая должна находиться на окружности!"_cp;
  style.two_point_second = "Левой кнопкой выбирите вторую точку на окружности!"_cp;
  construct_with(kind, method, prompt, style);
}

}  // namespace cad
