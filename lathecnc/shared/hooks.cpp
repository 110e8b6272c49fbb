/*
 * Supplies the start-up and restart calls as functions with empty bodies.
 */
#include "lathecnc/shared.h"

namespace lathecnc {

void hook_startup() {}
void hook_restart() {}

}  // namespace lathecnc
