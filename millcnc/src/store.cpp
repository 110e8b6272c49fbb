// The right-hand text window: the program store listing and the help text,
// a row picker over it, and the opening of the picked program.
#include <string>

#include "millcnc/cnc_screen.h"
#include "millcnc/controller.h"

namespace millcnc {

namespace {

constexpr int kFirstRow = 5, kLastRow = 27;  // text rows of the window
constexpr int kFirstCol = 67, kWidth = 12;   // columns 67..78
constexpr int kPage = 23;                    // lines listed before a pause

// The window moves up one row; row 27 is left blank.
void scroll_window() {
  for (int row = kFirstRow; row < kLastRow; ++row) {
    std::string below;
    for (int col = kFirstCol; col < kFirstCol + kWidth; ++col)
      below.push_back(static_cast<char>(plat::screen_char(row + 1, col)));
    text_at(row, kFirstCol, below);
  }
  text_at(kLastRow, kFirstCol, std::string(kWidth + 1, ' '));
}

// Lists the file line by line at the bottom of the window, pausing after
// every 23 lines: Enter lists on, any other key ends the listing.  A file
// that cannot be read leaves the window empty.
void list_file(std::string_view path) {
  if (plat::file_open(path, plat::OpenMode::Input, kListingFile) != 0) return;
  int lines = 0;
  for (;;) {
    int b = plat::file_get_char(kListingFile);
    if (b < 0) break;
    std::string line;
    for (; b >= 0 && b != '\n'; b = plat::file_get_char(kListingFile))
      if (b != '\r') line.push_back(static_cast<char>(b));
    scroll_window();
    text_at(kLastRow, kFirstCol, plat::ucase(line.substr(0, kWidth)));
    if (++lines % kPage == 0 &&
        cnc::wait_read_key() != std::string(1, cnc::kEnter))
      break;
  }
  plat::file_close(kListingFile);
}

}  // namespace

bool is_bare_file_name(std::string_view name) {
  if (name.empty() || name.find_first_of("\\/:") != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos || name == ".") return false;
  return true;
}

std::string pick_screen_row(std::int16_t& index, std::int16_t last) {
  return cnc::pick_screen_row(index, last, 1, ctl.arrow);
}

void choose_program_file(std::int16_t x, std::int16_t y, std::int16_t w,
                         std::int16_t h, std::string_view list_path) {
  cnc::draw_3d_frame(x, y, w, h, cnc::kErase);
  cnc::draw_3d_frame(x, y, w, h, cnc::kRaised);
  list_file(list_path);

  std::int16_t index = 1;
  const std::string picked = pick_screen_row(index, 22);
  if (picked != std::string(1, cnc::kEsc)) {
    close_program();
    ctl.program_path = std::string(kStoreDir) + picked;
    // Only a plain name inside the store is opened.
    if (!is_bare_file_name(picked) || !open_program(ctl.program_path))
      show_message("Программа не введена!"_cp);
    for (int row = 26; row <= 30; ++row) text_at(row, 16, std::string(50, ' '));
    std::string shown = ctl.program_path;
    if (shown.size() < 50) shown.append(50 - shown.size(), ' ');
    text_at(29, 16, shown);
  }
  cnc::draw_3d_frame(x, y, w, h, cnc::kErase);
  ctl.flags.command_started = 0;
}

}  // namespace millcnc
