// lathecad's block writer: one numbered block of the turning dialect,
// appended through file channel 2 (which the caller opened on the program
// work file), echoed on row 30, then the step-mode pause.
//   kind "xy"    Z and X of the current point
//   kind "xyik"  the same and the arc centre K, I
//   other        no words: the block is the caller's text alone
// The current point (and for "xyik" the centre) is first cut down to
// thousandths in place, so the caller goes on from the value written.  X
// and I are written as diameters, twice the radius held; values are always
// absolute, whatever P1 says.  In step mode only Enter and Space release
// the wait (Esc does not).
#include <string>

#include "cad/editor.h"

namespace cad {

void emit_block(std::string& data, std::string& kind) {
  CurrentElement& el = ed.el;
  const auto& a = ed.axes.letter;
  el.x = floor_to_thousandth(el.x);
  el.y = floor_to_thousandth(el.y);
  std::string words;
  if (kind == "xy" || kind == "xyik")
    words = a[0] + short_text(el.x) + a[1] + short_text(2.0f * el.y);
  if (kind == "xyik") {
    el.i = floor_to_thousandth(el.i);
    el.j = floor_to_thousandth(el.j);
    words += a[3] + short_text(el.i) + a[4] + short_text(2.0f * el.j);
  }
  write_numbered_block(data + words);
  block_step_pause(false);
}

}  // namespace cad
