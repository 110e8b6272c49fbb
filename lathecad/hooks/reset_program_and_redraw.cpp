// lathecad's program reset and full redraw.
//   mode 1  new program: the work file is written anew with "%" and the
//           header block N4 made of P1..P6; the next block is N6
//   mode 2  the origin pixel goes into the axis records of the in-memory
//           drawing (values 5 and 10), so that the redraw keeps the view
//   mode 3  a header block is appended through the block writer
//   other   only the redraw
// Every mode ends with the redraw of the whole screen, the drawing first
// (then the grid over it, the contours, the frame and the panel).
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {
namespace {

void new_program() {
  ed.block.n = ed.block.step;
  std::string text = "%\r\n";
  advance_block_number();
  text += "N" + short_text(ed.block.n) + header_words() + "\r\n";
  advance_block_number();
  if (!plat::file_write_all(ed.files.program, text))
    prompt_until_key("Не удалось записать файл программы! Нажмите клавишу"_cp);
}

}  // namespace

void reset_program_and_redraw(std::int16_t mode) {
  if (mode == 1) new_program();
  if (mode == 3) append_header_block();
  if (mode == 2) keep_origin_in_drawing();

  mouse_call(2);
  redraw_drawing(1);
  draw_grid();
  redraw_contour();
  draw_main_frame();
  draw_parameter_panel();
  mouse_call(1);
}

}  // namespace cad
