// millcad's construction of points, lines and circles
// (millcad/shared/construction.cpp, in the milling style).
#include "cad/editor.h"

namespace cad {

void construct_element(std::int16_t& kind, float& method, std::string& prompt) {
  construct_with(kind, method, prompt, ConstructionStyle{});
}

}  // namespace cad
