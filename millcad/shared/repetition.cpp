// The frame of the toolpath generators that the milling and the cutting
// editor share: the repetition input (a picked circle and a count, or a
// grid text), the copies in their order and the placement of a point for a
// copy, and the chosen contour read into the generator's array.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "cad/editor.h"
#include "cad/toolpath.h"
#include "plat/platform.h"

namespace cad {
namespace {

// Pattern 2: the centre of a circle picked with the left button, then the
// number of copies.
bool ask_circle(Repetition& rep) {
  show_prompt("Левой кнопкой выделите круг вращения!"_cp);
  // The press that chose the menu item must not count as the pick.
  wait_no_button();
  for (;;) {
    show_coordinates(0);
    if (plat::inkey() == "\x1b") return false;
    mouse_call(5);
    const i16 buttons = mouse.ax;
    if (buttons == 2) {
      wait_no_button();
      return false;
    }
    if (buttons != 1) continue;
    ed.not_found = 0;
    ed.contour.pick_only = 1;
    pick_and_edit_element(1);
    wait_no_button();
    if (ed.not_found == 0 && (ed.el.kind == 2 || ed.el.kind == 3)) break;
  }
  rep.cx = ed.el.x;
  rep.cy = ed.el.y;
  show_prompt("Задайте число повторений n на круг!"_cp);
  std::string text = "n4";
  edit_box(text);
  if (text == kEscText) return false;
  const double n = plat::val(text.size() > 1 ? std::string_view(text).substr(1) : "");
  rep.n = plat::cint(n);
  if (rep.n < 1) {
    // The angle step divides by n.
    prompt_until_key("Ошибка задания числа повторений n! Нажмите клавишу"_cp);
    return false;
  }
  return true;
}

// Pattern 3: the grid text.
bool ask_grid(Repetition& rep) {
  const auto& a = ed.axes.letter;
  show_prompt(std::string("Уточните число повторений и шаги по осям "_cp) + a[0] +
              std::string(" и "_cp) + a[1]);
  std::string text = " Nx1 Ny1 Sx21.32 Sy15.2 ";
  edit_box(text);
  if (text == kEscText) return false;
  parse_grid_text(text, rep.nx, rep.ny, rep.sx, rep.sy);
  if (rep.nx < 1 || rep.ny < 1) {
    prompt_until_key("Ошибка задания числа повторений Nx, Ny! Нажмите клавишу"_cp);
    return false;
  }
  return true;
}

bool is_letter(char c, char lower) {
  return c == lower || c == lower - ('a' - 'A');
}

// From `pos`: the characters after the next `letter` up to a blank, one of
// the `stops` or the end; `pos` is left at the character that ended them.
std::string_view value_after(std::string_view text, std::size_t& pos, char letter,
                             std::string_view stops) {
  while (pos < text.size() && !is_letter(text[pos], letter)) ++pos;
  if (pos >= text.size()) return {};
  const std::size_t start = ++pos;
  while (pos < text.size() && text[pos] != ' ' &&
         stops.find(text[pos]) == std::string_view::npos)
    ++pos;
  return text.substr(start, pos - start);
}

}  // namespace

float dialog_number(std::string_view text) {
  return static_cast<float>(std::clamp(plat::val(text), -3.0e38, 3.0e38));
}

void parse_grid_text(std::string_view text, i16& nx, i16& ny, float& sx, float& sy) {
  std::size_t pos = 0;
  nx = plat::cint(plat::val(value_after(text, pos, 'x', "Nn")));
  ny = plat::cint(plat::val(value_after(text, pos, 'y', "Ss")));
  sx = dialog_number(value_after(text, pos, 'x', "Ss"));
  sy = dialog_number(value_after(text, pos, 'y', ""));
}

bool ask_repetition(Repetition& rep) {
  switch (rep.pattern) {
    case 2:
      return ask_circle(rep);
    case 3:
      return ask_grid(rep);
    default:
      return true;
  }
}

void for_each_copy(const Repetition& rep, const std::function<bool(const CopyPlace&)>& copy) {
  CopyPlace place;
  switch (rep.pattern) {
    case 1:
      copy(place);
      break;
    case 2: {
      const float step = 360.0f / static_cast<float>(rep.n);
      for (i32 i = 1; i <= rep.n; ++i) {
        if (!copy(place)) return;
        place.angle += step;
      }
      break;
    }
    case 3:
      for (i32 j = 1; j <= rep.ny; ++j)
        for (i32 i = 1; i <= rep.nx; ++i) {
          place.shift_x = static_cast<float>(i - 1) * rep.sx;
          place.shift_y = static_cast<float>(j - 1) * rep.sy;
          if (!copy(place)) return;
        }
      break;
    default:
      break;
  }
}

void place_copy(const Repetition& rep, const CopyPlace& place) {
  CurrentElement& el = ed.el;
  const bool arc = el.kind == 2 || el.kind == 3;
  if (place.angle != 0.0f) {
    el.x -= rep.cx;
    el.y -= rep.cy;
    if (arc) {
      el.i -= rep.cx;
      el.j -= rep.cy;
    }
    rotate_point(place.angle);
    el.x += rep.cx;
    el.y += rep.cy;
    if (arc) {
      el.i += rep.cx;
      el.j += rep.cy;
    }
  }
  el.x += place.shift_x;
  el.y += place.shift_y;
  if (arc) {
    el.i += place.shift_x;
    el.j += place.shift_y;
  }
}

void ContourArray::set(int k, const ContourRecord& rec) {
  v[static_cast<std::size_t>(4 * k - 3)] = static_cast<float>(rec.kind);
  v[static_cast<std::size_t>(4 * k - 2)] = rec.x;
  v[static_cast<std::size_t>(4 * k - 1)] = rec.y;
  v[static_cast<std::size_t>(4 * k)] = rec.r;
}

bool no_length(const ContourArray& c, int k) {
  return tiny_move_apart(c.x(k - 1), c.y(k - 1), c.x(k), c.y(k));
}

int next_with_length(const ContourArray& c, int k, int last) {
  ++k;
  while (k <= last && no_length(c, k)) ++k;
  return k;
}

namespace {

// The centre of the arc of record k, from the point of record k - 1.
void centre_of(const ContourArray& c, int k, float& cx, float& cy) {
  float ax = c.x(k - 1), ay = c.y(k - 1), bx = c.x(k), by = c.y(k), r = c.r(k);
  i16 dir = c.kind(k);
  arc_center(ax, ay, bx, by, r, dir);
  cx = ax;
  cy = ay;
}

// The last and the first element are one line or one arc split at the
// start.
bool continues(const StartCorner& s) {
  if (s.kind1 == 1 && s.kind2 == 1) {
    const float ax = s.x1 - s.x0, ay = s.y1 - s.y0;  // along the last
    const float bx = s.x2 - s.x1, by = s.y2 - s.y1;  // along the first
    const float cx = s.x2 - s.x0, cy = s.y2 - s.y0;
    // Onwards, and the start within a tiny move of the line through both.
    return ax * bx + ay * by > 0 &&
           std::fabs(ax * cy - ay * cx) <= kTinyMove * std::hypot(cx, cy);
  }
  return is_arc(s.kind1) && s.kind1 == s.kind2 && std::fabs(s.i1 - s.xc2) < 0.01f &&
         std::fabs(s.j1 - s.yc2) < 0.01f;
}

}  // namespace

StartCorner start_corner(const ContourArray& c) {
  StartCorner s;
  const int n = c.elements + 1;
  int first = 2, last = n;
  while (first <= n && no_length(c, first)) ++first;
  while (last > first && no_length(c, last)) --last;
  if (last <= first) return s;
  if (!tiny_move_apart(c.x(1), c.y(1), c.x(last), c.y(last))) return s;
  s.first = first;
  s.last = last;
  s.kind1 = c.kind(last);
  s.kind2 = c.kind(first);
  if (s.kind1 < 1 || s.kind1 > 3 || s.kind2 < 1 || s.kind2 > 3) return s;
  s.x0 = c.x(last - 1);
  s.y0 = c.y(last - 1);
  s.x1 = c.x(last);
  s.y1 = c.y(last);
  s.x2 = c.x(first);
  s.y2 = c.y(first);
  if (is_arc(s.kind1)) centre_of(c, last, s.i1, s.j1);
  if (is_arc(s.kind2)) centre_of(c, first, s.xc2, s.yc2);
  s.corner = !continues(s);
  return s;
}

void offset_start_corner(const StartCorner& sc, float& x, float& y) {
  x = sc.x1;
  y = sc.y1;
  if (ed.offset.width == 0.0f) return;
  const float i = ed.el.i, j = ed.el.j;
  ed.el.i = sc.i1;
  ed.el.j = sc.j1;
  float x0 = sc.x0, y0 = sc.y0, x2 = sc.x2, y2 = sc.y2, xc2 = sc.xc2, yc2 = sc.yc2;
  i16 kind1 = sc.kind1, kind2 = sc.kind2;
  offset_point(x0, y0, x, y, x2, y2, xc2, yc2, kind1, kind2);
  ed.el.i = i;
  ed.el.j = j;
}

bool load_contour_array(ContourArray& contour, int least) {
  const i16 first = ed.contour.first_record;
  const i16 wanted = std::min<i16>(ed.contour.count, kMaxContourRecords - 1);
  ItemReader reader{std::string()};
  if (first < 1 || !open_reader(ed.files.contour, reader)) {
    prompt_until_key("Не удалось прочитать файл контуров! Нажмите клавишу"_cp);
    return false;
  }
  ContourRecord rec;
  for (i16 k = 1; k < first; ++k)
    if (!read_contour_record(reader, rec)) break;
  i16 stored = 0;
  bool finite = true;
  while (stored <= wanted && read_contour_record(reader, rec)) {
    finite = finite && std::isfinite(rec.x) && std::isfinite(rec.y) && std::isfinite(rec.r);
    contour.set(++stored, rec);
  }
  if (stored < least || stored < 1 || contour.kind(1) != 0 || !finite) {
    prompt_until_key("Контур в файле контуров не найден или испорчен! Нажмите клавишу"_cp);
    return false;
  }
  contour.elements = static_cast<i16>(stored - 1);
  return true;
}

}  // namespace cad
