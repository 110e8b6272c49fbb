// cutcad's program reset and full redraw.
//   mode 1  new program: the work file written anew with the designation
//           line (P25), the header block P1..P6 and, when P21 names a
//           canned cycle G81..G89, the cycle block P21 P13 P12 P14 P15 P16;
//           the block writer starts again from the program's zero
//   mode 2  the view origin kept in the drawing's axis records
//   mode 3  the header block (and the cycle block) appended
//   mode 4  (and any other) only the redraw
// The head blocks go through the block writer: echoed, numbered from the
// step on, with the step control.
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {
namespace {

void write_head() {
  const auto& p = ed.params.p;
  std::string header = header_words(), none;
  emit_block(header, none);
  const float cycle = parameter_number(p[21]);
  if (cycle > 80.0f && cycle < 90.0f) {
    std::string block = p[21] + p[13] + p[12] + p[14] + p[15] + p[16];
    emit_block(block, none);
  }
}

void new_program() {
  if (plat::file_open(ed.files.program, plat::OpenMode::Output, 2) != 0) {
    prompt_until_key("Не удалось записать файл программы! Нажмите клавишу"_cp);
    return;
  }
  ed.block.n = ed.block.step;
  BlockWriterState& w = ed.writer;
  w.last_x = w.last_y = w.last_z = 0.0f;
  w.last_code = 0.0f;
  plat::file_write(2, ed.params.p[25] + "\r\n");
  write_head();
  // The old program stays when the new one cannot be written whole.
  if (!plat::file_close(2))
    prompt_until_key("Не удалось записать файл программы! Нажмите клавишу"_cp);
}

void append_head() {
  if (open_program_for_append() != 0) {
    prompt_until_key("Не удалось дописать кадр в файл программы! Нажмите клавишу"_cp);
    return;
  }
  write_head();
  close_program_file();
}

}  // namespace

void reset_program_and_redraw(std::int16_t mode) {
  if (mode == 1) new_program();
  if (mode == 3) append_head();
  if (mode == 2) keep_origin_in_drawing();
  redraw_editor_screen(mode);
}

}  // namespace cad
