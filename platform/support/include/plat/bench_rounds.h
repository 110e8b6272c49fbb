// Timing a program generator for a benchmark: a number of rounds, each
// beginning the program work file afresh with its head and timing one run
// of the generator; then the mean and worst round and the lines the
// program holds after the last one, printed against the goal.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

#include "plat/platform.h"

namespace plat::bench {

struct Rounds {
  double mean_ms = 0;
  double worst_ms = 0;
  std::size_t lines = 0;  // lines of the program after the last round
};

template <typename Run>
Rounds time_rounds(const std::string& program, const std::string& head, int rounds, Run run) {
  Rounds r;
  double total = 0;
  for (int i = 0; i < rounds; ++i) {
    plat::file_write_all(program, head);
    const auto start = std::chrono::steady_clock::now();
    run();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    total += ms;
    if (ms > r.worst_ms) r.worst_ms = ms;
  }
  if (rounds > 0) r.mean_ms = total / rounds;
  std::string text;
  plat::file_read_all(program, text);
  for (char ch : text) r.lines += ch == '\n';
  return r;
}

// "<what>, <n> lines written: mean .. ms, worst .. ms (goal .. ms)"; the exit
// status of the benchmark: 0 when the worst round met the goal.
inline int report(const char* what, const Rounds& r, double goal_ms) {
  std::printf("%s, %zu lines written: mean %.2f ms, worst %.2f ms (goal %.0f ms)\n", what,
              r.lines, r.mean_ms, r.worst_ms, goal_ms);
  return r.worst_ms < goal_ms ? 0 : 1;
}

}  // namespace plat::bench
