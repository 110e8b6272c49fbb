// The clock: seconds since midnight, the time of day, the counted empty loop
// and the back end's pacing wait.  Without a window the clock is virtual: it
// moves by a small quantum at every poll, by a fixed cost per empty-loop
// pass, by sleep_ms and by the script; nothing ever really waits.
#include <time.h>

#include <cmath>
#include <cstdio>

#include "internal.h"
#include "plat/platform.h"
#include "runtime.h"

namespace plat {
namespace {

constexpr std::int64_t kDayNs = 86400LL * rt::kNsPerSecond;

std::int64_t g_virtual_ns = rt::kStartNs;

std::int64_t real_time_of_day_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  const time_t secs = ts.tv_sec;
  tm local{};
  ::localtime_r(&secs, &local);
  const std::int64_t s = local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  return s * rt::kNsPerSecond + ts.tv_nsec;
}

std::int64_t day_ns() {
  const std::int64_t t = rt::now_ns() % kDayNs;
  return t < 0 ? t + kDayNs : t;
}

}  // namespace

namespace rt {

std::int64_t monotonic_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * kNsPerSecond + ts.tv_nsec;
}

void clock_reset() { g_virtual_ns = kStartNs; }

std::int64_t now_ns() {
  return virtual_clock() ? g_virtual_ns : real_time_of_day_ns();
}

void set_now_ns(std::int64_t ns) { g_virtual_ns = ns; }

void advance_ns(std::int64_t ns) {
  if (ns > 0 && g_virtual_ns <= INT64_MAX - ns) g_virtual_ns += ns;
}

std::string log_time() {
  char buf[13];
  format_log_time(day_ns() / 1000000, buf);
  return buf;
}

void format_log_time(std::int64_t ms, char* out) {
  ms %= 86400000;
  if (ms < 0) ms += 86400000;
  const int part[4] = {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                       static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
  char* p = out;
  for (int k = 0; k < 4; ++k) {
    if (k == 3) {
      *p++ = '.';
      *p++ = static_cast<char>('0' + part[k] / 100);
    } else if (k > 0) {
      *p++ = ':';
    }
    *p++ = static_cast<char>('0' + part[k] / 10 % 10);
    *p++ = static_cast<char>('0' + part[k] % 10);
  }
  *p = 0;
}

bool parse_time_of_day(std::string_view text, std::int64_t& seconds) {
  int part[3] = {0, 0, 0};
  std::size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (i >= text.size() || text[i] != ':') return false;
      ++i;
    }
    const std::size_t start = i;
    while (i < text.size() && i - start < 2 && text[i] >= '0' && text[i] <= '9')
      part[k] = part[k] * 10 + (text[i++] - '0');
    if (i == start) return false;
  }
  if (i != text.size() || part[0] > 23 || part[1] > 59 || part[2] > 59) return false;
  seconds = part[0] * 3600LL + part[1] * 60LL + part[2];
  return true;
}

}  // namespace rt

double timer() {
  rt::poll(rt::PollKind::Clock);
  // Hundredths, rounded down, as the PC clock gives them.
  const std::int64_t hundredths = day_ns() / (rt::kNsPerSecond / 100);
  return static_cast<double>(hundredths) / 100.0;
}

std::string time_of_day() {
  rt::poll(rt::PollKind::Clock);
  const std::int64_t s = day_ns() / rt::kNsPerSecond;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(s / 3600),
                static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  return buf;
}

void empty_loop(std::int32_t first, std::int32_t last) {
  if (last < first) return;
  const std::int64_t passes = static_cast<std::int64_t>(last) - first + 1;
  if (rt::virtual_clock()) {
    rt::advance_ns(passes * rt::kLoopPassNs);
    return;
  }
  // Really counted.  A long count still lets the window take its events and
  // present about every 16 ms, so that it stays alive during a delay.
  const rt::WindowBackend* w = rt::window_backend();
  std::int64_t next_pump = rt::monotonic_ns() + 16000000;
  volatile std::uint32_t counter = static_cast<std::uint32_t>(first);
  std::int64_t left = passes;
  while (left > 0) {
    const std::int64_t chunk = left < 65536 ? left : 65536;
    for (std::int64_t k = 0; k < chunk; ++k) counter = counter + 1u;
    left -= chunk;
    if (w && left > 0 && rt::monotonic_ns() >= next_pump) {
      w->pump(false);
      next_pump = rt::monotonic_ns() + 16000000;
    }
  }
}

void sleep_ms(int ms) {
  if (ms <= 0) return;
  if (rt::virtual_clock()) {
    rt::advance_ns(static_cast<std::int64_t>(ms) * 1000000);
    return;
  }
  const rt::WindowBackend* w = rt::window_backend();
  if (rt::waits_left_out()) {
    rt::poll(rt::PollKind::Busy);  // the window's events, about every millisecond
    return;
  }
  const std::int64_t end = rt::monotonic_ns() + static_cast<std::int64_t>(ms) * 1000000;
  for (;;) {
    if (w) w->pump(false);
    const std::int64_t left = end - rt::monotonic_ns();
    if (left <= 0) break;
    const std::int64_t step = left < 5000000 ? left : 5000000;
    timespec ts{0, static_cast<long>(step)};
    ::nanosleep(&ts, nullptr);
  }
}

}  // namespace plat
