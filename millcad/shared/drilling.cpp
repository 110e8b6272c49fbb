// The "сверли" pull-down: drilling programs and hand-made paths written
// without a contour.
//   item 0  arbitrary drilling: the canned-cycle block as the operator edits
//           it, then the hole positions picked one by one, then "G80G46"
//   item 1  drilling on a circle: the cycle block and the holes spaced on a
//           circle of the drawing (one G74 block, or a G00 block per hole)
//   item 2  a manual path of rapid (G00) and feed (G01) moves
// Every block goes through emit_block into the program work file, which is
// open as file 2 while blocks are written.  The drilling values of an edited
// cycle text are taken into P12 to P16 by parse_cycle_text.
#include "cad/drilling.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

namespace {

constexpr float kPi = 3.14159f;
constexpr i16 kMaxHoles = 360;  // one hole per whole degree at the most

// The program work file opened for appending as file 2, where emit_block
// writes.
bool open_program() {
  if (open_program_for_append() == 0) return true;
  prompt_until_key("Не удалось дописать кадр в файл программы! Нажмите клавишу"_cp);
  return false;
}

void write_block(std::string prefix, std::string kind) { emit_block(prefix, kind); }

void move_marker(i16 mode) { draw_element(mode); }

// ------------------------------------------------------------ circle ------

// The picked circle (or arc) at its screen place in `colour`; the pointer is
// hidden by the caller.
void draw_picked_circle(const CurrentElement& c, int colour) {
  const i16 sx = view_screen_x(c.x), sy = view_screen_y(c.y), sr = view_screen_r(c.r);
  if (c.kind == 7)
    plat::arc(sx, sy, sr, colour, c.start_angle, c.end_angle);
  else
    plat::circle(sx, sy, sr, colour);
}

// The circle text taken apart: the characters before the first "A" select
// the block form, those after it up to the next "B" are the number of holes,
// those after that up to a blank or the end the angle of the first hole.
struct CircleText {
  std::string form;
  float count = 0;
  i16 first_angle = 0;
};

bool is_letter(char c, char upper) { return c == upper || c == upper - 'A' + 'a'; }

CircleText split_circle_text(const std::string& text) {
  CircleText out;
  std::size_t p = 0;
  while (p < text.size() && !is_letter(text[p], 'A')) ++p;
  out.form = text.substr(0, p);
  if (p < text.size()) ++p;
  const std::size_t count_from = p;
  while (p < text.size() && !is_letter(text[p], 'B')) ++p;
  const std::string_view view(text);
  out.count = static_cast<float>(plat::val(view.substr(count_from, p - count_from)));
  if (p < text.size()) ++p;
  const std::size_t angle_from = p;
  while (p < text.size() && text[p] != ' ') ++p;
  out.first_angle = plat::cint(plat::val(view.substr(angle_from, p - angle_from)));
  return out;
}

// ------------------------------------------------------------ manual path -

// The motion label of the manual path on row 28: "G00" rapid, "G01" feed
// (the form's words).
void motion_label(const ManualPathForm& form, i16 state) {
  plat::set_color(4);
  plat::print_at(28, 2, state == 0 ? form.rapid : form.feed);
  plat::set_color(ed.colors.text);
}

// A ring of radius 2 pixels at (x, y) with the pointer hidden.
void ring(int x, int y, int colour) {
  mouse_call(2);
  plat::circle(x, y, 2, colour);
  mouse_call(1);
}

// Right button: a point of the drawing near the pointer, offered for
// acceptance.  True when the operator accepts it (any key but Esc).
bool picked_point() {
  i16 kind = 0;
  pick_nearest_object(kind);
  if (ed.not_found != 0) return false;
  const i16 sx = view_screen_x(ed.el.x), sy = view_screen_y(ed.el.y);
  ring(sx, sy, 4);
  show_prompt("Отмена_ESC    Протащить фрезу_ENTER"_cp);
  describe_object(0, ed.el.sub);
  const std::string key = plat::wait_key();
  ring(sx, sy, 11);
  show_status(" ");
  return key != "\x1b";
}

// Left button: the coordinates typed in the field, proposed from the
// pointer's world position.  False (and `cancelled`) when the field is
// cancelled.
bool typed_point(int px, int py, bool& cancelled) {
  ring(px, py, ed.colors.drawing);
  show_prompt("Уточните координаты точки!"_cp);
  const auto& a = ed.axes.letter;
  std::string text = a[0] + number_text(mouse.world_x) + "   " + a[1] + number_text(mouse.world_y);
  enter_point(text);
  ring(px, py, ed.colors.background);
  cancelled = text == kEscText;
  if (cancelled) return false;
  ed.el.kind = 0;
  return true;
}

// The block of an accepted point and the tool marker's move there.
void write_point(const ManualPathForm& form, i16 mode, i16 state) {
  if (mode == 1) {
    write_block("", "xy");
    move_marker(form.hole_marker);
    if (form.hole_drilling != 0) move_marker(form.hole_drilling);
  } else if (state == 0) {
    write_block(std::string(form.rapid), "xy");
    move_marker(form.rapid_marker);
  } else {
    write_block(std::string(form.feed), "xy");
    move_marker(2);
  }
}

}  // namespace

// ------------------------------------------------------------ procedures --

std::string cycle_text() {
  const auto& p = ed.params.p;
  return " G83 " + p[13] + " " + p[14] + " " + p[12] + " " + p[15] + " " + p[16] + " " + "G43 " +
         p[8] + " " + p[7];
}

void drilling_menu() {
  const std::string_view texts[4] = {" Произвольное сверление"_cp, " Сверление по кругу"_cp,
                                     " Шаговое перемещение"_cp, "сверли"_cp};
  for (std::size_t i = 0; i < 4; ++i) ed.popup.item[i] = std::string(texts[i]);
  i16 x = 325, y = 15, w = 198, h = 51, count = 3;
  popup_menu(x, y, w, h, count);
  switch (count) {
    case 0: arbitrary_drilling(); break;
    case 1: drill_on_circle(); break;
    case 2: manual_path(0); break;
    default: break;
  }
}

void arbitrary_drilling() {
  show_prompt("Уточните кадр цикла G81-G89, без задания перемещения"_cp);
  std::string text = cycle_text();
  edit_box(text);
  if (text.empty() || text == kEscText) return;
  parse_cycle_text(text, 0);
  if (!parameter_text_ok(text)) return;  // refused there: a comma
  if (!open_program()) return;
  write_block(text, "");
  close_program_file();
  manual_path(1);
  if (!open_program()) return;
  write_block("G80G46", "");
  close_program_file();
}

void drill_on_circle() {
  show_prompt("Выбирите известный круг нажатием левой кнопки"_cp);
  i16 button = 0;
  wait_click(button);
  if (button != 1) return;  // right button, both, or Esc
  i16 kind = 2;
  pick_nearest_object(kind);
  if (ed.not_found != 0) return;
  const CurrentElement circle = ed.el;
  const float xc = circle.x, yc = circle.y, radius = circle.r;

  mouse_call(2);
  draw_picked_circle(circle, 4);
  const auto give_up = [&] {
    draw_picked_circle(circle, ed.colors.drawing);
    mouse_call(1);
  };

  show_prompt("Уточните режим глубокого сверления (расточки)"_cp);
  std::string cycle = cycle_text();
  edit_box(cycle);
  if (cycle.empty() || cycle == kEscText) return give_up();
  parse_cycle_text(cycle, 0);
  if (!parameter_text_ok(cycle)) return give_up();

  show_prompt("Уточните G74, число отверстий А, угол наклона B, 1-ого отверстия"_cp);
  std::string holes = " G74 A4 B45";
  edit_box(holes);
  if (holes == kEscText) return give_up();
  draw_picked_circle(circle, ed.colors.drawing);

  const CircleText parts = split_circle_text(holes);
  if (!(parts.count >= 1.0f && parts.count <= kMaxHoles)) {
    mouse_call(1);
    prompt_until_key("Число отверстий А должно быть от 1 до 360! Нажмите клавишу"_cp);
    return;
  }
  const i16 count = plat::cint(parts.count);
  const bool g74_form = parts.form == "G74";

  if (!open_program()) {
    mouse_call(1);
    return;
  }
  write_block(cycle, "");
  if (g74_form) write_block(holes, "");

  const i16 step = plat::cint(360.0f / static_cast<float>(count));
  for (i16 k = 0; k < count; ++k) {
    const float degrees = static_cast<float>(step * k + parts.first_angle);
    const float angle = degrees * kPi / 180.0f;
    ed.el.x = xc + radius * std::cos(angle);
    ed.el.y = yc + radius * std::sin(angle);
    ed.el.kind = 1;
    move_marker(16);
    move_marker(25);
    if (!g74_form) write_block("G00", "xy");
  }
  write_block("G80G46", "");
  close_program_file();
  mouse_call(1);
}

void manual_path(std::int16_t mode) { manual_path(mode, ManualPathForm{}); }

void manual_path(std::int16_t mode, const ManualPathForm& form) {
  i16 state = 1;
  motion_label(form, state);
  if (!open_program()) return;
  for (;;) {
    show_prompt("Выбирите следующую точку перемещения!"_cp);
    wait_no_button();
    i16 buttons = 0;
    while (buttons == 0) {
      show_coordinates(0);
      const std::string key = plat::inkey();
      if (key == "0" || key == "1") {
        state = key == "0" ? 0 : 1;
        motion_label(form, state);
      } else if (key == "\x1b") {
        close_program_file();
        return;
      }
      mouse_call(5);
      buttons = mouse.ax;
    }
    show_coordinates(0);  // the pointer where the button went down
    const int px = mouse.cx, py = mouse.dx;
    if (py < ed.layout.menu_bottom) {
      close_program_file();
      return;
    }
    bool cancelled = false;
    const bool accepted = buttons == 1 ? typed_point(px, py, cancelled) : picked_point();
    if (cancelled && form.esc_in_field_ends) {
      close_program_file();
      return;
    }
    if (accepted) write_point(form, mode, state);
  }
}

}  // namespace cad
