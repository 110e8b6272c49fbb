// millcad's block writer: numbers one block of the milling dialect, turns
// the current point into address words, appends it through file channel 2
// (which the caller opened on the program work file for appending), echoes
// it on row 30 and offers the step mode.
//   kind "xy"    X and Y of the current point
//   kind "xyik"  X, Y and the arc centre I, J
//   kind "z"     the current Z
//   other        no words: the block is the caller's text alone
// Values are absolute when the number of P1 is exactly 90, otherwise
// increments from the unrounded point of the previous coordinate block (X/Y
// and Z have separate bases).
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {
namespace {

std::string word(const std::string& letter, float value) {
  return letter + short_text(round_to_thousandth(value));
}

void step_mode() {
  BlockWriterState& w = ed.writer;
  if (w.step_flag == 1) {
    for (;;) {
      const std::string k = plat::wait_key();
      if (k == "\r" || k == "\x1b") break;
      if (k == " ") {
        w.step_flag = 0;
        break;
      }
    }
    return;
  }
  if (plat::inkey() == "\r") w.step_flag = 1;
  busy_delay(ed.sprite.animation_delay_ms);
}

}  // namespace

void emit_block(std::string& data, std::string& kind) {
  BlockWriterState& w = ed.writer;
  const auto& a = ed.axes.letter;
  const float code = ed.num.abs_code;
  const bool incremental = code != 90.0f;
  const bool coords = kind == "xy" || kind == "xyik" || kind == "z";

  std::string words;
  if (coords && code != w.last_code) {
    words = ed.params.p[1];
    w.last_code = code;
  }
  const CurrentElement& el = ed.el;
  if (kind == "xy" || kind == "xyik") {
    const float bx = incremental ? w.last_x : 0.0f;
    const float by = incremental ? w.last_y : 0.0f;
    words += word(a[0], el.x - bx) + word(a[1], el.y - by);
    if (kind == "xyik") words += word(a[3], el.i - bx) + word(a[4], el.j - by);
    w.last_x = el.x;
    w.last_y = el.y;
  } else if (kind == "z") {
    words += word(a[2], incremental ? el.z - w.last_z : el.z);
    w.last_z = el.z;
  }

  const std::string body = data + words;
  if (body.empty()) {
    plat::print_at(30, 1, std::string(50, ' '));
  } else {
    const std::string block = "N" + short_text(ed.block.n) + body;
    std::string echo = "  " + block;
    if (echo.size() < 52) echo.resize(52, ' ');
    plat::print_at(30, 1, echo);
    plat::file_write(2, block + "\r\n");
    advance_block_number();
    show_coordinates(1);
  }
  step_mode();
}

}  // namespace cad
