// The construction of points, lines and circles behind the editors'
// construct_element members, which differ in a few prompts, in what Esc in
// a typed field does, in whether a segment can be the second line of an
// intersection and in which circle method also stores its centre point
// (ConstructionStyle).
//
// One run builds elements of one kind and method after another until the
// operator clicks into the menu bar, presses the right button or Esc, or a
// pick finds nothing.  Clicks snap to existing elements (points within 5
// world units, lines and circles within 10); exact values are typed in the
// coordinate field.  Each finished element is drawn, appended to the drawing
// file and buffer as one record (a circle through two points also stores its
// centre point, a field of points a header and its points) and described on
// row 30.
//
// With `esc_cancels` (the turning editor) Esc in a typed field ends the
// construction with nothing stored, except for the vertical line, which
// then keeps the clicked position.
//
// Geometry without a solution (parallel lines, a line missing the circle,
// three points on one line, a field with a zero step) ends the run as a pick
// that finds nothing does: nothing is drawn or stored for that element.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

namespace {

struct Point {
  float x = 0, y = 0;
};

// An infinite line as the intersection formulas see it.
struct Line {
  i16 sub = 0;  // 0 horizontal, 1 vertical, 2 or 3 sloped
  float x = 0, y = 0, slope = 0;
};

// Pixel position of the last click.
int click_x = 0, click_y = 0;

// The style of the construction running now.
const ConstructionStyle* style_now = nullptr;
const ConstructionStyle& style() {
  static const ConstructionStyle milling;
  return style_now != nullptr ? *style_now : milling;
}

const std::string& letter(int i) { return ed.axes.letter[static_cast<std::size_t>(i)]; }

// Waits for a click; false when the run is to end (menu bar, right button,
// both buttons or Esc).
bool next_click() {
  i16 result = 0;
  wait_click(result);
  show_coordinates(0);  // the world position at the click
  click_x = mouse.cx;
  click_y = mouse.dx;
  return !(result == 2 || result == 3 || click_y < ed.layout.menu_bottom);
}

bool pick(i16 kind) {
  i16 k = kind;
  pick_nearest_object(k);
  return ed.not_found == 0;
}

// A mark of radius 2 at a world point.
void mark(Point p, int colour) {
  mouse_call(2);
  plat::circle(view_screen_x(p.x), view_screen_y(p.y), 2, colour);
  mouse_call(1);
}

void mark_all(const std::vector<Point>& points, int colour) {
  for (const Point& p : points) mark(p, colour);
}

bool finite(float v) { return std::isfinite(v); }

std::string mouse_point_text() {
  return letter(0) + number_text(mouse.world_x) + "   " + letter(1) +
         number_text(mouse.world_y);
}

// The typed point of enter_point (its first two numbers); false when Esc
// ended the field and the style cancels the construction then.
bool typed(std::string text, Point& p) {
  enter_point(text);
  p = {ed.el.x, ed.el.y};
  return !(text == kEscText && style().esc_cancels);
}

void circle_at(Point centre, float r, int colour) {
  mouse_call(2);
  plat::circle(view_screen_x(centre.x), view_screen_y(centre.y), view_screen_r(r), colour);
  mouse_call(1);
}

// -------------------------------------------------------- intersections --

bool is_sloped(i16 sub) { return sub == 2 || sub == 3; }

bool intersect(const Line& a, const Line& b, Point& p) {
  const bool ah = a.sub == 0, av = a.sub == 1, bh = b.sub == 0, bv = b.sub == 1;
  if (ah && bv) {
    p = {b.x, a.y};
  } else if (av && bh) {
    p = {a.x, b.y};
  } else if (is_sloped(b.sub) && ah) {
    if (b.slope == 0.0f) return false;
    p.y = a.y;
    p.x = (p.y - b.y) / b.slope + b.x;
  } else if (is_sloped(b.sub) && av) {
    p.x = a.x;
    p.y = b.y + (p.x - b.x) * b.slope;
  } else if (is_sloped(a.sub) && bh) {
    if (a.slope == 0.0f) return false;
    p.y = b.y;
    p.x = (p.y - a.y) / a.slope + a.x;
  } else if (is_sloped(a.sub) && bv) {
    p.x = b.x;
    p.y = a.y + (p.x - a.x) * a.slope;
  } else if (is_sloped(a.sub) && is_sloped(b.sub)) {
    if (a.slope == b.slope) return false;
    p.x = (b.y + a.x * a.slope - b.slope * b.x - a.y) / (a.slope - b.slope);
    p.y = (p.x - b.x) * b.slope + b.y;
  } else {
    return false;  // two horizontal or two vertical lines
  }
  return finite(p.x) && finite(p.y);
}

Line line_of_current() {
  return {plat::cint(ed.el.sub), ed.el.x, ed.el.y, ed.el.r};
}

// ------------------------------------------------------------ elements ---

// What one element's construction ended with.
enum class Built { Element, End, Cancelled };

// The element's record(s) are appended and the element described; false
// when the buffer refused them.
bool store(i16 kind, float method, const std::vector<float>& values) {
  if (!append_drawing_records(values.data(), static_cast<int>(values.size())))
    return false;
  describe_object(kind, method);
  return true;
}

// Sets the current element to the record written (what the description
// shows).
void set_current(i16 kind, float sub, float x, float y, float r) {
  ed.el.kind = kind;
  ed.el.sub = sub;
  ed.el.x = x;
  ed.el.y = y;
  ed.el.r = r;
}

// The one record of a finished element: it becomes the current element,
// is stored and described.
Built finish(i16 kind, float method, float x, float y, float r) {
  set_current(kind, method, x, y, r);
  return store(kind, method, {static_cast<float>(kind), method, x, y, r}) ? Built::Element
                                                                          : Built::End;
}

// Picks the point under the last click and marks it as selected.
bool pick_point(Point& p) {
  if (!pick(0)) return false;
  p = {ed.el.x, ed.el.y};
  mark(p, 4);
  return true;
}

// A sloped line through a selected point, whose mark goes back to the point
// colour.
void show_sloped_line(Point p, float slope) {
  mouse_call(2);
  draw_sloped_line(p.x, p.y, slope, ed.colors.drawing);
  mouse_call(1);
  mark(p, 11);
}

Built absolute_point(float method) {
  mouse_call(2);
  plat::circle(click_x, click_y, 2, ed.colors.drawing);
  mouse_call(1);
  show_prompt("Уточните координаты точки!"_cp);
  Point p;
  if (!typed(mouse_point_text(), p)) return Built::Cancelled;
  mouse_call(2);
  plat::circle(click_x, click_y, 2, ed.colors.background);
  mouse_call(1);
  mark(p, 11);
  return finish(0, method, p.x, p.y, ed.el.r);
}

Built line_line_point(float method) {
  if (!pick(1)) return Built::End;
  const Line a = line_of_current();
  Line b;
  if (pick(11)) {
    b = line_of_current();
  } else {
    if (!style().segments_as_lines || !pick(15)) return Built::End;
    const float x1 = ed.el.sub, y1 = ed.el.x, x2 = ed.el.y, y2 = ed.el.r;
    if (std::fabs(y2 - y1) < 0.001f)
      b = {0, x2, y2, 0.0f};
    else if (std::fabs(x2 - x1) < 0.001f)
      b = {1, x2, y2, 1000.0f};
    else
      return Built::End;  // a sloped segment gives no point
  }
  Point p;
  if (!intersect(a, b, p)) return Built::End;
  mark(p, 11);
  return finish(0, method, p.x, p.y, ed.el.r);
}

Built line_circle_point(float method) {
  if (!pick(1)) return Built::End;
  const Line l = line_of_current();
  if (!pick(2) || ed.el.kind != 2) return Built::End;
  const float xc = ed.el.x, yc = ed.el.y, r = ed.el.r;
  Point p1, p2;
  if (l.sub == 0 || l.sub == 1) {
    const float along = l.sub == 0 ? l.y - yc : l.x - xc;
    const float s = r * r - along * along;
    if (!(s >= 0.0f)) return Built::End;
    const float root = std::sqrt(s);
    if (l.sub == 0)
      p1 = {xc + root, l.y}, p2 = {xc - root, l.y};
    else
      p1 = {l.x, yc + root}, p2 = {l.x, yc - root};
  } else {
    const float k = l.slope;
    const float b = l.y - l.x * k;
    const float qa = k * k + 1.0f;
    const float qb = 2.0f * ((b - yc) * k - xc);
    const float qc = (b - yc) * (b - yc) - r * r + xc * xc;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (!(disc >= 0.0f)) return Built::End;
    const float root = std::sqrt(disc);
    p1.x = (-qb + root) / (2.0f * qa);
    p2.x = (-qb - root) / (2.0f * qa);
    p1.y = k * p1.x + b;
    p2.y = k * p2.x + b;
  }
  const float mx = mouse.world_x, my = mouse.world_y;
  const float d1 = std::sqrt((p1.x - mx) * (p1.x - mx) + (p1.y - my) * (p1.y - my));
  const float d2 = std::sqrt((p2.x - mx) * (p2.x - mx) + (p2.y - my) * (p2.y - my));
  const Point p = d1 < d2 ? p1 : p2;
  if (!finite(p.x) || !finite(p.y)) return Built::End;
  mark(p, 11);
  return finish(0, method, p.x, p.y, ed.el.r);
}

Built field_of_points() {
  mouse_call(2);
  plat::circle(click_x, click_y, 2, ed.colors.drawing);
  mouse_call(1);
  const auto erase_mark = [] {
    mouse_call(2);
    plat::circle(click_x, click_y, 2, ed.colors.background);
    mouse_call(1);
  };
  show_prompt("Уточните координаты точки!"_cp);
  Point corner, size, step;
  if (!typed(mouse_point_text(), corner)) return Built::Cancelled;
  show_prompt("Задайте ширину и высоту поле точек!"_cp);
  if (!typed("X" + number_text(100.0f) + "  " + "Y" + number_text(100.0f), size))
    return Built::Cancelled;
  show_prompt("Задайте шаг сетки по ширине и высоте!"_cp);
  if (!typed("X" + number_text(50.0f) + "   " + "Y" + number_text(50.0f), step))
    return Built::Cancelled;

  const std::int32_t step_x = plat::clng(step.x), step_y = plat::clng(step.y);
  if (step_x == 0 || step_y == 0) {  // no field without a step
    erase_mark();
    return Built::End;
  }
  const std::int32_t nx = plat::idiv(plat::clng(size.x), step_x);
  const std::int32_t ny = plat::idiv(plat::clng(size.y), step_y);
  const double points = (static_cast<double>(nx) + 1.0) * (static_cast<double>(ny) + 1.0);
  const double needed = 5.0 * (points + 1.0);  // the header and the points
  if (nx < 0 || ny < 0 ||
      !drawing_has_room(needed > kDrawingCapacity ? kDrawingCapacity + 1
                                                  : static_cast<int>(needed))) {
    erase_mark();
    return Built::End;
  }
  const float count = static_cast<float>(points);
  erase_mark();
  std::vector<float> values = {0, 3, corner.x, corner.y, count};
  for (std::int32_t j = 0; j <= ny; ++j)
    for (std::int32_t i = 0; i <= nx; ++i) {
      const Point p{corner.x + static_cast<float>(i) * step.x,
                    corner.y + static_cast<float>(j) * step.y};
      mark(p, 11);
      values.insert(values.end(), {0, 0, p.x, p.y, count});
      set_current(0, 0, p.x, p.y, count);
    }
  store(0, 3, values);
  return Built::End;  // a field ends the run
}

Built axis_line(float method, bool horizontal) {
  const int colour = ed.colors.drawing, bg = ed.colors.background;
  const auto preview = [&](int c) {
    if (horizontal)
      plat::line(46, click_y, 630, click_y, c);
    else
      plat::line(click_x, 20, click_x, 446, c);
  };
  mouse_call(2);
  preview(colour);
  std::string text;
  if (horizontal) {
    show_prompt("Уточните координату горизонтальной линии!"_cp);
    text = letter(1) + number_text(mouse.world_y);
  } else {
    show_prompt("Уточните координату вертикальной линии!"_cp);
    text = letter(0) + number_text(mouse.world_x);
  }
  enter_point(text);
  float at = ed.el.x;  // the first number typed
  if (text == kEscText && style().esc_cancels) {
    if (horizontal) {
      preview(bg);
      mouse_call(1);
      return Built::Cancelled;
    }
    at = mouse.world_x;  // the vertical line keeps the clicked position
  }
  preview(bg);
  if (horizontal) {
    const i16 y = view_screen_y(at);
    plat::line(46, y, 630, y, colour);
  } else {
    const i16 x = view_screen_x(at);
    plat::line(x, 20, x, 446, colour);
  }
  mouse_call(1);
  return finish(1, method, at, at, 0);
}

Built two_point_line(float method) {
  Point p1;
  if (!pick_point(p1)) return Built::End;
  show_prompt(style().second_line_point);
  if (!next_click() || !pick(0)) {
    mark(p1, 11);
    return Built::End;
  }
  const Point p2{ed.el.x, ed.el.y};
  if (p2.x == p1.x) {
    mark(p1, 11);
    return Built::End;
  }
  const float slope = (p2.y - p1.y) / (p2.x - p1.x);
  show_sloped_line(p1, slope);
  return finish(1, method, p2.x, p2.y, slope);
}

Built angled_line(float method) {
  Point p;
  if (!pick_point(p)) return Built::End;
  show_prompt("Задайте угол наклона к горизонтальной оси!"_cp);
  std::string text = "T 45.000";
  enter_point(text);
  if (text == kEscText && style().esc_cancels) {
    mark(p, 11);
    return Built::Cancelled;
  }
  const float angle = ed.el.x;  // degrees
  const float slope = -std::tan(angle * 3.14159f / 180.0f);
  show_sloped_line(p, slope);
  return finish(1, method, p.x, p.y, slope);
}

// A circle record, followed by the point record of its centre when the
// method is the style's centre-record method.
Built finish_circle(float method, Point c, float r) {
  set_current(2, method, c.x, c.y, r);
  if (plat::cint(method) != style().centre_record_method)
    return store(2, method, {2, method, c.x, c.y, r}) ? Built::Element : Built::End;
  return store(2, method, {2, method, c.x, c.y, r, 0, 0, c.x, c.y, 0}) ? Built::Element
                                                                        : Built::End;
}

// The circle and its centre mark.
void show_circle(Point centre, float r) {
  circle_at(centre, r, ed.colors.drawing);
  mark(centre, 11);
}

Built centre_radius_circle(float method) {
  Point c;
  if (!pick_point(c)) return Built::End;
  show_prompt("Задайте нужный радиус окружности!"_cp);
  std::string text = "R 100";
  enter_point(text);
  if (text == kEscText && style().esc_cancels) {
    mark(c, 11);
    return Built::Cancelled;
  }
  const float r = ed.el.x;
  show_circle(c, r);
  return finish(2, method, c.x, c.y, r);
}

Built centre_point_circle(float method) {
  Point c;
  if (!pick_point(c)) return Built::End;
  show_prompt(style().circle_point);
  if (!next_click() || !pick(0)) {
    mark(c, 11);
    return Built::End;
  }
  const float dx = ed.el.x - c.x, dy = ed.el.y - c.y;
  const float r = std::sqrt(dx * dx + dy * dy);
  show_circle(c, r);
  return finish(2, method, c.x, c.y, r);
}

Built two_point_circle(float method) {
  show_prompt(style().two_point_second);
  Point p1;
  if (!pick_point(p1)) return Built::End;
  Point p2;
  if (!next_click() || !pick_point(p2)) {
    mark(p1, 11);
    return Built::End;
  }
  show_prompt("Задайте радиус окружности!"_cp);
  std::string text = "R 100";
  enter_point(text);
  if (text == kEscText && style().esc_cancels) {
    mark_all({p1, p2}, 11);
    return Built::Cancelled;
  }
  float r = ed.el.x;
  i16 dir = 3;
  Point c;
  const auto centre = [&] {
    float x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    arc_center(x1, y1, x2, y2, r, dir);
    c = {x1, y1};
  };
  centre();
  for (;;) {
    show_circle(c, r);
    show_prompt("ESC-ом определите 1 из 2 кругов, а ENTER-ом фиксируйте! "_cp);
    if (plat::wait_key() == "\r") break;
    circle_at(c, r, ed.colors.background);
    mark(c, ed.colors.background);
    dir = dir == 3 ? 2 : 3;
    centre();
  }
  mark_all({p1, p2}, 11);
  return finish_circle(method, c, r);
}

// Centre of the circle through three points; false when there is none
// (three points on one line).
bool circle_centre(Point p1, Point p2, Point p3, Point& c) {
  const auto mid = [](Point a, Point b) {
    return Point{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
  };
  if (p3.x == p2.x && p3.y == p2.y) {
    c = mid(p1, p2);
  } else if (p3.x == p1.x && p3.y == p1.y) {
    c = mid(p1, p2);
  } else if (p2.x == p1.x && p2.y == p1.y) {
    c = mid(p2, p3);
  } else {
    if (!(p3.y != p1.y && p3.x != p2.x)) {
      if (!(p3.y != p2.y && p3.x != p1.x)) return false;
      std::swap(p1, p2);
    }
    const float a = (p1.x - p3.x) / (p3.y - p1.y);
    const float b = (p3.x * p3.x - p1.x * p1.x - p1.y * p1.y + p3.y * p3.y) /
                    (2.0f * (p3.y - p1.y));
    const float cc = (p2.y - p3.y) / (p3.x - p2.x);
    const float d = (p3.y * p3.y - p2.x * p2.x - p2.y * p2.y + p3.x * p3.x) /
                    (2.0f * (p3.x - p2.x));
    const float den = 1.0f - cc * a;
    if (den == 0.0f) return false;
    c.x = (cc * b + d) / den;
    c.y = a * c.x + b;
  }
  return finite(c.x) && finite(c.y);
}

Built three_point_circle(float method) {
  show_prompt("Левой кнопкой выбирите вторую точку на окружности!"_cp);
  Point p1;
  if (!pick_point(p1)) return Built::End;
  if (!next_click()) {
    mark(p1, 11);
    return Built::End;
  }
  show_prompt("Левой кнопкой выбирите третью точку на окружности! "_cp);
  Point p2, p3;
  if (!pick_point(p2)) {
    mark(p1, 11);
    return Built::End;
  }
  if (!next_click() || !pick_point(p3)) {
    mark_all({p1, p2}, 11);
    return Built::End;
  }
  Point c;
  if (!circle_centre(p1, p2, p3, c)) {
    mark_all({p1, p2, p3}, 11);
    return Built::End;
  }
  const float r = std::sqrt((p3.x - c.x) * (p3.x - c.x) + (p3.y - c.y) * (p3.y - c.y));
  mark_all({p1, p2, p3}, 11);
  show_circle(c, r);
  return finish_circle(method, c, r);
}

Built build(i16 kind, i16 method) {
  const float m = method;
  // Room for the element's records is checked before anything is drawn (a
  // field of points is checked once its size is known).
  const int values = (kind == 2 && method == style().centre_record_method) ? 10 : 5;
  if (!(kind == 0 && method == 3) && !drawing_has_room(values)) return Built::End;
  switch (kind) {
    case 0:
      switch (method) {
        case 0: return absolute_point(m);
        case 1: return line_line_point(m);
        case 2: return line_circle_point(m);
        case 3: return field_of_points();
      }
      break;
    case 1:
      switch (method) {
        case 0: return axis_line(m, true);
        case 1: return axis_line(m, false);
        case 2: return two_point_line(m);
        case 3: return angled_line(m);
      }
      break;
    case 2:
      switch (method) {
        case 0: return centre_radius_circle(m);
        case 1: return centre_point_circle(m);
        case 2: return two_point_circle(m);
        case 3: return three_point_circle(m);
      }
      break;
  }
  return Built::End;
}

}  // namespace

void construct_with(std::int16_t kind, float method, std::string_view prompt,
                    const ConstructionStyle& s) {
  style_now = &s;
  const i16 m = plat::cint(method);
  for (;;) {
    ed.not_found = 0;
    show_prompt(prompt);
    if (!next_click()) break;
    const Built built = build(kind, m);
    ed.el.kind = kind;
    if (built == Built::Cancelled) {
      ed.not_found = 1;
      mouse_call(1);
      break;
    }
    if (built == Built::End) break;
  }
  style_now = nullptr;
}

}  // namespace cad
