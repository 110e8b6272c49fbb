// Contours: the paths that the generators machine, kept in the contour file
// kontbuf.dat as records (kind, x, y, r), one per line.  A contour is a
// start record (kind 0) and the line and arc records up to the next start
// record.  Here they are entered over the drawing's points (or taken from
// an imported polyline), chosen by their start point, deleted, dragged or
// rotated (the file rewritten through vrembuf.dat), and drawn.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {
namespace {

constexpr float kPi = 3.14159f;
constexpr float kHalfPi = 1.570795f;
constexpr float kThreeHalfPi = 4.712385f;
constexpr float kTwoPi = 6.28318f;

constexpr int kScanDel = 83;

void draw(i16 mode) { draw_element(mode); }

// All records of a contour-layout file (either layout: a record per line or
// a value per line); empty when the file is missing.
std::vector<ContourRecord> read_records(const std::string& dos_path) {
  std::vector<ContourRecord> out;
  ItemReader reader{std::string()};
  if (!open_reader(dos_path, reader)) return out;
  ContourRecord rec;
  while (read_contour_record(reader, rec)) out.push_back(rec);
  return out;
}

bool write_records(const std::string& dos_path,
                   const std::vector<ContourRecord>& recs) {
  std::string bytes;
  for (const ContourRecord& r : recs) bytes += contour_record_line(r);
  return plat::file_write_all(dos_path, bytes);
}

}  // namespace

bool append_contour_record(const ContourRecord& rec) {
  const std::string& path = ed.files.contour;
  std::string bytes;
  plat::file_read_all(path, bytes);  // a missing file starts empty
  return plat::file_write_all(path, bytes + contour_record_line(rec));
}

namespace {

// A record that cannot be written (a full disk) says so; the file stays as
// it was.
bool append_record(const ContourRecord& rec) {
  if (append_contour_record(rec)) return true;
  prompt_until_key("Не удалось записать файл контуров! Нажмите клавишу"_cp);
  return false;
}

void set_current(const ContourRecord& r) {
  ed.el.kind = r.kind;
  ed.el.x = r.x;
  ed.el.y = r.y;
  ed.el.r = r.r;
}

void print_motion_label(i16 kind) {
  plat::set_color(4);
  plat::print_at(28, 2, ed.motion_labels[static_cast<std::size_t>(kind & 3)]);
  plat::set_color(ed.colors.text);
}

// Where the pointer is (mouse function 3).  The position that function 5
// returns belongs to whichever button the last call's BX named, so it is
// not used.
void pointer(int& x, int& y) {
  mouse_call(3);
  x = mouse.cx;
  y = mouse.dx;
}

// The start click of an entry: false when the entry ends (right button,
// Esc, or a click above the menu bar bottom).
bool start_click() {
  i16 result = 0;
  wait_pick(result);
  int x = 0, y = 0;
  pointer(x, y);
  return result != 2 && y >= ed.layout.menu_bottom;
}

// The radius of an arc being entered: typed, or taken from a known circle
// when the field is cancelled; with no circle near it is asked again, or
// (in the turning editor) the current element's radius is kept.
float arc_radius() {
  for (;;) {
    show_prompt(
        "Задайте радиус дуги ИЛИ правой кнопкой задайте известный круг!"_cp);
    std::string text = "R100";
    enter_point(text);
    if (text != kEscText) return ed.el.x;
    i16 kind = 2;
    pick_nearest_object(kind);
    if (ed.not_found == 0 || !ed.contour_entry.ask_radius_again) return ed.el.r;
  }
}

void enter_drawn_contour() {
  ed.colors.contour = 14;
  i16 motion = 1;
  print_motion_label(motion);

  float start_x = 0, start_y = 0;
  for (;;) {
    show_prompt(ed.contour_entry.start_prompt);
    if (!start_click()) return;
    i16 kind = 0;
    pick_nearest_object(kind);
    if (ed.not_found == 0) break;
  }
  start_x = ed.el.x;
  start_y = ed.el.y;
  draw(14);

  bool written = false;
  for (;;) {
    show_prompt("Выбирите следующую точку и характер перемещения (G1,G2,G3)!"_cp);
    wait_no_button();
    i16 buttons = 0;
    int py = 0;
    for (;;) {
      const std::string k = plat::inkey();
      if (k == "1" || k == "2" || k == "3") {
        motion = static_cast<i16>(k[0] - '0');
        print_motion_label(motion);
      }
      show_coordinates(0);
      py = mouse.dx;
      mouse_call(5);
      buttons = mouse.ax;
      if (buttons != 0) break;
    }
    if (buttons == 2 || py < ed.layout.menu_bottom) break;
    i16 kind = 0;
    pick_nearest_object(kind);
    if (ed.not_found != 0) continue;

    if (!written) {
      if (!append_record({0, start_x, start_y, 0})) break;
      written = true;
    }
    ContourRecord rec{motion, ed.el.x, ed.el.y, 0};
    if (motion != 1) rec.r = arc_radius();
    set_current(rec);
    draw(ed.colors.contour);
    // The radius as the drawing left it (the lathe's arc is raised to half
    // its chord where it was shorter).
    rec.r = ed.el.r;
    if (!append_record(rec)) break;
  }

  if (!written) {
    mouse_call(2);
    plat::circle(view_screen_x(start_x), view_screen_y(start_y), 4,
                 ed.colors.background);
    mouse_call(1);
  }
}

}  // namespace

// A polyline of an imported drawing: its first vertex record (kind 0,
// sub 8) is followed by its segment records up to an end record (kind 15).
void enter_polyline_contour(std::int16_t search) {
  ed.colors.contour = 15;
  i16 record = 0;
  for (;;) {
    show_prompt("Левой кнопкой выбирите начальную точку контура!"_cp);
    if (!start_click()) return;
    record = search;
    pick_nearest_object(record);
    if (ed.not_found == 0) break;
  }
  draw(14);
  std::vector<ContourRecord> recs{{0, ed.el.x, ed.el.y, 0}};
  ItemReader reader{std::string()};
  if (open_reader(ed.files.drawing, reader)) {
    for (int n = 1; n <= record && !reader.at_end(); ++n)
      for (int v = 0; v < 5; ++v) reader.number();
    while (!reader.at_end()) {
      const i16 kind = plat::cint(reader.number());
      reader.number();  // x1, y1: the previous vertex
      reader.number();
      const float x2 = reader.number(), y2 = reader.number();
      if (kind == 15) break;
      if (kind != 5) continue;
      const ContourRecord seg{1, x2, y2, 0};
      set_current(seg);
      draw(14);
      recs.push_back(seg);
    }
  }
  for (const ContourRecord& r : recs)
    if (!append_record(r)) break;
}

namespace {

// The polar angle of (dx, dy) in 0..2pi, from the arctangent of the
// smaller over the larger leg.
float polar_angle(float dx, float dy) {
  const float ax = std::fabs(dx), ay = std::fabs(dy);
  if (ax >= ay) {
    const float t = std::atan(ay / ax);
    if (dx >= 0) return dy >= 0 ? t : kTwoPi - t;
    return dy >= 0 ? kPi - t : kPi + t;
  }
  const float t = std::atan(ax / ay);
  if (dy >= 0) return dx >= 0 ? kHalfPi - t : kHalfPi + t;
  return dx >= 0 ? kThreeHalfPi + t : kThreeHalfPi - t;
}

// Draws the chosen contour (start record and its elements) in `colour`.
void draw_chosen(const std::vector<ContourRecord>& recs, i16 colour) {
  const int first = ed.contour.first_record;
  for (int i = first; i <= first + ed.contour.count; ++i) {
    set_current(recs[static_cast<std::size_t>(i - 1)]);
    draw(colour);
  }
}

// A point for dragging to or rotating about: a clicked place refined in the
// coordinate field, or a known point of the drawing.  False when the
// operation is given up (a click on the menu bar or the panel, Esc).
bool choose_point(float& x, float& y) {
  i16 result = 0;
  wait_click(result);
  int px = 0, py = 0;
  pointer(px, py);
  if (py < ed.layout.menu_bottom || px < ed.layout.panel_right || result == 3)
    return false;
  if (result == 1) {
    show_prompt("Уточните координаты точки переноса!"_cp);
    mouse_call(2);
    plat::circle(px, py, 2, ed.colors.drawing);
    mouse_call(1);
    const auto& a = ed.axes.letter;
    std::string text = a[0] + number_text(mouse.world_x) + "   " + a[1] +
                       number_text(mouse.world_y);
    enter_point(text);
    mouse_call(2);
    plat::circle(px, py, 2, ed.colors.background);
    mouse_call(1);
    if (text == kEscText) return false;
  } else {
    i16 mode = 0;
    pick_and_edit_element(mode);
    if (ed.not_found != 0) return false;
  }
  x = ed.el.x;
  y = ed.el.y;
  return true;
}

// The rewrite: the chosen contour's records are dropped (`drop`) or changed
// by `change`; the file goes through the scratch file and back.
template <typename Change>
void rewrite(std::vector<ContourRecord> recs, bool drop, Change change) {
  const std::size_t first = static_cast<std::size_t>(ed.contour.first_record);
  const std::size_t last = first + static_cast<std::size_t>(ed.contour.count);
  std::vector<ContourRecord> out;
  for (std::size_t i = 1; i <= recs.size(); ++i) {
    ContourRecord r = recs[i - 1];
    if (i >= first && i <= last) {
      if (drop) continue;
      change(r);
    }
    out.push_back(r);
  }
  if (!write_records(ed.files.scratch, out) ||
      !write_records(ed.files.contour, read_records(ed.files.scratch))) {
    prompt_until_key("Не удалось переписать файл контуров! Нажмите клавишу"_cp);
  }
  reset_program_and_redraw(4);
}

}  // namespace

std::string contour_record_line(const ContourRecord& rec) {
  PrintLine line;
  line.num(static_cast<std::int32_t>(rec.kind))
      .comma()
      .num(rec.x)
      .comma()
      .num(rec.y)
      .comma()
      .num(rec.r);
  return line.end();
}

bool read_contour_record(ItemReader& reader, ContourRecord& rec) {
  if (reader.at_end()) return false;
  rec.kind = plat::cint(reader.number());
  rec.x = reader.number();
  rec.y = reader.number();
  rec.r = reader.number();
  return true;
}

void contour_menu() { run_contour_menu(162, 6); }

void run_contour_menu(std::int16_t width, std::int16_t items) {
  ed.el.kind = 3;
  const std::string_view texts[] = {
      "Нарисовать"_cp, "Удалить"_cp,      "Перетащить"_cp,
      "Повернуть"_cp,  "Перерисовать"_cp, "Выбрать кривую ACAD"_cp,
      "контур"_cp};
  const auto n = static_cast<std::size_t>(items < 1 ? 1 : items > 6 ? 6 : items);
  for (std::size_t i = 0; i < n; ++i) ed.popup.item[i] = std::string(texts[i]);
  ed.popup.item[n] = std::string(texts[6]);
  i16 x = 260, y = 15, w = width, h = static_cast<i16>(17 * n), count = static_cast<i16>(n);
  popup_menu(x, y, w, h, count);
  if (count >= static_cast<i16>(n)) return;
  switch (count) {
    case 0:
      enter_contour(0);
      break;
    case 1:
      ed.contour.pick_only = 1;
      select_contour();
      break;
    case 2:
      ed.contour.pick_only = 1;
      ed.contour.operation_mode = 12;
      select_contour();
      break;
    case 3:
      ed.contour.pick_only = 1;
      ed.contour.operation_mode = 13;
      select_contour();
      break;
    case 4:
      reset_program_and_redraw(4);
      break;
    case 5:
      enter_contour(7);
      break;
    default:
      break;
  }
}

void enter_contour(std::int16_t mode) {
  if (mode == 7)
    enter_polyline_contour(7);
  else
    enter_drawn_contour();
}

void select_contour() { select_contour_in_mode(ed.contour.operation_mode, false); }

void select_contour_in_mode(std::int16_t mode, bool cancel_ends) {
  ContourSelection& sel = ed.contour;
  show_prompt("Левой кнопкой выбирите начало нужного контура!"_cp);
  ed.not_found = 0;
  i16 result = 0;
  wait_pick(result);  // the right button or Esc: nothing chosen
  if (result == 2) {
    ed.not_found = 1;
    return;
  }
  probe_under_cursor();
  if (ed.not_found != 0) return;

  sel.first_record = 0;
  sel.count = 0;
  const std::vector<ContourRecord> recs = read_records(ed.files.contour);
  const float mx = mouse.world_x, my = mouse.world_y;
  float best = 1000;
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    if (recs[i].kind != 0) continue;
    const float d = std::sqrt((mx - recs[i].x) * (mx - recs[i].x) +
                              (my - recs[i].y) * (my - recs[i].y));
    if (d < best) {
      best = d;
      chosen = i + 1;
    }
  }
  if (best >= 20 || chosen == 0) {
    // No start near the click: a repeated choice ends there.
    if (cancel_ends) ed.not_found = 1;
    return;
  }

  std::size_t end = chosen;
  while (end < recs.size() && recs[end].kind != 0) ++end;
  const std::size_t elements = end - chosen;
  constexpr std::size_t kMaxRecord = std::numeric_limits<i16>::max();
  if (chosen > kMaxRecord || elements > kMaxRecord) {
    // The selection keeps record numbers and counts in 16 bits.
    prompt_until_key(
        "Контур за 32767-й записью файла контуров не выбирается! Нажмите клавишу"_cp);
    ed.not_found = 1;
    return;
  }
  if (mode == 2 &&
      elements > static_cast<std::size_t>(kMaxContourRecords - 1)) {
    // More records than a generator can hold: refused before anything
    // reads it into memory.
    prompt_until_key("Контур длиннее 2500 записей не обрабатывается! Нажмите клавишу"_cp);
    ed.not_found = 1;
    return;
  }
  sel.first_record = static_cast<i16>(chosen);
  sel.count = static_cast<i16>(elements);
  const ContourRecord start = recs[chosen - 1];
  set_current(start);
  const float ref_x = static_cast<float>(plat::cint(start.x));
  const float ref_y = static_cast<float>(plat::cint(start.y));
  mouse_call(2);
  draw_chosen(recs, 4);
  mouse_call(1);
  wait_no_button();

  switch (mode) {
    case 0: {
      show_prompt("Удаление_DEL  Отмена_ESC"_cp);
      const std::string k = plat::wait_key();
      if (k.size() == 2 && k[0] == '\0' &&
          static_cast<unsigned char>(k[1]) == kScanDel) {
        rewrite(recs, true, [](ContourRecord&) {});
      } else {
        draw_chosen(recs, 14);
        if (cancel_ends) ed.not_found = 1;
      }
      break;
    }
    case 2: {
      show_prompt("Обработать_ENTER  Отмена_ESC"_cp);
      if (plat::wait_key() == "\r") return;
      ed.not_found = 1;
      draw_chosen(recs, 14);
      break;
    }
    case 12:
    case 13: {
      // The drag target or the rotation centre; Esc in a field, or a click
      // on the menu bar or the panel, gives the operation up.
      const bool drag = mode == 12;
      show_prompt(drag ? "Выбирите Левой кнопкой любое место ИЛИ Правой известную точку!"_cp
                       : "Выбирите центр вращения:Левой любую Правой известную точку!"_cp);
      float px = 0, py = 0;
      bool go = choose_point(px, py);
      float inc = 0;
      if (go && !drag) {
        show_prompt("Задайте приращение угла вращения от-360 до +360 градусов!"_cp);
        std::string text = "B" + number_text(45.0f);
        enter_point(text);
        go = text != kEscText;
        inc = ed.el.x * kPi / 180.0f;
      }
      if (!go) {
        reset_program_and_redraw(4);
      } else if (drag) {
        const float dx = px - ref_x, dy = py - ref_y;
        rewrite(recs, false, [dx, dy](ContourRecord& r) {
          r.x += dx;
          r.y += dy;
        });
      } else {
        rewrite(recs, false, [px, py, inc](ContourRecord& r) {
          const float dx = r.x - px, dy = r.y - py;
          const float d = std::sqrt(dx * dx + dy * dy);
          if (d == 0) return;  // the centre itself stays
          const float a = polar_angle(dx, dy) + inc;
          r.x = px + d * std::cos(a);
          r.y = py + d * std::sin(a);
        });
      }
      break;
    }
    default:
      break;
  }
}

void redraw_contour() {
  std::string bytes;
  if (!plat::file_read_all(ed.files.contour, bytes) || bytes.size() < 10)
    return;
  ItemReader reader(std::move(bytes));
  ContourRecord rec;
  while (read_contour_record(reader, rec)) {
    set_current(rec);
    draw(14);
  }
  draw(26);
}

}  // namespace cad
