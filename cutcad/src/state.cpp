// The cutting editor's own state (the editor state cad::ed is shared).
#include "cutcad/cutcad.h"

namespace cutcad {

CutState cut;

}  // namespace cutcad
