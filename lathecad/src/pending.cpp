// Stand-ins for the menus of the turning generator; each is replaced when
// the generator lands.
#include "lathecad/lathecad.h"

namespace lathe {

// Replaced when the generator lands.
void machining_menu() {}

}  // namespace lathe
