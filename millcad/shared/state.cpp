// The one editor state of the running program.
#include "cad/editor_state.h"

namespace cad {

EditorState ed;

}  // namespace cad
