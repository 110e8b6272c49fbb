// The oxy-fuel torch on the two valve outputs (active low: a cleared bit
// switches its output on) and the status input: the pierce and stop
// sequences, all off and gas on, and the status marks beside the plot.
#include "cad/base.h"
#include "cutcnc/controller.h"

namespace cutcnc {

namespace {

constexpr int kSet = 1, kClear = 0;
constexpr char kCheckMark = char(251);

// Status bits: a 1 is the fault or missing state.
constexpr int kOxygenPressure = 0x40;  // shown as "drive ready"
constexpr int kGasPressure = 0x10;
constexpr int kPreheatDone = 0x20;     // 0 ends the preheat

void a(int mode, int mask, float hold) {
  set_output_bits(ctl.ports.out_a, static_cast<std::int16_t>(mask),
                  static_cast<std::int16_t>(mode), hold);
}
void b(int mode, int mask, float hold) {
  set_output_bits(ctl.ports.out_b, static_cast<std::int16_t>(mask),
                  static_cast<std::int16_t>(mode), hold);
}

void oxygen_mark(char c) {
  plat::set_color(15);
  plat::print_at(10, 66, std::string(1, c));
}

// The preheat: it ends when the status says the preheat is done or Esc is
// pressed; otherwise it goes on while less than S seconds have passed or
// the gas pressure bit reads 0.
void preheat_wait(double t0) {
  for (;;) {
    if (!status_bit(kPreheatDone)) return;
    const std::string k = plat::inkey();
    if (k.size() == 1 && k[0] == cnc::kEsc) return;
    const bool time_left = cad::elapsed_seconds(t0, plat::timer()) < ctl.torch.preheat_s;
    if (!(time_left || !status_bit(kGasPressure))) return;
  }
}

}  // namespace

void all_off_sequence() {
  a(kClear, 0x30, 0.02f);
  a(kSet, 0x04, 0.02f);
  a(kSet, 0x40, 0.02f);
  a(kSet, 0x02, 1.0f);
  a(kSet, 0x0B, 0.2f);
  b(kSet, 0x0F, 0.01f);
  ctl.torch.oxygen = 0;
  ctl.guard.owner = kOxygenNone;
  oxygen_mark('?');
  b(kClear, 0x10, 0.1f);
  b(kSet, 0x10, 0.02f);
  ctl.torch.gas = 0;
}

void gas_on_sequence() {
  a(kClear, 0x09, 1.0f);
  a(kClear, 0x0B, 0.2f);
  ctl.torch.gas = 1;
}

void torch_sequence(std::int16_t mode) {
  ctl.stop_code = 0;
  TorchState& t = ctl.torch;
  if (mode == 1) {
    if (status_bit(kOxygenPressure)) {
      show_message("Нет давления кислорода!"_cp);
      ctl.stop_code = 1;
      return;
    }
    if (status_bit(kGasPressure)) {
      show_message("Нет давления газа!"_cp);
      ctl.stop_code = 1;
      return;
    }
    b(kSet, 0xFF, 0.02f);
    b(kClear, 0x20, 0.1f);
    b(kSet, 0x20, 0.01f);
    a(kSet, 0x30, 0.02f);
    show_message(std::string("Прогреваем"_cp) + cad::number_text(std::int32_t(t.preheat_s)) +
                 " cek.");
    preheat_wait(plat::timer());
    a(kClear, 0x04, 0.1f);
    b(kClear, 0x10, 0.01f);
    a(kClear, 0x40, 0.01f);
    show_message("");
    t.oxygen = 1;
    ctl.feed.current = ctl.feed.programmed;
    oxygen_mark(kCheckMark);
    b(kSet, 0x10, 0.01f);
    hold_seconds(t.lift_s);
    b(kClear, 0x0F, 0.05f);
    b(kSet, 0x0F, 0.01f);
    b(kClear, 0x20, 0.1f);
    b(kSet, 0x20, 0.01f);
    return;
  }
  b(kClear, 0x10, 0.01f);
  a(kClear, 0x30, 0.02f);
  a(kSet, 0x04, 0.02f);
  a(kSet, 0x40, 0.02f);
  b(kSet, 0x0F, 0.01f);
  t.oxygen = 0;
  ctl.guard.owner = kOxygenNone;
  oxygen_mark('?');
  b(kSet, 0x10, 0.02f);
  hold_seconds(t.stop_wait_s);
  b(kClear, 0x0F, 0.1f);
  b(kSet, 0x0F, 0.02f);
}

void show_input_states(std::int16_t& flag) {
  const int v = plat::inp(ctl.ports.status);
  plat::set_color(14);
  flag = 0;
  static constexpr struct { int row, bit; } kRows[3] = {
      {7, kOxygenPressure}, {8, kGasPressure}, {9, kPreheatDone}};
  for (const auto& r : kRows) {
    const bool fault = (v & r.bit) != 0;
    if (fault && r.bit == kOxygenPressure) flag = 1;
    plat::print_at(r.row, 66, std::string(1, fault ? '?' : kCheckMark));
  }
  ctl.stop_code = 0;
  plat::set_color(15);
}

}  // namespace cutcnc
