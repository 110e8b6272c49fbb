// millcad's program reset and full redraw.
//   mode 1  new program: the work file is written anew with the designation
//           line (P25) and the header block N<step>P1..P6
//   mode 2  the origin pixel goes into the axis records of the in-memory
//           drawing (values 5 and 10), so that the redraw keeps the view
//   mode 3  a header block is appended through the block writer
//   mode 4  (and any other) only the redraw
// Every mode ends with the redraw of the whole screen.
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {
namespace {

void new_program() {
  ed.block.n = ed.block.step;
  const std::string text = ed.params.p[25] + "\r\n" + "N" +
                           short_text(ed.block.n) + header_words() + "\r\n";
  if (!plat::file_write_all(ed.files.program, text)) {
    prompt_until_key("Не удалось записать файл программы! Нажмите клавишу"_cp);
    return;
  }
  advance_block_number();
}

}  // namespace

void reset_program_and_redraw(std::int16_t mode) {
  if (mode == 1) new_program();
  if (mode == 3) append_header_block();
  if (mode == 2) keep_origin_in_drawing();
  redraw_editor_screen(mode);
}

}  // namespace cad
