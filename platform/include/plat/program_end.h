// Ends of a program that come from outside it, and the text screen that a
// program shows while an outside program has the display.
#pragma once

namespace plat {

// SIGINT and SIGTERM end the program in order from then on: the next poll
// of the platform (every key, clock or port read) calls end_program(), so
// the program's exit handlers run and the logs are flushed.  A handler that
// the window back end has installed already is left in place (it turns the
// signals into the window being closed).
void end_on_termination_signals();
// True once such a signal has arrived.
bool termination_requested();

// The text screen mode: the graphics are cleared, the standard palette
// loaded and the text colour is 7 (light grey on black).  screen_mode()
// brings back the graphics mode.
void text_screen_mode();

}  // namespace plat
