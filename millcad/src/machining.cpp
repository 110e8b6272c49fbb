// The milling generator and its menu.
//
// The "обработка" pull-down sets the cutter side (G41/G42), the machining
// kind and the repetition pattern, and starts a generation or a new
// program.  A generation asks for the repetition, lets the operator choose a
// contour, reads it into memory and cuts it: for every copy an approach
// beside the contour at the safe height, then the kind's Z blocks and
// passes, then the retract.  A pass follows the contour at one offset width
// (the equidistant path of offset_point), writing a block for every move
// longer than 0.002 in X or Y.
//
// Kinds: 2 depth steps of V from R to Z with a shrinking allowance; 3
// allowance steps of L from W down, the depth in whole-millimetre steps; 4
// and 5 the cone and the sphere (cone_sphere.cpp).
#include <cmath>
#include <string>
#include <string_view>

#include "cad/editor.h"
#include "cad/toolpath.h"
#include "plat/platform.h"

namespace cad {
namespace {

float sq(float v) { return v * v; }

// ------------------------------------------------------------- the run ---

struct Run {
  const ToolpathPlan& plan;
  const ContourArray& contour;
  const Repetition& rep;
  bool dry;                 // work everything out, draw and write nothing
  StartCorner corner;       // a closed contour's corner at its start
  CopyPlace place;
  bool bad_arc = false;     // an arc the cutter cannot follow
  bool not_finite = false;  // a value no block may carry
  float last_x = 0, last_y = 0;  // the last output point
};

void draw(i16 mode) { draw_element(mode); }

void emit(const Run& run, std::string prefix, const char* kind) {
  if (run.dry) return;
  std::string k = kind;
  emit_block(prefix, k);
}

void check_finite(Run& run) {
  const CurrentElement& el = ed.el;
  bool ok = std::isfinite(el.x) && std::isfinite(el.y);
  if (el.kind == 2 || el.kind == 3) ok = ok && std::isfinite(el.i) && std::isfinite(el.j);
  if (!ok) run.not_finite = true;
}

// Centre of the arc of radius r from (x0, y0) to (x1, y1).
void centre_of(float x0, float y0, float x1, float y1, float r, i16 kind, float& cx,
               float& cy) {
  float ax = x0, ay = y0, bx = x1, by = y1, radius = r;
  i16 dir = kind;
  arc_center(ax, ay, bx, by, radius, dir);
  cx = ax;
  cy = ay;
}

// The arc ending at (x, y) about (cx, cy) keeps a positive radius when it
// is offset by half of `width` on the current side.  A degenerate arc (end
// point on its centre) is left to the tiny-move rule.
bool arc_fits(float x, float y, float cx, float cy, i16 kind, float width) {
  const float r = std::sqrt(sq(x - cx) + sq(y - cy));
  if (width == 0.0f || r <= kTinyMove) return true;
  const float u = width / 2.0f;
  const bool grows = (ed.offset.side == 41) == (kind == 2);
  return (grows ? r + u : r - u) > 0.0f;
}

// The approach point: the start's offset at the approach width, against
// the first element, or the corner's offset when the contour is closed
// with a corner there.
void approach(Run& run) {
  const ContourArray& c = run.contour;
  const StartCorner& sc = run.corner;
  const float width = run.plan.approach_width;
  ed.offset.width = width;
  float x0 = c.x(1), y0 = c.y(1), x1 = x0, y1 = y0;
  if (sc.corner) {
    if (is_arc(sc.kind1) && !arc_fits(sc.x1, sc.y1, sc.i1, sc.j1, sc.kind1, width))
      run.bad_arc = true;
    if (is_arc(sc.kind2) && !arc_fits(sc.x2, sc.y2, sc.xc2, sc.yc2, sc.kind2, width))
      run.bad_arc = true;
    offset_start_corner(sc, x1, y1);
  } else {
    float x2 = c.x(2), y2 = c.y(2), xc2 = 0, yc2 = 0;
    i16 kind1 = 0, kind2 = c.kind(2);
    if (is_arc(kind2)) {
      centre_of(x1, y1, x2, y2, c.r(2), kind2, xc2, yc2);
      if (!arc_fits(x2, y2, xc2, yc2, kind2, width)) run.bad_arc = true;
    }
    offset_point(x0, y0, x1, y1, x2, y2, xc2, yc2, kind1, kind2);
  }

  CurrentElement& el = ed.el;
  el.kind = 0;
  el.x = x1;
  el.y = y1;
  place_copy(run.rep, run.place);
  check_finite(run);
  if (!run.dry) draw(16);
  el.z = ed.num.safe_z;
  emit(run, "G00G40", "z");
  emit(run, "G00", "xy");
  run.last_x = el.x;
  run.last_y = el.y;
}

// The block of one record of a pass, with its move drawn first.
void write_record(const Run& run, i16 kind) {
  if (kind < 0 || kind > 3) return;
  if (!run.dry) draw(kind == 0 ? 16 : 2);
  switch (kind) {
    case 0:
      emit(run, "G01G" + std::to_string(ed.offset.side) + ed.params.p[8], "xy");
      break;
    case 1:
      emit(run, "G01", "xy");
      break;
    case 2:
      emit(run, "G02", "xyik");
      break;
    default:
      emit(run, "G03", "xyik");
      break;
  }
}

// One pass around the contour at the current offset width.  The start
// record always gives its block, so that every pass begins with G41/G42
// and the corrector word; later records give one when they move the
// cutter by more than 0.002 in X or Y.  A closed contour with a corner at
// its start begins and ends at the corner's offset point.  Pieces of no
// length are left out, and the offset corner is worked out between the
// elements on either side of them.
void pass(Run& run) {
  const ContourArray& c = run.contour;
  const StartCorner& sc = run.corner;
  const float width = ed.offset.width;
  CurrentElement& el = ed.el;
  // At a corner the records from the first element to the last, the
  // pieces of no length around them left out, and the corner's offset
  // point at both ends.
  const int last = sc.corner ? sc.last : c.elements + 1;
  const int from = sc.corner ? sc.first : 2;
  const bool at_corner = sc.corner && width != 0.0f;
  float corner_x = 0, corner_y = 0;
  if (at_corner) offset_start_corner(sc, corner_x, corner_y);
  float px = c.x(1), py = c.y(1);  // the previous contour point
  for (int k = 1; k <= last; k = k == 1 ? from : k + 1) {
    i16 kind = c.kind(k);
    const float x = c.x(k), y = c.y(k), r = c.r(k);
    if (k == from) {
      px = c.x(k - 1);
      py = c.y(k - 1);
    }
    if (k > 1 && no_length(c, k)) continue;
    i16 next_kind = 0;
    float nx = x, ny = y, nr = 0;
    const int next = next_with_length(c, k, last);
    if (next <= last) {
      next_kind = c.kind(next);
      nx = c.x(next);
      ny = c.y(next);
      nr = c.r(next);
    }
    float ci = 0, cj = 0, xc2 = 0, yc2 = 0;
    if (is_arc(kind)) {
      centre_of(px, py, x, y, r, kind, ci, cj);
      if (!arc_fits(x, y, ci, cj, kind, width)) run.bad_arc = true;
    }
    if (is_arc(next_kind)) centre_of(x, y, nx, ny, nr, next_kind, xc2, yc2);
    el.i = ci;
    el.j = cj;
    float ox = x, oy = y;
    if (at_corner && (k == 1 || k == last)) {
      ox = corner_x;
      oy = corner_y;
    } else if (width != 0.0f) {
      float ax = px, ay = py;
      offset_point(ax, ay, ox, oy, nx, ny, xc2, yc2, kind, next_kind);
    }
    el.kind = kind;
    el.x = ox;
    el.y = oy;
    el.r = r;
    el.i = ci;
    el.j = cj;
    place_copy(run.rep, run.place);
    check_finite(run);
    if (kind == 0 || std::fabs(el.x - run.last_x) > kTinyMove ||
        std::fabs(el.y - run.last_y) > kTinyMove)
      write_record(run, kind);
    run.last_x = el.x;
    run.last_y = el.y;
    px = x;
    py = y;
  }
}

void run_copies(Run& run) {
  for_each_copy(run.rep, [&run](const CopyPlace& place) {
    run.place = place;
    approach(run);
    for (const ToolpathStep& step : run.plan.steps) {
      if (step.pass) {
        ed.offset.width = step.value;
        pass(run);
      } else {
        ed.el.z = step.value;
        emit(run, step.prefix, "z");
      }
    }
    // A dry run stops at the first fault; the real run has none.
    return !(run.bad_arc || run.not_finite);
  });
}

// First opening: the state from P26 to P29.
void take_menu_state() {
  MachiningMenuState& m = ed.machining;
  const auto& p = ed.params.p;
  m.kind = number_of(p[26]);
  ed.offset.side = number_of(p[27]);
  const i16 mark1 = number_of(p[28]), mark2 = number_of(p[29]);
  if (mark1 != kNoMark) {
    m.pattern = 1;
  } else if (mark2 == kNoMark) {
    m.pattern = 3;
  } else {
    m.pattern = 2;
  }
  // A kind that no item offers starts from depth steps on the right side,
  // one contour after another.
  if (m.kind < 2 || m.kind > 5) {
    m.kind = 2;
    ed.offset.side = 42;
    m.pattern = 1;
  }
  // The side goes into every compensation block: only G41 or G42.
  if (ed.offset.side != 41 && ed.offset.side != 42) ed.offset.side = 42;
}

void set_marks() {
  MachiningMenuState& m = ed.machining;
  for (int k = 0; k < 4; ++k) m.kind_mark[k] = m.kind == k + 2 ? kMark : kNoMark;
  for (int k = 0; k < 3; ++k) m.pattern_mark[k] = m.pattern == k + 1 ? kMark : kNoMark;
}

void start_machining() {
  const MachiningMenuState& m = ed.machining;
  if (m.pattern == 1 && m.kind < 4) {
    // One contour after another until the operator cancels the choice.
    do {
      ed.contour.operation_mode = 2;
      generate_toolpath(m.kind, m.pattern);
    } while (ed.not_found != 1 && m.pattern == 1);
  } else {
    ed.contour.operation_mode = 2;
    generate_toolpath(m.kind, m.pattern);
  }
}

}  // namespace

// ---------------------------------------------------------- the kinds -----

std::int32_t whole_steps(float span, float step) {
  const float q = std::floor(span / step);
  if (!(q >= 0.0f && q <= static_cast<float>(kMaxPasses))) return -1;
  return static_cast<std::int32_t>(q);
}

float approach_width() {
  const ParameterNumbers& n = ed.num;
  return 2.0f * n.safe_distance + n.cutter_diameter + 2.0f * std::fabs(n.allowance);
}

void refuse_unless_finite(ToolpathPlan& plan) {
  bool ok = std::isfinite(plan.approach_width);
  for (const ToolpathStep& s : plan.steps) ok = ok && std::isfinite(s.value);
  if (!ok && plan.refusal.empty())
    plan.refusal = std::string("Ошибка задания: число вне допустимых пределов! Нажмите клавишу"_cp);
}

ToolpathPlan plan_depth_steps() {
  const ParameterNumbers& n = ed.num;
  ToolpathPlan plan;
  const float v = std::fabs(n.z_step);
  if (v == 0.0f) {
    plan.refusal = std::string("Ошибка задания шага V=0"_cp);
    return plan;
  }
  plan.approach_width = approach_width();
  float z = n.start_z;
  plan.steps.push_back(z_block("G00", z));
  const float zt = n.end_z, s = cut_direction(n.start_z, zt);
  const float span = std::fabs(zt - n.start_z);
  const std::int32_t count = whole_steps(span, v);
  if (count < 0) {
    plan.refusal = std::string("Ошибка задания шага V: больше 10000 проходов! Нажмите клавишу"_cp);
    return plan;
  }
  const float rest = span - static_cast<float>(count) * v;
  const float w = n.allowance, d = n.cutter_diameter;
  const float a = count == 0 ? std::fabs(w) : std::fabs(w) / static_cast<float>(count);
  for (std::int32_t k = 1; k <= count; ++k) {
    z = z + s * v;
    plan.steps.push_back(z_block("G01G40", z));
    const float wk = w - static_cast<float>(k) * a;
    plan.steps.push_back(pass_at(2.0f * wk + d));
  }
  if (rest > 0.0f) {
    plan.steps.push_back(z_block("G01G40", zt));
    plan.steps.push_back(pass_at(d));
  }
  plan.steps.push_back(z_block("G00G40", n.safe_z));
  refuse_unless_finite(plan);
  return plan;
}

ToolpathPlan plan_allowance_steps() {
  const ParameterNumbers& n = ed.num;
  ToolpathPlan plan;
  plan.approach_width = approach_width();
  float z = n.start_z;
  plan.steps.push_back(z_block("G00", z));
  const float zt = n.end_z, s = cut_direction(n.start_z, zt);
  const float l = std::fabs(n.depth_per_pass), aw = std::fabs(n.allowance);
  std::int32_t count = 0;  // loop passes - 1 (so -1: none)
  float rest = 0;
  if (aw != 0.0f && l != 0.0f) {
    const float q = std::floor((aw - l) / l);
    if (!(q >= -1.0f && q <= static_cast<float>(kMaxPasses))) {
      plan.refusal = std::string("Ошибка задания глубины L: больше 10000 проходов! Нажмите клавишу"_cp);
      return plan;
    }
    count = static_cast<std::int32_t>(q);
    rest = (aw - l) - static_cast<float>(count) * l;
  }
  const float span = std::fabs(zt - n.start_z);
  // The depth in whole millimetres over the loop passes; a single loop
  // pass takes the whole depth.
  const float dz = count > 0 ? std::floor(span / static_cast<float>(count + 1)) : span;
  if (std::fabs(n.z_step) >= span) {
    z = zt;
    plan.steps.push_back(z_block("G01", z));
  }
  const float w = n.allowance, d = n.cutter_diameter;
  for (std::int32_t k = 0; count >= 0; --count, ++k) {
    // Deeper while the final depth is not reached (in the cut's direction).
    if (s * (zt - z) > 0.0f) {
      z = z + s * dz;
      plan.steps.push_back(z_block("G01G40", z));
    }
    const float wk = w - static_cast<float>(k) * l;
    plan.steps.push_back(pass_at(2.0f * wk + d));
  }
  if (rest >= 0.0f) {
    plan.steps.push_back(z_block("G01G40", zt));
    plan.steps.push_back(pass_at(d));
  }
  plan.steps.push_back(z_block("G00G40", n.safe_z));
  refuse_unless_finite(plan);
  return plan;
}

bool run_toolpath(const ToolpathPlan& plan, const ContourArray& contour,
                  const Repetition& rep) {
  if (!plan.refusal.empty()) {
    prompt_until_key(plan.refusal);
    return false;
  }
  if (contour.elements < 1) return false;
  const float width_before = ed.offset.width;
  Run dry{plan, contour, rep, true, start_corner(contour), {}};
  run_copies(dry);
  if (dry.bad_arc || dry.not_finite) {
    ed.offset.width = width_before;
    prompt_until_key(
        dry.bad_arc ? "Радиус дуги контура меньше радиуса фрезы с припуском! Нажмите клавишу"_cp
                    : "Ошибка задания: число вне допустимых пределов! Нажмите клавишу"_cp);
    return false;
  }
  if (open_program_for_append() != 0) {
    ed.offset.width = width_before;
    prompt_until_key("Не удалось дописать файл программы! Нажмите клавишу"_cp);
    return false;
  }
  Run real{plan, contour, rep, false, dry.corner, {}};
  run_copies(real);
  close_program_file();
  return true;
}

// ------------------------------------------------------- the generator ----

void generate_toolpath(std::int16_t kind, std::int16_t pattern) {
  Repetition rep;
  rep.pattern = pattern;
  if (!ask_repetition(rep)) {
    ed.not_found = 1;
    return;
  }
  float rho = 0, angle = 0;
  if ((kind == 4 || kind == 5) && !ask_radius_and_angle(rho, angle)) {
    ed.not_found = 1;
    return;
  }

  select_contour();
  if (ed.contour.first_record == 0 || ed.contour.count == 0 || ed.not_found == 1) return;

  ed.el.z = ed.num.safe_z;
  ContourArray contour;
  if (!load_contour_array(contour)) {
    ed.not_found = 1;
    return;
  }

  ToolpathPlan plan;
  switch (kind) {
    case 2: plan = plan_depth_steps(); break;
    case 3: plan = plan_allowance_steps(); break;
    case 4: plan = plan_cone(rho, angle); break;
    case 5: plan = plan_sphere(rho, angle); break;
    default: return;
  }
  // The cone and the sphere are cut on the right side; the side chosen in
  // the menu comes back afterwards, also after a refusal.
  const i16 side = ed.offset.side;
  if (kind >= 4 && side == 41) ed.offset.side = 42;
  // A refused plan or contour would be refused again for every further
  // contour: the choice of contours ends with it.
  if (!run_toolpath(plan, contour, rep)) ed.not_found = 1;
  ed.offset.side = side;
}

// ---------------------------------------------------------- the menu ------

void machining_menu() {
  MachiningMenuState& m = ed.machining;
  if (m.kind == 0) take_menu_state();
  set_marks();
  for (;;) {
    begin_machining_menu();
    auto& item = ed.popup.item;
    item[3] = mark_item(m.kind_mark[0], " Шагами VотRдоZ с W"_cp);
    item[4] = mark_item(m.kind_mark[1], " Шагами LотWдоК с RдоZ"_cp);
    item[5] = mark_item(m.kind_mark[2], " Шагами V по конусу U"_cp);
    item[6] = mark_item(m.kind_mark[3], " Шагами U по шару"_cp);
    item[7] = " ";
    item[8] = mark_item(m.pattern_mark[0], " В произвольном порядке"_cp);
    item[9] = mark_item(m.pattern_mark[1], " Повторение по кругу"_cp);
    item[10] = mark_item(m.pattern_mark[2], " Повторение по ХУ"_cp);
    item[11] = " ";
    item[12] = std::string(" Начать обработку"_cp);
    item[13] = std::string(" Удалить программу"_cp);
    item[14] = std::string("обработка"_cp);

    i16 x = 396, y = 15, w = 198, h = 238, count = 14;
    popup_menu(x, y, w, h, count);
    const i16 choice = count;
    if (choice < 0 || choice > 14) return;
    if (choice == 0 || choice == 1) {
      ed.offset.side = choice == 0 ? 41 : 42;
    } else if (choice >= 3 && choice <= 6) {
      m.kind = static_cast<i16>(choice - 1);
      set_marks();
    } else if (choice >= 8 && choice <= 10) {
      m.pattern = static_cast<i16>(choice - 7);
      set_marks();
    } else if (choice == 12) {
      start_machining();
      return;
    } else if (choice == 13) {
      reset_program_and_redraw(1);
      return;
    }
    // Shown again: the press that chose the item is over first.
    wait_no_button();
  }
}

}  // namespace cad
