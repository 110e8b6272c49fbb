// The I/O port bus, kept in memory: a port reads back the last byte written
// to it or given to it by a setting (CNC_PORT_<hex>=<value>) or by the
// script; 60h is the keyboard data port, 21h the interrupt mask.  Every
// access is logged with its time; no real port is ever touched.
//
// The port log file: one line per access ("hh:mm:ss.mmm in 300 7F"), except
// that a run of identical reads of one port, one after another with no other
// access between them, is one line, the first read's, with the run's count
// appended ("... in 300 7F x51234"), written when the run ends: at the next
// other access, and when the logs are flushed (before a start in place and at
// the program's end).  A program polling its status port so keeps its log
// small, and every change stays in it, in order.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "internal.h"
#include "plat/platform.h"
#include "plat/testing.h"
#include "runtime.h"

namespace plat {
namespace {

// In-process tests keep the first million accesses.
constexpr std::size_t kMemoryLogLimit = 1000000;

struct Ports {
  std::map<int, std::uint8_t> value;  // latched bytes
  std::vector<std::string> log;       // in-process copy, without times
};

// The run of identical reads not yet written to the log file: plain bytes
// and numbers, so that it can also be written out where nothing may be
// allocated.
struct RepeatedRead {
  int port = -1;             // -1: no run
  int value = 0;
  std::int64_t count = 0;    // reads in the run
  char line[48] = {};        // the first read's line, without its newline
  std::size_t line_size = 0;
};

RepeatedRead g_repeat;

Ports& P() {
  // Never destroyed: the exit handlers still use it.
  static Ports* p = new Ports;
  return *p;
}

int port_number(int port) { return port & 0xFFFF; }

// Value of a port nothing has written yet: its setting, else 0.
std::uint8_t initial_value(int port) {
  char name[32];
  std::snprintf(name, sizeof name, "CNC_PORT_%X", port);
  const std::string v = setting(name);
  if (v.empty()) return 0;
  const char* s = v.c_str();
  int base = 10;
  if (v.size() > 2 && (v[0] == '&') && (v[1] == 'H' || v[1] == 'h')) {
    s += 2;
    base = 16;
  } else if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    s += 2;
    base = 16;
  } else if (v.back() == 'h' || v.back() == 'H') {
    base = 16;
  }
  return static_cast<std::uint8_t>(std::strtol(s, nullptr, base) & 0xFF);
}

void log_access(const char* dir, int port, int value) {
  char b[32];
  std::snprintf(b, sizeof b, "%s %X %02X", dir, port, value & 0xFF);
  if (rt::mode() == rt::Mode::InProcess) {
    if (P().log.size() < kMemoryLogLimit) P().log.emplace_back(b);
    return;
  }
  const bool read = dir[0] == 'i';
  // The run and the buffer change under the port log's lock: an end made on
  // another thread (the watchdog) sees each line whole, and once.
  const rt::PortLogHold hold;
  RepeatedRead& r = g_repeat;
  if (read && r.port == port && r.value == (value & 0xFF) && r.count < INT64_MAX) {
    ++r.count;
    return;
  }
  rt::ports_log_settle();
  const std::string line = rt::log_time() + " " + b;
  if (!read) {
    detail::log_line("ports.log", line);
    return;
  }
  // A read opens a run; its line waits until the run ends.  The port goes
  // in last: a fault handler that comes in between sees no run rather than
  // half a line.
  r.value = value & 0xFF;
  r.count = 1;
  r.line_size = std::min(line.size(), sizeof r.line);
  std::memcpy(r.line, line.data(), r.line_size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  r.port = port;
}

}  // namespace

namespace rt {

std::size_t ports_log_pending(char* out, std::size_t size) {
  const RepeatedRead& r = g_repeat;
  if (r.port < 0 || size == 0) return 0;
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n < size) out[n++] = c;
  };
  for (std::size_t i = 0; i < r.line_size; ++i) put(r.line[i]);
  if (r.count > 1) {
    char digits[24];
    int d = 0;
    for (std::int64_t c = r.count; c > 0 && d < 24; c /= 10) digits[d++] = static_cast<char>('0' + c % 10);
    put(' ');
    put('x');
    while (d > 0) put(digits[--d]);
  }
  put('\n');
  return n;
}

void ports_log_settle() {
  const PortLogHold hold;
  char b[96];
  const std::size_t n = ports_log_pending(b, sizeof b);
  // Logged before the run is let go: a fault handler that comes in between
  // writes the line once more rather than losing it.
  if (n > 1) detail::log_line("ports.log", std::string_view(b, n - 1));
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_repeat.port = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_repeat = RepeatedRead{};
}

void ports_log_forget_pending() {
  g_repeat.port = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_repeat.count = 0;
}

void ports_reset() {
  P() = Ports{};
  const PortLogHold hold;
  g_repeat = RepeatedRead{};
}

void port_set_input(int port, int value) {
  P().value[port_number(port)] = static_cast<std::uint8_t>(value & 0xFF);
}

const std::vector<std::string>& port_log() { return P().log; }

bool keyboard_masked() {
  const auto it = P().value.find(0x21);
  return it != P().value.end() && (it->second & 2);
}

void ports_save(std::string& out) {
  char b[48];
  for (const auto& [port, v] : P().value) {
    std::snprintf(b, sizeof b, "port %X %02X\n", port, v);
    out += b;
  }
}

void ports_load(std::string_view name, std::string_view value) {
  if (name != "port") return;
  const std::string v(value);
  unsigned port = 0, byte = 0;
  if (std::sscanf(v.c_str(), "%X %X", &port, &byte) == 2)
    P().value[port_number(static_cast<int>(port))] = static_cast<std::uint8_t>(byte);
}

}  // namespace rt

int inp(int port) {
  port = port_number(port);
  rt::poll(rt::PollKind::Clock);
  int v;
  if (port == 0x60) {
    v = rt::port60();
  } else {
    auto& map = P().value;
    auto it = map.find(port);
    if (it == map.end()) it = map.emplace(port, initial_value(port)).first;
    v = it->second;
  }
  log_access("in", port, v);
  return v;
}

void outp(int port, int value) {
  port = port_number(port);
  // Writing the keyboard data port would command the keyboard; it leaves
  // the scan byte alone.
  if (port != 0x60) P().value[port] = static_cast<std::uint8_t>(value & 0xFF);
  log_access("out", port, value);
}

}  // namespace plat
