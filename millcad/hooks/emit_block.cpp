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

  write_numbered_block(data + words);
  block_step_pause(true);
}

}  // namespace cad
