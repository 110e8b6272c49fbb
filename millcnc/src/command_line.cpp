// The command line on text row 30: one block typed from column 16, at most
// 48 characters so that it stays clear of the clock at column 64.
#include <algorithm>
#include <string>

#include "millcnc/cnc_screen.h"
#include "millcnc/controller.h"
#include "millcnc/motion.h"

namespace millcnc {

namespace {

constexpr int kRow = 30;
constexpr int kLastCol = kCommandCol + kCommandChars - 1;  // 63

// The typed characters on screen, blanks left out, into the block buffer
// ended by a line feed.
void take_typed_block() {
  BlockBuffer& b = ctl.block;
  cnc::take_typed_block(kRow, kCommandCol, ctl.command_cursor, b.cell.data(), kBlockCells);
  b.p = 0;
}

}  // namespace

std::string edit_command_line() {
  RunFlags& f = ctl.flags;
  std::int16_t& cursor = ctl.command_cursor;
  if (!f.command_started) {
    text_at(kRow, kCommandCol, std::string(kCommandChars, ' '));
    cursor = 0;
    f.command_started = 1;
  }
  const std::string raw = plat::inkey();
  if (raw.size() == 1 && raw[0] == cnc::kEsc) return raw;
  if (raw.size() == 1 && raw[0] == cnc::kEnter) {
    text_at(kRow, kCommandCol + cursor, " ");
    take_typed_block();
    cursor = 0;
    f.command_started = 0;
    return raw;
  }
  std::string key;
  if (raw.size() >= 2) {
    key = raw.substr(1, 1);  // an extended key types nothing
  } else if (raw.size() == 1) {
    key = raw;
    const unsigned char c = static_cast<unsigned char>(raw[0]);
    if (c == static_cast<unsigned char>(cnc::kBackspace)) {
      if (cursor > 0) --cursor;
      // The mark, and everything right of it erased.
      const int col = kCommandCol + cursor;
      std::string mark(std::size_t(1 + std::clamp(kLastCol - col, 0, 28)), ' ');
      mark[0] = '_';
      text_at(kRow, col, mark);
    } else if (c >= 30 && c <= 126 && cursor < kCommandChars) {
      text_at(kRow, kCommandCol + cursor, std::string(1, char(c)) + "_");
      ++cursor;
    }
  }
  text_at(kRow, 64, plat::time_of_day());
  return key;
}

}  // namespace millcnc
