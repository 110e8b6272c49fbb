// The turning toolpath generator and its menu.
//
// The "обработка" pull-down chooses the side (outer turning or boring), the
// direction of the roughing passes (along Z or along X) and the kind (rough,
// finish, both, or the segment of an arc), and starts the generator on a
// contour that the operator then picks, or begins a new program.
//
// The generator works out the whole run first (plan_turning: the contour and
// the parameter numbers to a list of moves), then draws and writes the moves
// one by one.  Roughing cuts the stock between the clearance X (P9 beyond
// the contour's end or start) and the contour in passes of P10, element by
// element; a contour that turns back against the pass direction ends the run
// where it does, with the blocks before it written.  Finishing follows the
// contour itself (no cutter compensation); the segment cycle cuts an arc in
// arcs of growing height through its two ends.
#include <cmath>
#include <string>
#include <string_view>

#include "cad/editor.h"
#include "cad/toolpath.h"
#include "lathecad/gen.h"
#include "plat/platform.h"

namespace lathe {
namespace {

using cad::ContourArray;
using cad::ed;
using cad::i16;
using cad::is_arc;

using cad::kMark;
using cad::kNoMark;
constexpr float kRoughDelay = 0.1f, kFinishDelay = 10.0f;

float root(float v) { return v > 0.0f ? std::sqrt(v) : 0.0f; }
// The direction code that arc_center takes for an arc of `kind`.
i16 centre_code(i16 kind) { return kind == 2 ? 3 : 2; }

// The centre of the arc of `kind` and radius r from (z0, x0) to (z1, x1), as
// the lathe's draw_element finds it; r comes back raised to half the chord
// where it was shorter.
void centre_of(float z0, float x0, float z1, float x1, float& r, i16 kind, float& zc,
               float& xc) {
  float za = z0, xa = x0, zb = z1, xb = x1;
  i16 code = centre_code(kind);
  cad::arc_center(za, xa, zb, xb, r, code);
  zc = za;
  xc = xa;
}

struct Planner {
  const ContourArray& c;
  TurningPlan& plan;
  bool outer = true;
  float j = 1;            // +1 outer, -1 inner
  float p = 0;            // depth per pass
  float zs = 0, xs = 0, ze = 0, xe = 0, xcl = 0, z0 = 0;
  bool finishing = false;

  int last() const { return c.elements + 1; }

  void move(i16 kind, float z, float x) {
    TurningMove m;
    m.kind = kind;
    m.z = z;
    m.x = x;
    m.finishing = finishing;
    plan.moves.push_back(m);
  }
  void arc(i16 kind, float z, float x, float r, float zc, float xc) {
    move(kind, z, x);
    TurningMove& m = plan.moves.back();
    m.r = r;
    m.k = zc;
    m.i = xc;
  }

  // The offsets a(1), a(2), ... of the passes over a span d >= 0 (none for
  // d = 0); false when there would be more than cad::kMaxPasses.
  bool offsets(float d, std::vector<float>& a) const {
    a.clear();
    if (d == 0.0f) return true;
    const float m = std::floor(d / p);
    if (!(m <= static_cast<float>(cad::kMaxPasses))) return false;
    if (m < 0.0f) return true;  // a negative depth per pass cuts nothing
    const float q = d - m * p;
    const int passes = static_cast<int>(m);
    for (int k = 1; k <= passes; ++k) a.push_back(j * static_cast<float>(k) * p);
    a.push_back(j * (static_cast<float>(passes) * p + q));
    return true;
  }
  bool too_many() {
    plan.refusal = std::string("Слишком много проходов: больше 10000 на элемент! Нажмите клавишу"_cp);
    return false;
  }

  // The element of record g (its kind and radius) between its points in
  // contour order, entered at A and left at B in the processing order.
  struct Element {
    i16 kind;
    float r;
    float za, xa, zb, xb;
    float zc = 0, xc = 0;
  };
  Element element(int g, bool forward) const {
    Element e{c.kind(g), c.r(g), 0, 0, 0, 0};
    const float z_before = c.x(g - 1), x_before = c.y(g - 1), z = c.x(g), x = c.y(g);
    if (forward) {
      e.za = z_before, e.xa = x_before, e.zb = z, e.xb = x;
    } else {
      e.za = z, e.xa = x, e.zb = z_before, e.xb = x_before;
    }
    if (is_arc(e.kind)) centre_of(z_before, x_before, z, x, e.r, e.kind, e.zc, e.xc);
    return e;
  }

  // Calls body(g) for the element records in the processing order; stops
  // when it returns false.
  template <typename Body>
  bool each_element(bool forward, Body body) const {
    if (forward) {
      for (int g = 2; g <= last(); ++g)
        if (!body(g)) return false;
    } else {
      for (int g = last(); g >= 2; --g)
        if (!body(g)) return false;
    }
    return true;
  }

  bool not_monotone() {
    plan.failed = true;
    return false;
  }

  // Where element e reaches `level`: the Z at X = level (z_at_x) or the X
  // at Z = level.
  static float reach(const Element& e, float level, bool z_at_x) {
    if (is_arc(e.kind)) {
      const float u = z_at_x ? level - e.xc : level - e.zc;
      const float s = root(e.r * e.r - u * u);
      const float centre = z_at_x ? e.zc : e.xc;
      return e.kind == 2 ? centre + s : centre - s;
    }
    return z_at_x ? e.za - (e.xa - level) * (e.za - e.zb) / (e.xa - e.xb)
                  : e.xa - (e.za - level) * (e.xa - e.xb) / (e.za - e.zb);
  }

  // pass(e, a) for every pass of every element in the processing order:
  // the span of an element (in X for longitudinal passes, in Z for
  // transverse ones) must not be negative on the side's reading.
  template <typename Pass>
  bool rough_elements(bool forward, bool longitudinal, Pass pass) {
    std::vector<float> a;
    return each_element(forward, [&](int g) {
      const Element e = element(g, forward);
      const float span = longitudinal ? e.xa - e.xb : e.za - e.zb;
      const float d = outer ? span : -span;
      if (d < 0.0f) return not_monotone();
      if (!offsets(d, a)) return too_many();
      for (const float ak : a) pass(e, ak);
      return true;
    });
  }

  // Passes along Z, stepping in X.
  bool rough_longitudinal() {
    move(0, z0, xcl);
    float w = xcl;
    const float allowance = ed.num.allowance;
    if (allowance > 0.0f) {
      std::vector<float> a;
      if (!offsets(allowance, a)) return too_many();
      const float zend = outer ? ze : zs;
      for (const float ak : a) {
        const float b = xcl - ak;
        cut_five(z0, b, zend, w);
        w = b;
      }
    }
    return rough_elements(!outer, true, [&](const Element& e, float ak) {
      const float b = e.xa - ak;
      cut_five(z0, b, reach(e, b, true), w);
      w = b;
    });
  }
  // G1 (z0, b), G1 (c, b), G1 (c, w), G0 (z0, w), G1 (z0, b).
  void cut_five(float from, float b, float to, float w) {
    move(1, from, b);
    move(1, to, b);
    move(1, to, w);
    move(0, from, w);
    move(1, from, b);
  }

  // Passes along X, stepping in Z.
  bool rough_transverse() {
    move(0, z0, xcl);
    float v = z0;
    const float w = xcl;
    return rough_elements(outer, false, [&](const Element& e, float ak) {
      const float cz = e.za - ak;
      const float b = reach(e, cz, false);
      move(1, cz, w);
      move(1, cz, b);
      move(1, v, b);
      move(0, v, w);
      move(1, cz, w);
      v = cz;
    });
  }

  // Along the contour; backward with G2 and G3 exchanged.
  void finish(bool forward, bool longitudinal) {
    const int first = forward ? 1 : last();
    move(0, c.x(first), c.y(first));
    each_element(forward, [&](int g) {
      const int from = forward ? g - 1 : g, to = forward ? g : g - 1;
      i16 kind = c.kind(g);
      if (is_arc(kind)) {
        if (!forward) kind = kind == 2 ? 3 : 2;
        float r = c.r(g), zc = 0, xc = 0;
        centre_of(c.x(from), c.y(from), c.x(to), c.y(to), r, kind, zc, xc);
        arc(kind, c.x(to), c.y(to), r, zc, xc);
      } else {
        move(1, c.x(to), c.y(to));
      }
      return true;
    });
    if (longitudinal) {
      move(0, 0, xcl);
      plan.moves.back().keep_z = true;
      move(0, z0, xcl);
    } else {
      move(0, z0, xcl);
    }
  }

  // Arcs through S and P of growing height, each followed by G0 back to S.
  bool segment() {
    const i16 kind = c.kind(2);
    if (!is_arc(kind)) {
      plan.refusal =
          std::string("Первый элемент контура сегмента должен быть дугой! Нажмите клавишу"_cp);
      return false;
    }
    const float sz = c.x(1), sx = c.y(1), pz = c.x(2), px = c.y(2), r = c.r(2);
    const float ch = std::sqrt((pz - sz) * (pz - sz) + (px - sx) * (px - sx));
    const float hc = ch / 2.0f;
    const float h = r - root(r * r - ch * ch / 4.0f);
    const float m = std::floor(h / p);
    if (!(m <= static_cast<float>(cad::kMaxPasses))) return too_many();
    if (!(m >= 1.0f)) return true;
    const int passes = static_cast<int>(m);
    move(0, sz, sx);
    for (int g = 1; g <= passes + 1; ++g) {
      const float gp = static_cast<float>(g) * p;
      float rg = g <= passes ? hc * hc / (2.0f * gp) + gp / 2.0f : r;
      float zc = 0, xc = 0;
      centre_of(sz, sx, pz, px, rg, kind, zc, xc);
      arc(kind, pz, px, rg, zc, xc);
      move(0, sz, sx);
    }
    return true;
  }
};

bool uses_depth(std::int16_t argument) {
  return argument == 2 || argument == 4 || argument == 5 || argument == 8 || argument == 10 ||
         argument == 11;
}

}  // namespace

TurningPlan plan_turning(std::int16_t argument, const ContourArray& contour) {
  TurningPlan plan;
  if (contour.elements < 1) return plan;
  if (uses_depth(argument) && ed.num.depth_per_pass == 0.0f) {
    plan.refusal = std::string("Глубина резания за проход P10 равна 0! Нажмите клавишу"_cp);
    return plan;
  }
  Planner pl{contour, plan};
  pl.outer = ed.offset.side == 41;
  pl.j = pl.outer ? 1.0f : -1.0f;
  pl.p = ed.num.depth_per_pass;
  const int n1 = contour.elements + 1;
  pl.zs = contour.x(1);
  pl.xs = contour.y(1);
  pl.ze = contour.x(n1);
  pl.xe = contour.y(n1);
  pl.xcl = pl.outer ? pl.xe + ed.num.allowance : pl.xs - ed.num.allowance;
  pl.z0 = pl.outer ? pl.zs : pl.ze;

  const auto rough_then_finish = [&](bool rough, bool finish, bool longitudinal) {
    if (rough && !(longitudinal ? pl.rough_longitudinal() : pl.rough_transverse())) return;
    pl.finishing = true;
    // Longitudinal finishing runs forward on the outside, transverse on
    // the inside.
    if (finish) pl.finish(longitudinal == pl.outer, longitudinal);
  };
  switch (argument) {
    case 2: rough_then_finish(true, false, true); break;
    case 3: rough_then_finish(false, true, true); break;
    case 4: rough_then_finish(true, true, true); break;
    case 8: rough_then_finish(true, false, false); break;
    case 9: rough_then_finish(false, true, false); break;
    case 10: rough_then_finish(true, true, false); break;
    case 5:
    case 11:
      pl.finishing = true;
      pl.segment();
      break;
    default: break;
  }
  if (!plan.refusal.empty()) plan.moves.clear();
  return plan;
}

bool write_turning(const TurningPlan& plan) {
  if (!plan.refusal.empty()) {
    cad::prompt_until_key(plan.refusal);
    return false;
  }
  if (plan.moves.empty() && !plan.failed) return true;
  if (cad::open_program_for_append() != 0) {
    cad::prompt_until_key("Не удалось дописать файл программы! Нажмите клавишу"_cp);
    return false;
  }
  cad::CurrentElement& el = ed.el;
  const i16 kind_before = el.kind;
  cad::mouse_call(2);
  static const char* const kWords[] = {"G0", "G1", "G2", "G3"};
  for (const TurningMove& m : plan.moves) {
    ed.sprite.animation_delay_ms = m.finishing ? kFinishDelay : kRoughDelay;
    el.kind = is_arc(m.kind) ? m.kind : i16(1);
    if (!m.keep_z) el.x = m.z;
    el.y = m.x;
    el.r = m.r;
    el.i = m.k;
    el.j = m.i;
    i16 colour = 2;
    cad::draw_element(colour);
    std::string word = kWords[m.kind], kind = is_arc(m.kind) ? "xyik" : "xy";
    cad::emit_block(word, kind);
  }
  el.kind = kind_before;
  if (plan.failed) {
    cad::show_prompt("Не верно! Конец должен находится ниже чем начало"_cp);
    ed.not_found = 1;
    plat::wait_key();
  }
  cad::mouse_call(1);
  cad::close_program_file();
  ed.sprite.animation_delay_ms = 0;
  return !plan.failed;
}

void generate_toolpath(std::int16_t argument) {
  cad::select_contour();
  const cad::ContourSelection& s = ed.contour;
  // (select_contour itself refuses a contour of more than 2499 elements.)
  if (s.first_record == 0 || s.count < 1 || ed.not_found == 1) return;
  ContourArray contour;
  if (!cad::load_contour_array(contour)) return;
  write_turning(plan_turning(argument, contour));
}

namespace {

using cad::mark_item;
using cad::number_of;

void set_kind(i16 kind) {
  cad::MachiningMenuState& m = ed.machining;
  m.kind = kind;
  for (int k = 0; k < 4; ++k) m.kind_mark[k] = kind == k + 2 ? kMark : kNoMark;
}

void set_longitudinal(bool longitudinal) {
  cad::MachiningMenuState& m = ed.machining;
  m.longitudinal_mark = longitudinal ? kMark : kNoMark;
  m.transverse_mark = longitudinal ? kNoMark : kMark;
}

// First opening: the state from P26 to P28.
void take_menu_state() {
  cad::MachiningMenuState& m = ed.machining;
  const auto& p = ed.params.p;
  const i16 kind = number_of(p[26]);
  ed.offset.side = number_of(p[27]);
  const i16 mark = number_of(p[28]);
  if (mark == kNoMark || mark == 0) {
    set_longitudinal(false);
  } else {
    set_longitudinal(true);
    // The mark is shown as a character: one that is none stays the check.
    if (mark > 0 && mark < 256) m.longitudinal_mark = mark;
  }
  if (kind >= 2 && kind <= 5) {
    set_kind(kind);
  } else {
    // Nothing stored yet (or a kind that no item offers): rough, inner,
    // longitudinal.
    set_kind(2);
    ed.offset.side = 42;
    set_longitudinal(true);
  }
  // The side is outer or inner: a value that is neither is taken as inner.
  if (ed.offset.side != 41) ed.offset.side = 42;
}

}  // namespace

void machining_menu() {
  cad::MachiningMenuState& m = ed.machining;
  if (m.kind == 0) take_menu_state();
  for (;;) {
    auto& p = ed.params.p;
    p[26] = cad::number_text(static_cast<std::int32_t>(m.kind));
    p[27] = cad::number_text(static_cast<std::int32_t>(ed.offset.side));
    p[28] = cad::number_text(static_cast<std::int32_t>(m.longitudinal_mark));

    auto& item = ed.popup.item;
    item[0] = mark_item(ed.offset.side == 41 ? kMark : kNoMark, " Внешняя обработка"_cp);
    item[1] = mark_item(ed.offset.side == 42 ? kMark : kNoMark, " Внутренняя обработ"_cp);
    item[2] = " ";
    item[3] = mark_item(m.longitudinal_mark, " Продольная по Z обр."_cp);
    item[4] = mark_item(m.transverse_mark, " Поперечняя по Х обраб."_cp);
    item[5] = "";
    item[6] = mark_item(m.kind_mark[0], " Черновая обработка"_cp);
    item[7] = mark_item(m.kind_mark[1], " Чистовая обработка"_cp);
    item[8] = mark_item(m.kind_mark[2], " Полная обработка"_cp);
    item[9] = mark_item(m.kind_mark[3], " Обработка сегмента"_cp);
    item[10] = " ";
    item[11] = std::string(" Начать обработку"_cp);
    item[12] = " ";
    item[13] = std::string(" Удалить программу"_cp);
    item[14] = std::string("обработка"_cp);

    i16 x = 396, y = 15, w = 198, h = 238, count = 14;
    cad::popup_menu(x, y, w, h, count);
    const i16 choice = count;
    if (choice < 0 || choice > 13) return;
    if (choice == 0 || choice == 1) {
      ed.offset.side = choice == 0 ? 41 : 42;
    } else if (choice == 3 || choice == 4) {
      set_longitudinal(choice == 3);
    } else if (choice >= 6 && choice <= 9) {
      set_kind(static_cast<i16>(choice - 4));
    } else if (choice == 11) {
      const i16 argument = static_cast<i16>(m.kind + (m.transverse_mark == kMark ? 6 : 0));
      ed.contour.operation_mode = 2;
      generate_toolpath(argument);
      return;
    } else if (choice == 13) {
      cad::reset_program_and_redraw(1);
      return;
    }
    // Shown again: the press that chose the item is over first.
    cad::wait_no_button();
  }
}

}  // namespace lathe
