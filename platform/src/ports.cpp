// The I/O port bus, kept in memory: a port reads back the last byte written
// to it or given to it by a setting (CNC_PORT_<hex>=<value>) or by the
// script; 60h is the keyboard data port, 21h the interrupt mask.  Every
// access is logged with its time; no real port is ever touched.
#include <cstdio>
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
  } else {
    detail::log_line("ports.log", rt::log_time() + " " + b);
  }
}

}  // namespace

namespace rt {

void ports_reset() { P() = Ports{}; }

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
