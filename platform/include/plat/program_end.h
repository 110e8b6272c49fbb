// Ends of a program that come from outside it, and the text screen that a
// program shows while an outside program has the display.
#pragma once
#include <initializer_list>

namespace plat {

// From then on every signal that ends a process by default and can be
// caught, but for the faults below (SIGHUP, SIGINT, SIGQUIT, SIGPIPE,
// SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
// SIGIO, SIGPWR, SIGSTKFLT and SIGRTMIN..SIGRTMAX) ends the program in
// order: the next poll of the platform (every key, clock or port read)
// calls end_program(), so the program's exit handlers run and the logs are
// written out; after the last of them the process dies of the signal (its
// default action, without a core file), so that its parent sees what ended
// it.  A signal that has a handler already (a scripted session's real-time
// limit on SIGALRM) or was ignored when the program started is left as it
// is.  A program that has not ended two seconds after the signal (it does
// not poll, or its end hangs) is ended at once as at a fault, and dies of
// the signal too.
// A fatal fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS)
// writes the fault bytes (below) and the port log out, then takes the
// signal's former action (by default the process dies of it; a sanitizer's
// handler reports it).
// plat::start() calls it for every program; a second call does nothing.
void end_on_termination_signals();
// True once such a signal has arrived.
bool termination_requested();

// The bytes that leave the outputs a program holds in their safe state (the
// cutting table's valves all off), written at every end that cannot run the
// program's exit handlers: a fault, a lost display, an end cut short after a
// signal.  Replaces the list given before; at most 8 bytes are kept.
struct PortByte {
  int port;
  int value;
};
void set_fault_port_bytes(std::initializer_list<PortByte> bytes);

// The text screen mode: the graphics are cleared, the standard palette
// loaded and the text colour is 7 (light grey on black).  screen_mode()
// brings back the graphics mode.
void text_screen_mode();

}  // namespace plat
