// The "сверли" pull-down of the turning editor: drilling on the axis of
// rotation as explicit peck moves along Z at X 0, a thread as one block of
// parameter texts, and the step movement.
//
// The drilling text is read by its letters into P12..P16 and P7 (see
// read_drilling_text); the pecks then go from R towards Z in steps of |V|,
// each one fed 1 mm short of the depth reached so far, and back to the
// retract level Q, with a pause of P seconds (not written into the program)
// after each.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cad/editor.h"
#include "cad/toolpath.h"
#include "lathecad/gen.h"
#include "plat/platform.h"

namespace lathe {
namespace {

using cad::ed;
using cad::i16;
using cad::i32;

bool is_letter(char c, char upper) { return c == upper || c == upper - 'A' + 'a'; }

// The program work file opened for appending as file 2, where emit_block
// writes.
bool open_program() {
  if (cad::open_program_for_append() == 0) return true;
  cad::prompt_until_key("Не удалось дописать кадр в файл программы! Нажмите клавишу"_cp);
  return false;
}

void write_block(std::string words, std::string kind) { cad::emit_block(words, kind); }

// The text that item 0 offers: " G83 Z-30 V-5 R2 Q5 P0.5 T1".
std::string offered_drilling_text() {
  const auto& p = ed.params.p;
  return " G83 " + p[13] + " " + p[14] + " " + p[12] + " " + p[15] + " " + p[16] + " " + p[7];
}

std::string offered_thread_text() {
  const auto& p = ed.params.p;
  return " " + p[17] + " " + p[13] + p[18] + " " + p[14] + " " + p[10] + " A30 " + p[12] +
         " d30 " + " X30 " + p[7];
}

}  // namespace

bool read_drilling_text(std::string_view text, DrillingText& out) {
  std::size_t pos = 0;
  const std::size_t end = text.size();
  // Moves to the next `letter` (either case); false when there is none.
  const auto find = [&](char letter) {
    while (pos < end && !is_letter(text[pos], letter)) ++pos;
    return pos < end;
  };
  // The characters up to the next `letter`, which is passed over.
  const auto up_to = [&](char letter, std::string& value) {
    const std::size_t from = pos;
    if (!find(letter)) return false;
    value = std::string(text.substr(from, pos - from));
    ++pos;
    return true;
  };
  if (!find('G')) return false;
  ++pos;
  std::string cycle;  // read and not used
  DrillingText d;
  if (!up_to('Z', cycle) || !up_to('V', d.z) || !up_to('R', d.v) || !up_to('Q', d.r) ||
      !up_to('P', d.q))
    return false;
  std::size_t from = pos;
  while (pos < end && text[pos] != ' ' && !is_letter(text[pos], 'T')) ++pos;
  d.p = std::string(text.substr(from, pos - from));
  if (pos < end && text[pos] == ' ') find('T');
  if (pos < end) {
    from = ++pos;
    while (pos < end && text[pos] != ' ') ++pos;
    d.t = std::string(text.substr(from, pos - from));
  }
  out = d;
  return true;
}

std::string peck_plan(float r, float z, float v, float q, float pause, PeckPlan& plan) {
  const std::string out_of_range(
      "Ошибка задания: число вне допустимых пределов! Нажмите клавишу"_cp);
  if (!(std::isfinite(r) && std::isfinite(z) && std::isfinite(v) && std::isfinite(q) &&
        std::isfinite(pause)) ||
      std::fabs(r) > 32767.0f)
    return out_of_range;
  plan.r0 = plat::cint(r);
  plan.s = std::fabs(v);
  const i16 step = plat::cint(plan.s);
  if (step == 0) return std::string("Шаг сверления V должен быть больше 0.5! Нажмите клавишу"_cp);
  const float depth = std::fabs(static_cast<float>(plan.r0) - z);
  if (depth > 2147483520.0f) return out_of_range;
  plan.n = plat::idiv(plat::clng(depth), step);
  if (plan.n > cad::kMaxPasses)
    return std::string("Ошибка задания шага V: больше 10000 проходов! Нажмите клавишу"_cp);
  plan.rem = plat::cint(depth - static_cast<float>(plan.n) * plan.s);
  plan.dir = v < 0.0f ? -1 : 1;
  plan.q = q;
  plan.pause = pause;
  return {};
}

std::vector<DrillMove> peck_moves(const PeckPlan& plan, float x) {
  std::vector<DrillMove> moves;
  const float r0 = static_cast<float>(plan.r0), dir = static_cast<float>(plan.dir);
  moves.push_back({"G0", plan.q, x, false});
  moves.push_back({"G0", plan.q, 0.0f, false});
  for (i32 k = 0; k <= plan.n; ++k) {
    const float reached = static_cast<float>(k) * plan.s;
    const float depth = k < plan.n ? static_cast<float>(k + 1) * plan.s
                                   : static_cast<float>(plan.n) * plan.s + plan.rem;
    moves.push_back({"G0", r0 + dir * (reached - 1.0f), 0.0f, false});
    moves.push_back({"G1", r0 + dir * depth, 0.0f, false});
    moves.push_back({"G0", plan.q, 0.0f, true});
  }
  return moves;
}

std::string thread_block() {
  const auto& p = ed.params.p;
  return " " + p[17] + " " + p[13] + p[18] + " " + p[14] + " " + p[10] + " A30 ";
}

bool parse_cycle_text(std::string text, std::int16_t mode) {
  auto& p = ed.params.p;
  auto& num = ed.num;
  PeckPlan plan;
  if (mode == 0) {
    DrillingText d;
    if (!cad::parameter_text_ok(text)) {
      cad::prompt_until_key("Запятая в тексте параметра недопустима! Нажмите клавишу"_cp);
      return false;
    }
    if (!read_drilling_text(text, d)) {
      cad::prompt_until_key(
          "В тексте сверления нет одной из букв G, Z, V, R, Q, P! Нажмите клавишу"_cp);
      return false;
    }
    const auto number = [](const std::string& value) {
      return cad::parameter_number("?" + value);
    };
    const std::string refusal = peck_plan(number(d.r), number(d.z), number(d.v),
                                          number(d.q), number(d.p), plan);
    if (!refusal.empty()) {
      cad::prompt_until_key(refusal);
      return false;
    }
    p[13] = "Z" + d.z;
    p[14] = "V" + d.v;
    p[12] = "R" + d.r;
    p[15] = "Q" + d.q;
    p[16] = "P" + d.p;
    p[7] = "T" + d.t;
    cad::parameter_table(4);
    num.start_z = cad::parameter_number(p[12]);
    num.end_z = cad::parameter_number(p[13]);
    num.z_step = cad::parameter_number(p[14]);
    num.safe_z = cad::parameter_number(p[15]);
    num.pause = cad::parameter_number(p[16]);
  } else {
    const std::string refusal =
        peck_plan(num.start_z, num.end_z, num.z_step, num.safe_z, num.pause, plan);
    if (!refusal.empty()) {
      cad::prompt_until_key(refusal);
      return false;
    }
  }

  if (!open_program()) return false;
  cad::CurrentElement& el = ed.el;
  for (const DrillMove& m : peck_moves(plan, el.y)) {
    el.kind = 1;
    el.x = m.z;
    el.y = m.x;
    i16 colour = 2;
    cad::draw_element(colour);
    write_block(std::string(m.word), "xy");
    if (m.pause_after) cad::busy_delay(1000.0f * plan.pause);
  }
  cad::close_program_file();
  return true;
}

void drilling_dialog() {
  cad::show_prompt("Уточните началоR, конецZ-, шагV-, выход слома стружки Q, паузуР"_cp);
  std::string text = offered_drilling_text();
  cad::edit_box(text);
  if (text.empty() || text == cad::kEscText) return;
  parse_cycle_text(text, 0);
}

void thread_dialog() {
  cad::show_prompt("Уточните: длинаZ, шагK, глубинаU, проходW, типA, началоR, нач.дd, конечн.дХ"_cp);
  std::string text = offered_thread_text();
  cad::edit_box(text);
  if (text.empty() || text == cad::kEscText) return;
  // The edited text only confirms: the block is made of the parameters.
  if (!open_program()) return;
  write_block(thread_block(), "");
  cad::close_program_file();
}

void drilling_menu() {
  const std::string_view texts[4] = {" Сверление"_cp, " Нарезать резбу"_cp,
                                     " Шаговое перемещение"_cp, "сверли"_cp};
  for (std::size_t i = 0; i < 4; ++i) ed.popup.item[i] = std::string(texts[i]);
  i16 x = 325, y = 15, w = 198, h = 51, count = 3;
  cad::popup_menu(x, y, w, h, count);
  switch (count) {
    case 0:
      // Only while the press that chose the item still holds the left button.
      cad::mouse_call(5);
      if (cad::mouse.ax == 1) drilling_dialog();
      break;
    case 1: thread_dialog(); break;
    case 2: manual_path(0); break;
    default: break;
  }
}

}  // namespace lathe
