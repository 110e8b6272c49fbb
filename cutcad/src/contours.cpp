// The cutting editor's contours: the contour menu, contours drawn from free
// points, hole marks (one-record contours on drawing points), the choice
// of a contour by its start, and the choice of where the machining of a
// contour starts.  The contour file and its records are the milling
// editor's (millcad/shared/contour.cpp).
#include <cmath>
#include <string>
#include <vector>

#include "cutcad/cutcad.h"
#include "plat/platform.h"

namespace cutcad {

namespace {

using cad::ContourRecord;
using cad::ed;
using cad::mouse;

constexpr float kPi = 3.14159f, kHalfPi = 1.570795f, kThreeHalfPi = 4.712385f,
                kTwoPi = 6.28318f;

void draw(i16 mode) { cad::draw_element(mode); }

void print_motion_label(i16 kind) {
  static const char* const labels[] = {"G01", "G01", "G02", "G03"};
  plat::set_color(4);
  plat::print_at(28, 2, labels[kind]);
  plat::set_color(ed.colors.text);
}

// Contour colour word, motion kind 1 and its label: how every entry starts.
void start_entry(i16 colour) {
  ed.colors.contour = colour;
  ed.el.kind = 1;
  print_motion_label(1);
}

// The start click of an entry below the menu bar: false for the right
// button, Esc or a click on the menu bar, as in the milling editor's
// entries.
bool entry_click() {
  i16 result = 0;
  cad::wait_pick(result);
  cad::mouse_call(3);
  return result != 2 && mouse.dx >= ed.layout.menu_bottom;
}

void ring(float x, float y, int colour) {
  cad::mouse_call(2);
  plat::circle(cad::view_screen_x(x), cad::view_screen_y(y), 4, colour);
  cad::mouse_call(1);
}

std::vector<ContourRecord> read_contours() {
  std::vector<ContourRecord> out;
  cad::ItemReader reader{std::string()};
  if (!cad::open_reader(ed.files.contour, reader)) return out;
  ContourRecord rec;
  while (cad::read_contour_record(reader, rec)) out.push_back(rec);
  return out;
}

// --------------------------------------------------------- hole marks -----

void mark_holes() {
  for (;;) {
    cad::show_prompt(
        "Левой кнопкой помечайте точки сверления(прессования). Задайте Тхх Dxx"_cp);
    cad::wait_no_button();
    i16 buttons = 0;
    for (;;) {
      const std::string k = plat::inkey();
      if (k == "\x1b") return;
      cad::show_coordinates(0);
      if (k == "t" || k == "T") {
        buttons = 1;
        break;
      }
      cad::mouse_call(5);
      buttons = mouse.ax;
      if (buttons != 0) break;
    }
    cad::mouse_call(3);
    if (buttons != 1 || mouse.dx < ed.layout.menu_bottom) return;
    i16 kind = 0;
    cad::pick_nearest_object(kind);
    if (ed.not_found != 0) continue;
    ring(ed.el.x, ed.el.y, 14);
    if (!cad::append_contour_record({0, ed.el.x, ed.el.y, 0})) {
      cad::prompt_until_key("Не удалось записать файл контуров! Нажмите клавишу"_cp);
      return;
    }
  }
}

// ------------------------------------------------------ machining start ---

float polar_angle(float dx, float dy) {
  if (dy == 0.0f) return dx > 0.0f ? 0.0f : kPi;
  if (dx == 0.0f) return dy > 0.0f ? kHalfPi : kThreeHalfPi;
  const float a = std::atan(std::fabs(dy) / std::fabs(dx));
  if (dx > 0.0f) return dy > 0.0f ? a : kTwoPi - a;
  return dy > 0.0f ? kPi - a : kPi + a;
}

struct Nearest {
  float distance = 1000.0f;
  float x = 0, y = 0;
  std::size_t record = 0;  // the split record
};

void sample(Nearest& best, float x, float y, std::size_t record) {
  const float d = std::hypot(x - mouse.world_x, y - mouse.world_y);
  if (d < best.distance) best = {d, x, y, record};
}

// Steps of 0.1 along one axis (coarser for a line longer than 10 km), up to
// the last that does not pass the end, then the end itself.
void sample_line(Nearest& best, float x0, float y0, float x1, float y1, std::size_t record) {
  const float dx = x0 - x1, dy = y0 - y1;
  const bool along_x = std::fabs(dx) >= std::fabs(dy) && dx != 0.0f;
  if (!along_x && dy == 0.0f) return;
  const float from = along_x ? x0 : y0, to = along_x ? x1 : y1;
  float step = std::fmax(0.1f, std::fabs(to - from) / 100000.0f);
  if (to < from) step = -step;
  const auto at = [&](float t) {
    if (along_x)
      sample(best, t, (t - x0) * dy / dx + y0, record);
    else
      sample(best, (t - y0) * dx / dy + x0, t, record);
  };
  // Each sample from the start (no sum of steps drifting off the 0.1 grid).
  for (std::int32_t k = 0;; ++k) {
    const float t = from + static_cast<float>(k) * step;
    if (step > 0 ? t > to : t < to) break;
    at(t);
  }
  at(to);
}

void sample_arc(Nearest& best, float x0, float y0, float x1, float y1, float r, i16 kind,
                std::size_t record) {
  float cx = x0, cy = y0, ex = x1, ey = y1;
  i16 dir = kind;
  cad::arc_center(cx, cy, ex, ey, r, dir);
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return;
  const float a1 = polar_angle(x0 - cx, y0 - cy), a2 = polar_angle(x1 - cx, y1 - cy);
  const auto at = [&](float a) { sample(best, cx + r * std::cos(a), cy + r * std::sin(a), record); };
  if (kind == 2) {
    const float end = a1 < a2 ? a2 - kTwoPi : a2;
    for (float a = a1; a >= end; a -= 0.01f) at(a);
    at(end);
  } else {
    const float start = a1 >= a2 ? a1 - kTwoPi : a1;
    for (float a = start; a <= a2; a += 0.01f) at(a);
    at(a2);
  }
}

// Drops the elements of the contour recs[first, end) that end where the
// element before them ended: a start put on a corner leaves such a piece
// beside the start, and a later start would carry it into the middle of the
// contour, where the kerf offset of its neighbours has no direction to go
// by.  Without them every start splits the contour as drawn, and starts
// put on one corner after another cut as one start on the last does.
// `end` is moved back by the records dropped.
void drop_pieces_of_no_length(std::vector<ContourRecord>& recs, std::size_t first,
                              std::size_t& end) {
  std::size_t kept = first + 1;
  for (std::size_t i = first + 1; i < end; ++i) {
    const ContourRecord& prev = recs[kept - 1];
    if (cad::tiny_move_apart(prev.x, prev.y, recs[i].x, recs[i].y)) continue;
    recs[kept++] = recs[i];
  }
  recs.erase(recs.begin() + static_cast<long>(kept), recs.begin() + static_cast<long>(end));
  end = kept;
}

bool finite(const ContourRecord& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.r);
}

}  // namespace

void contour_menu() {
  ed.el.kind = 3;
  const std::string_view texts[] = {
      "Нарисовать"_cp,          "Удалить"_cp,           "Перетащить"_cp,
      "Повернуть"_cp,           "Перерисовать"_cp,      "Выбрать АСАD-кривую"_cp,
      "Пометить отверстие"_cp,  "Удалить отверстие"_cp, "контур"_cp};
  for (std::size_t i = 0; i < 9; ++i) ed.popup.item[i] = std::string(texts[i]);
  i16 x = 260, y = 15, w = 162, h = 136, count = 8;
  cad::popup_menu(x, y, w, h, count);
  i16 mode = 0;
  switch (count) {
    case 0:
      mode = 0;
      enter_contour_freehand(mode);
      break;
    case 1:
    case 2:
    case 3:
      ed.contour.pick_only = 1;
      mode = count == 1 ? 0 : count == 2 ? 12 : 13;
      select_contour(mode);
      break;
    case 4:
      cad::reset_program_and_redraw(4);
      break;
    case 5:
    case 6:
    case 7:
      mode = count == 5 ? 7 : count == 6 ? 1 : 2;
      enter_contour(mode);
      break;
    default:
      break;
  }
}

void enter_contour_freehand(i16& mode) {
  if (mode != 0) return;
  start_entry(14);
  i16 motion = 1;
  cad::show_prompt("Левой кнопкой выбирите начальную точку контура!"_cp);
  if (!entry_click()) return;
  float px = mouse.world_x, py = mouse.world_y;
  if (!cad::append_contour_record({0, px, py, 0})) {
    cad::prompt_until_key("Не удалось записать файл контуров! Нажмите клавишу"_cp);
    return;
  }
  ed.el.kind = 0;
  ed.el.x = px;
  ed.el.y = py;
  draw(14);
  for (;;) {
    cad::show_prompt("Выбирите следующую точку и характер перемещения (G1,G2,G3)!"_cp);
    cad::wait_no_button();
    i16 buttons = 0;
    for (;;) {
      const std::string k = plat::inkey();
      if (k == "1" || k == "2" || k == "3") {
        motion = static_cast<i16>(k[0] - '0');
        print_motion_label(motion);
      }
      cad::show_coordinates(0);
      cad::mouse_call(5);
      buttons = mouse.ax;
      if (buttons != 0) break;
    }
    cad::mouse_call(3);
    if (buttons == 2 || mouse.dx < ed.layout.menu_bottom) return;
    const float x = mouse.world_x, y = mouse.world_y;
    const ContourRecord rec{motion, x, y, 0.5f * std::hypot(x - px, y - py)};
    ed.el.kind = rec.kind;
    ed.el.x = rec.x;
    ed.el.y = rec.y;
    ed.el.r = rec.r;
    draw(ed.colors.contour);
    px = x;
    py = y;
    if (!cad::append_contour_record(rec)) {
      cad::prompt_until_key("Не удалось записать файл контуров! Нажмите клавишу"_cp);
      return;
    }
  }
}

void enter_contour(i16& mode) {
  start_entry(mode == 7 ? 15 : 14);
  switch (mode) {
    case 1:
      mark_holes();
      break;
    case 2:
      do {
        i16 del = 0;
        select_contour(del);
      } while (ed.not_found != 1);
      break;
    case 7:
      cad::enter_polyline_contour(0);
      break;
    default:
      break;
  }
}

void select_contour(i16& mode) { cad::select_contour_in_mode(mode, true); }

void choose_machining_start() {
  cad::probe_under_cursor();
  if (ed.not_found != 0) return;
  std::vector<ContourRecord> recs = read_contours();
  if (recs.empty()) {
    cad::prompt_until_key("Файл контуров пуст! Нажмите клавишу"_cp);
    return;
  }
  // The contour: the one whose start is nearest the click, within 10.  A
  // file that does not begin with a start record begins with its contour.
  const float mx = mouse.world_x, my = mouse.world_y;
  std::size_t first = recs.size();
  float nearest = 10.0f;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    if (recs[i].kind != 0 || recs[i].r != 0.0f) continue;
    const float d = std::hypot(recs[i].x - mx, recs[i].y - my);
    if (d <= nearest) {
      nearest = d;
      first = i;
    }
  }
  if (first == recs.size()) {
    if (recs[0].kind == 0) {
      ed.not_found = 1;
      return;
    }
    first = 0;
  }
  std::size_t end = first + 1;
  while (end < recs.size() && recs[end].kind != 0) ++end;
  ed.contour.first_record = 0;
  ed.contour.count = static_cast<i16>(std::min<std::size_t>(recs.size(), 32767));

  ring(recs[first].x, recs[first].y, 4);
  cad::show_prompt("Левой кнопкой выбирите начало обработки!"_cp);
  ed.not_found = 0;
  i16 result = 0;
  cad::wait_pick(result);  // the right button or Esc: the contour stays
  if (result == 2) {
    ed.not_found = 1;
    return;
  }
  cad::probe_under_cursor();
  if (ed.not_found != 0) return;
  drop_pieces_of_no_length(recs, first, end);

  Nearest best;
  float px = recs[first].x, py = recs[first].y;
  for (std::size_t i = first + 1; i < end; ++i) {
    const ContourRecord& r = recs[i];
    if (finite(r) && std::isfinite(px) && std::isfinite(py)) {
      if (r.kind == 1)
        sample_line(best, px, py, r.x, r.y, i);
      else if (r.kind == 2 || r.kind == 3)
        sample_arc(best, px, py, r.x, r.y, r.r, r.kind, i);
    }
    px = r.x;
    py = r.y;
  }
  if (!(best.distance < 10.0f)) return;

  ring(best.x, best.y, 14);
  const std::size_t split = best.record;
  std::vector<ContourRecord> out(recs.begin(), recs.begin() + static_cast<long>(first));
  out.push_back({0, best.x, best.y, 0});
  for (std::size_t i = split; i < end; ++i) out.push_back(recs[i]);
  for (std::size_t i = first + 1; i < split; ++i) out.push_back(recs[i]);
  out.push_back({recs[split].kind, best.x, best.y, recs[split].r});
  out.insert(out.end(), recs.begin() + static_cast<long>(end), recs.end());

  std::string bytes;
  for (const ContourRecord& r : out) bytes += cad::contour_record_line(r);
  // The scratch copy lies beside the contour file; the contour file is
  // replaced whole, so a failure leaves it as it was.
  const std::string& path = ed.files.contour;
  const std::string scratch = path.substr(0, path.find_last_of('\\') + 1) + "det0.dat";
  if (!plat::file_write_all(scratch, bytes) || !plat::file_write_all(path, bytes))
    cad::prompt_until_key("Не удалось переписать файл контуров! Нажмите клавишу"_cp);
  cad::reset_program_and_redraw(4);
}

}  // namespace cutcad
