// The calibrated busy wait: an empty counting loop whose speed the program
// measures once at start-up.
#include <cstdint>

#include "cad/base.h"
#include "plat/platform.h"

namespace cad {

DelayCalibration delay_calibration;

namespace {

constexpr std::int32_t kPassLength = 1000000;  // iterations of one timed pass

}  // namespace

double elapsed_seconds(double from, double to) {
  // A reading after midnight is before the start on the clock: a day is
  // added.
  double elapsed = to - from;
  if (elapsed < 0) elapsed += 86400.0;
  return elapsed;
}

void calibrate_delay() {
  const double start = plat::timer();
  std::int16_t passes = 0;
  double elapsed = 0;
  // The pass counter is 16 bits; a clock that stood still for 32767 passes
  // ends the measurement rather than the counter wrapping.
  do {
    plat::empty_loop(1, kPassLength);
    ++passes;
    elapsed = elapsed_seconds(start, plat::timer());
  } while (elapsed < 0.1 && passes < INT16_MAX);
  // With no time measured at all the previous calibration stays: a zero
  // would make every delay the longest count there is.
  if (elapsed > 0)
    delay_calibration.seconds_per_million =
        static_cast<float>(elapsed / passes);
}

std::int32_t busy_delay_passes(float ms) {
  const float per_million = delay_calibration.seconds_per_million;
  if (!(per_million > 0)) return 1;  // never calibrated: one pass
  // CLNG(ms * 1000 / calibration), in single precision; the count then runs
  // from 0 to n inclusive (a count past the 32-bit range stops at its top).
  std::int32_t n = plat::clng(ms * 1000.0f / per_million);
  if (n == INT32_MAX) n = INT32_MAX - 1;
  if (n < -1) n = -1;
  return n + 1;
}

void busy_delay(float ms) {
  const std::int32_t passes = busy_delay_passes(ms);
  // The same empty loop the calibration timed, counted from 0 to n.
  if (passes > 0) plat::empty_loop(0, passes - 1);
}

}  // namespace cad
