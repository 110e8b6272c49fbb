// The right-hand text window: the program store listing and the help text,
// a row picker over it, and the opening of the picked program.
#include <string>

#include "millcnc/cnc_screen.h"
#include "millcnc/controller.h"

namespace millcnc {

bool is_bare_file_name(std::string_view name) { return cnc::is_bare_file_name(name); }

std::string pick_screen_row(std::int16_t& index, std::int16_t last) {
  return cnc::pick_screen_row(index, last, 1, ctl.arrow);
}

void choose_program_file(std::int16_t x, std::int16_t y, std::int16_t w,
                         std::int16_t h, std::string_view list_path) {
  cnc::draw_3d_frame(x, y, w, h, cnc::kErase);
  cnc::draw_3d_frame(x, y, w, h, cnc::kRaised);
  cnc::list_in_window(list_path, kListingFile);

  std::int16_t index = 1;
  const std::string picked = pick_screen_row(index, 22);
  if (picked != std::string(1, cnc::kEsc) && cnc::missing_from_store(kStoreDir, picked)) {
    // A name the store does not hold is never made: the loaded program
    // stays.
    show_message("Программа не введена!"_cp);
  } else if (picked != std::string(1, cnc::kEsc)) {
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
