// The drawing file saprbuf.dat and its copy in memory, the drawing buffer:
// a sequence of numbers read five at a time as records (kind, sub, f2, f3,
// f4).  Records 1 and 2 are always the two axes; their fifth values carry
// the origin pixel of the view.
//
// The buffer holds at most 6000 values.  The file and the buffer always hold
// the same records: an element that would not fit is refused before anything
// is written, and a buffer loaded from a longer file is never written back
// (that would drop the rest of the file).
//
// Also here: deleting a picked record, the element description on row 30,
// and moving the origin, which shifts every stored coordinate of the drawing
// and of the contour file.  The right-click element editor that uses them is
// in pick_and_edit.cpp.
#include <cmath>
#include <cstdint>
#include <string>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

namespace {

std::string record_line(const float* v) {
  PrintLine line;
  line.num(v[0]).comma().num(v[1]).comma().num(v[2]).comma().num(v[3]).comma().num(v[4]);
  return line.end();
}

// The new drawing: the two axis records carrying the origin pixel and an
// empty record, as one line of 15 integers.
void start_new_drawing() {
  DrawingBuffer& b = ed.drawing;
  const std::int32_t values[15] = {1, 0, 0, 0, ed.view.origin_x, 1, 1, 0,
                                   0, ed.view.origin_y, 0, 0, 0, 0, 0};
  PrintLine line;
  for (int i = 0; i < 15; ++i) {
    line.num(values[i]);
    if (i < 14) line.comma();
  }
  plat::file_write_all(ed.files.drawing, line.end());
  b.v.fill(0.0f);
  for (int i = 0; i < 15; ++i) b.v[static_cast<std::size_t>(i + 1)] = static_cast<float>(values[i]);
  b.used = 15;
  b.partial = 0;
}

float& value(int index) { return ed.drawing.v[static_cast<std::size_t>(index)]; }

}  // namespace

// ---------------------------------------------------------- the file ------

int free_file_number() {
  for (int n = 1; n <= 15; ++n)
    if (!plat::file_is_open(n)) return n;
  return 0;
}

void start_new_form(std::int16_t origin_x, std::int16_t origin_y) {
  if (!plat::file_write_all(ed.files.contour, ""))
    prompt_until_key("Не удалось очистить файл контуров! Нажмите клавишу"_cp);
  DrawingBuffer& b = ed.drawing;
  b.v.fill(0.0f);
  b.used = 0;
  b.partial = 0;
  ed.view.origin_x = origin_x;
  ed.view.origin_y = origin_y;
  // An empty drawing file is started anew by load_drawing: the two axis
  // records carrying the origin pixel and an empty record, as one line of
  // fifteen integers.
  if (!plat::file_write_all(ed.files.drawing, ""))
    prompt_until_key("Не удалось записать файл чертежа! Нажмите клавишу"_cp);
  load_drawing();
  reset_program_and_redraw(1);
}

void ask_new_form(std::int16_t origin_x, std::int16_t origin_y) {
  show_prompt("Вы хотите удалить ВСЕ и создать новую форму ? Да(Y)"_cp);
  const std::string key = plat::wait_key();
  if (key == "y" || key == "Y") start_new_form(origin_x, origin_y);
}

void load_drawing() {
  DrawingBuffer& b = ed.drawing;
  b.used = 0;
  b.partial = 0;
  b.v.fill(0.0f);
  ItemReader reader{std::string()};
  if (open_reader(ed.files.drawing, reader)) {
    while (!reader.at_end()) {
      if (b.used == kDrawingCapacity) {
        b.partial = 1;
        break;
      }
      ++b.used;
      value(b.used) = reader.number();
    }
  }
  // Without its two axis records the file is no drawing (missing, or
  // emptied): it is started anew, as the file menu's new form makes it.
  if (b.used < 5 * kAxisRecords) start_new_drawing();
}

void keep_origin_in_drawing() {
  ed.drawing.v[5] = ed.view.origin_x;
  ed.drawing.v[10] = ed.view.origin_y;
}

bool drawing_has_room(int values) {
  const DrawingBuffer& b = ed.drawing;
  if (b.partial != 0) {
    prompt_until_key("Чертеж больше 6000 чисел: изменения не записываются! Нажмите клавишу"_cp);
    return false;
  }
  if (values < 0 || b.used + values > kDrawingCapacity) {
    prompt_until_key("Чертеж заполнен (6000 чисел): элемент не записан! Нажмите клавишу"_cp);
    return false;
  }
  return true;
}

bool append_drawing_records(const float* values, int count) {
  if (count <= 0 || count % 5 != 0) return false;
  if (!drawing_has_room(count)) return false;
  std::string text;
  for (int i = 0; i < count; i += 5) text += record_line(values + i);
  const int f = free_file_number();
  if (f == 0 || plat::file_open(ed.files.drawing, plat::OpenMode::Append, f) != 0) {
    prompt_until_key("Не удалось записать файл чертежа! Нажмите клавишу"_cp);
    return false;
  }
  // A failed write leaves the file as it was: the buffer stays as the file.
  const bool written = plat::file_write(f, text);
  if (!plat::file_close(f) || !written) {
    prompt_until_key("Не удалось записать файл чертежа! Нажмите клавишу"_cp);
    return false;
  }
  DrawingBuffer& b = ed.drawing;
  for (int i = 0; i < count; ++i) {
    ++b.used;
    value(b.used) = values[i];
  }
  return true;
}

bool rewrite_drawing_file() {
  const DrawingBuffer& b = ed.drawing;
  std::string text;
  text.reserve(static_cast<std::size_t>(b.used) * 10);
  for (int i = 1; i <= b.used; ++i) text += PrintLine().num(b.v[static_cast<std::size_t>(i)]).end();
  if (!plat::file_write_all(ed.files.drawing, text)) {
    prompt_until_key("Не удалось записать файл чертежа! Нажмите клавишу"_cp);
    return false;
  }
  return true;
}

// ------------------------------------------------------- description ------

void describe_object(std::int16_t kind, float sub) {
  const CurrentElement& el = ed.el;
  const std::string& l1 = ed.axes.letter[0];
  const std::string& l2 = ed.axes.letter[1];
  const i16 s = plat::cint(sub);
  const auto point = [&](float x, float y) {
    return l1 + short_text(x) + " " + l2 + short_text(y);
  };
  const ElementWords& w = ed.words;
  std::string text;
  if (kind == 0) {
    text = std::string(w.point) + point(el.x, el.y);
  } else if (kind == 1 && s == 0) {
    text = std::string(w.horizontal) + l2 + short_text(el.y);
  } else if (kind == 1 && s == 1) {
    text = std::string(w.vertical) + l1 + short_text(el.x);
  } else if (kind == 1 && (s == 2 || s == 3)) {
    text = std::string(s == 2 ? w.two_points : w.at_angle) + point(el.x, el.y) + " TG" +
           short_text(el.r);
  } else if (kind == 5 && w.segments_and_arcs) {
    text = "Otrez " + point(el.sub, el.x) + " " + point(el.y, el.r);
  } else if (kind == 2 || (kind == 7 && w.segments_and_arcs)) {
    text = std::string(kind == 2 ? w.circle : "Duga ") + point(el.x, el.y) + " R" +
           short_text(el.r);
  } else {
    text = "??? " + point(el.x, el.y) + " " + short_text(el.r);
  }
  std::string row = "  " + text;
  if (text.size() < 53) row += std::string(53 - text.size(), ' ');
  plat::print_at(30, 1, row);
}

// ------------------------------------------------------------ deleting ----

bool delete_picked_record() {
  DrawingBuffer& b = ed.drawing;
  const int number = ed.el.record;
  if (b.partial != 0) {
    prompt_until_key("Чертеж больше 6000 чисел: изменения не записываются! Нажмите клавишу"_cp);
    return false;
  }
  int first = 5 * number - 4;
  if (number <= kAxisRecords || first + 4 > b.used ||
      plat::cint(value(first)) != ed.el.kind)
    return false;
  int n = 5;
  if (ed.el.kind == 0 && plat::cint(value(first + 1)) == 3) {
    // The header and the points of its field that follow it.
    const float count = value(first + 4);
    int points = 0;
    for (int p = first + 5; p + 4 <= b.used && points < count; p += 5, ++points)
      if (plat::cint(value(p)) != 0 || plat::cint(value(p + 1)) != 0 || value(p + 4) != count)
        break;
    n += 5 * points;
  } else if (ed.el.kind == 7 && number - 1 > kAxisRecords &&
             plat::cint(value(first - 5)) == 6) {
    first -= 5;
    n += 5;
  }
  for (int i = first; i + n <= b.used; ++i) value(i) = value(i + n);
  for (int i = b.used - n + 1; i <= b.used; ++i) value(i) = 0.0f;
  b.used = static_cast<i16>(b.used - n);
  rewrite_drawing_file();
  return true;
}

// ------------------------------------------------------------- origin -----

namespace {

// The world shift of the last move_origin.
float last_shift_x = 0, last_shift_y = 0;

}  // namespace

void last_origin_shift(float& dx, float& dy) {
  dx = last_shift_x;
  dy = last_shift_y;
}

void move_origin(std::int16_t mode) {
  last_shift_x = last_shift_y = 0;
  if (mode != 1) return;
  show_prompt("Выбирите начало координат на экране!"_cp);
  if (ed.not_found != 0) return;
  DrawingBuffer& b = ed.drawing;
  if (b.partial != 0) {
    prompt_until_key("Чертеж больше 6000 чисел: изменения не записываются! Нажмите клавишу"_cp);
    return;
  }
  ViewTransform& v = ed.view;
  const i16 nx = view_screen_x(ed.el.x), ny = view_screen_y(ed.el.y);
  const i16 old_x = v.origin_x, old_y = v.origin_y;

  std::int16_t marker = 28;
  draw_element(marker);
  const int bg = ed.colors.background;
  mouse_call(2);
  plat::circle(old_x, old_y, 4, bg);
  plat::line(46, old_y, 639, old_y, bg);
  plat::line(old_x, 20, old_x, 446, bg);
  plat::line(46, ny, 639, ny, 13);
  plat::line(nx, 20, nx, 446, 13);
  plat::circle(nx, ny, 4, 13);
  mouse_call(1);
  marker = 28;
  draw_element(marker);

  const float w = static_cast<float>(v.width), h = static_cast<float>(v.height);
  const float dx = w * static_cast<float>(old_x - nx) / 640.0f;
  // In the lathe view X grows downward: the new origin's row is its X.
  const float dy = ed.view.lathe != 0 ? h * static_cast<float>(old_y - ny) / 480.0f
                                      : h * static_cast<float>(ny - old_y) / 480.0f;
  last_shift_x = dx;
  last_shift_y = dy;

  v.origin_x = nx;
  v.origin_y = ny;
  if (b.used >= 10) {
    value(5) = nx;
    value(10) = ny;
  }
  for (int first = 11; first + 4 <= b.used; first += 5) {
    const i16 kind = plat::cint(value(first));
    if (kind == 6) continue;
    if (kind == 5) {
      value(first + 1) += dx;
      value(first + 2) += dy;
      value(first + 3) += dx;
      value(first + 4) += dy;
    } else {
      value(first + 2) += dx;
      value(first + 3) += dy;
    }
  }
  rewrite_drawing_file();

  // The contour file, through its scratch copy (the records in the
  // contour file's own line form; a last record cut short is left out).
  ItemReader reader{std::string()};
  if (open_reader(ed.files.contour, reader)) {
    std::string scratch;
    for (;;) {
      float rec[4];
      bool whole = true;
      for (float& x : rec) {
        if (reader.at_end()) {
          whole = false;
          break;
        }
        x = reader.number();
      }
      if (!whole) break;
      scratch += contour_record_line({plat::cint(rec[0]), rec[1] + dx, rec[2] + dy, rec[3]});
    }
    if (!plat::file_write_all(ed.files.scratch, scratch)) {
      prompt_until_key("Не удалось записать файл контуров! Нажмите клавишу"_cp);
    } else {
      ItemReader back{scratch};
      std::string contour;
      while (!back.at_end()) contour += PrintLine().num(back.number()).end();
      if (!plat::file_write_all(ed.files.contour, contour))
        prompt_until_key("Не удалось записать файл контуров! Нажмите клавишу"_cp);
    }
  }
  reset_program_and_redraw(2);
}

}  // namespace cad
