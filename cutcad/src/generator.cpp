// The cutting, drilling and pressing generator.
//
// From one contour of the contour file it writes the blocks of the current
// process (P22): a kerf-compensated cut around the contour with a rapid
// approach beside it, the torch lowered ("G71") before and raised
// ("G40G74") after (0); one hole per contour point, under the canned cycle
// of the program head or with explicit Z moves (1); one press stroke per
// point (2); process 3 only draws and marks the points.  The contour is
// machined once, around a picked circle or over a grid.  Every copy is
// worked out first without drawing or writing: a value no block may carry
// refuses the whole run before the program work file is opened.
#include <cmath>
#include <string>

#include "cad/toolpath.h"
#include "cutcad/cutcad.h"
#include "plat/platform.h"

namespace cutcad {

namespace {

using cad::ed;
using cad::is_arc;

struct Run {
  const cad::ContourArray& contour;
  const cad::Repetition& rep;
  i16 machining_kind;
  i16 process;
  float cycle;
  bool dry;  // work everything out, draw and write nothing
  cad::StartCorner corner{};  // a closed contour's corner at its start
  cad::CopyPlace place{};
  bool started = false;     // the rapid approach of this copy is written
  bool not_finite = false;  // a value no block may carry
};


void check_finite(Run& run) {
  const cad::CurrentElement& el = ed.el;
  bool ok = std::isfinite(el.x) && std::isfinite(el.y) && std::isfinite(el.z);
  if (is_arc(el.kind)) ok = ok && std::isfinite(el.i) && std::isfinite(el.j);
  if (!ok) run.not_finite = true;
}

void emit(Run& run, std::string data, const char* kind) {
  check_finite(run);
  if (run.dry) return;
  std::string k = kind;
  cad::emit_block(data, k);
}

void draw(const Run& run, i16 mode) {
  if (!run.dry) cad::draw_element(mode);
}

// The centre of the arc of radius r (raised to half the chord when shorter)
// from (x0, y0) to (x1, y1).
void centre_of(float x0, float y0, float x1, float y1, float& r, i16 kind, float& cx,
               float& cy) {
  float ax = x0, ay = y0, bx = x1, by = y1;
  i16 dir = kind;
  cad::arc_center(ax, ay, bx, by, r, dir);
  cx = ax;
  cy = ay;
}

// The block of one record at the current point.
void record_block(Run& run, i16 kind) {
  cad::CurrentElement& el = ed.el;
  switch (run.process) {
    case kCutting:
      if (kind == 0 && !run.started) {
        if (run.machining_kind == 3 && ed.params.p[19] == "Hda") {
          // The repetition head: its count is set nowhere (0).
          emit(run, "H0", "");
          emit(run, "G90", "");
        }
        emit(run, "G00G40", "xy");
        run.started = true;
      } else if (kind == 0) {
        emit(run, "G01G" + std::to_string(ed.offset.side) + ed.params.p[8], "xy");
      } else if (kind == 1) {
        emit(run, "G01", "xy");
      } else if (kind == 2) {
        emit(run, "G02", "xyik");
      } else if (kind == 3) {
        emit(run, "G03", "xyik");
      }
      break;
    case kDrilling:
      emit(run, " ", "xy");
      if (!(run.cycle > 80.0f && run.cycle < 90.0f)) {
        el.z = ed.num.start_z;
        emit(run, "G0", "z");
        el.z = ed.num.end_z;
        emit(run, "G1", "z");
        el.z = ed.num.safe_z;
        emit(run, "G0", "z");
      }
      break;
    case kPressing:
      emit(run, "G71", "xy");
      break;
    default:
      break;
  }
}

// The rapid approach of a cut: beside the kerf-compensated start, the
// small safe distance farther from the contour; for a closed contour with
// a corner at its start, beside the corner's kerf point.
void approach(Run& run) {
  const cad::ContourArray& c = run.contour;
  cad::CurrentElement& el = ed.el;
  float x0 = el.x, y0 = el.y, x1 = c.x(1), y1 = c.y(1);
  const float width = ed.offset.width;
  ed.offset.width = width + 2.0f * ed.num.safe_distance;
  if (run.corner.corner) {
    cad::offset_start_corner(run.corner, x1, y1);
  } else {
    float x2 = c.x(2), y2 = c.y(2), r2 = c.r(2), xc2 = 0, yc2 = 0;
    i16 kind1 = 0, kind2 = c.kind(2);
    if (is_arc(kind2)) centre_of(x1, y1, x2, y2, r2, kind2, xc2, yc2);
    cad::offset_point(x0, y0, x1, y1, x2, y2, xc2, yc2, kind1, kind2);
  }
  ed.offset.width = width;
  el.kind = 0;
  el.x = x1;
  el.y = y1;
  el.r = c.r(1);
  cad::place_copy(run.rep, run.place);
  draw(run, 16);
  record_block(run, 0);
}

// A cut of a closed contour with a corner at its start begins and ends at
// the corner's kerf point.  Pieces of no length (a point clicked twice, a
// polyline's repeated vertex, a machining start on a corner) are no
// elements: they give no block, and the kerf corner is worked out between
// the elements on either side of them.
void pass(Run& run) {
  const cad::ContourArray& c = run.contour;
  cad::CurrentElement& el = ed.el;
  const bool cutting = run.process == kCutting;
  const cad::StartCorner& sc = run.corner;
  const bool corner = cutting && sc.corner;
  float corner_x = 0, corner_y = 0;
  if (corner) cad::offset_start_corner(sc, corner_x, corner_y);
  float px = el.x, py = el.y;  // the previous contour point
  const int last = c.elements + 1;
  for (int k = 1; k <= last; ++k) {
    const i16 kind = c.kind(k);
    float x = c.x(k), y = c.y(k), r = c.r(k);
    float ci = 0, cj = 0;
    if (corner && ((k > 1 && k < sc.first) || k > sc.last)) {
      px = x;
      py = y;
      continue;
    }
    if (cutting && k > 1 && cad::no_length(c, k)) continue;
    if (cutting) {
      i16 next_kind = 0;
      float nx = x, ny = y, nr = 0, xc2 = 0, yc2 = 0;
      const int next = cad::next_with_length(c, k, last);
      if (next <= last) {
        next_kind = c.kind(next);
        nx = c.x(next);
        ny = c.y(next);
        nr = c.r(next);
      }
      if (is_arc(kind)) centre_of(px, py, x, y, r, kind, ci, cj);
      if (is_arc(next_kind)) centre_of(x, y, nx, ny, nr, next_kind, xc2, yc2);
      float ax = px, ay = py;
      px = x;
      py = y;
      if (ed.offset.width != 0.0f && corner && (k == 1 || k == sc.last)) {
        x = corner_x;
        y = corner_y;
      } else if (ed.offset.width != 0.0f) {
        el.i = ci;
        el.j = cj;
        i16 k1 = kind;
        cad::offset_point(ax, ay, x, y, nx, ny, xc2, yc2, k1, next_kind);
      }
    } else {
      px = x;
      py = y;
    }
    el.kind = kind;
    el.x = x;
    el.y = y;
    el.r = r;
    el.i = ci;
    el.j = cj;
    cad::place_copy(run.rep, run.place);
    draw(run, kind == 0 ? 16 : 2);
    if (run.process == kDrilling || run.process == kPressing || run.process == 3) draw(run, 25);
    record_block(run, kind);
  }
}

void one_copy(Run& run) {
  run.started = false;
  switch (run.process) {
    case kCutting:
      approach(run);
      emit(run, "G71", "");
      ed.offset.width = ed.num.cutter_diameter;
      pass(run);
      emit(run, "G40G74", "");
      break;
    case kDrilling:
    case kPressing:
    case 3:
      pass(run);
      break;
    default:
      break;
  }
}

void run_copies(Run& run) {
  cad::for_each_copy(run.rep, [&run](const cad::CopyPlace& place) {
    run.place = place;
    if (run.rep.pattern == 2) ed.offset.width = ed.num.cutter_diameter;
    one_copy(run);
    return !run.not_finite;
  });
}

}  // namespace

bool write_toolpath(const cad::ContourArray& contour, const cad::Repetition& rep,
                    i16 machining_kind) {
  const i16 process = plat::cint(cad::parameter_number(ed.params.p[22]));
  const float cycle = cad::parameter_number(ed.params.p[21]);
  if (process == kCutting && contour.elements < 1) {
    cad::prompt_until_key("Контур без элементов не режется! Нажмите клавишу"_cp);
    return false;
  }
  // The dry run starts from the same point and width as the real one.
  const cad::CurrentElement el = ed.el;
  const float width = ed.offset.width;
  Run dry{contour, rep, machining_kind, process, cycle, true, cad::start_corner(contour)};
  run_copies(dry);
  ed.el = el;
  ed.offset.width = width;
  if (dry.not_finite) {
    cad::prompt_until_key(
        "Ошибка задания: число вне допустимых пределов! Нажмите клавишу"_cp);
    return false;
  }
  if (cad::open_program_for_append() != 0) {
    cad::prompt_until_key("Не удалось дописать файл программы! Нажмите клавишу"_cp);
    return false;
  }
  Run real{contour, rep, machining_kind, process, cycle, false, dry.corner};
  run_copies(real);
  cad::close_program_file();
  return true;
}

void generate_toolpath(i16 machining_kind, i16 pattern) {
  // Nothing to choose from: said at once, and the choice of contours ends.
  std::string bytes;
  if (!plat::file_read_all(ed.files.contour, bytes) ||
      bytes.find_first_not_of(" \r\n\x1a") == std::string::npos) {
    cad::prompt_until_key("Файл контуров пуст! Нажмите клавишу"_cp);
    ed.not_found = 1;
    return;
  }
  cad::Repetition rep;
  rep.pattern = pattern;
  if (!cad::ask_repetition(rep)) {
    ed.not_found = 1;
    return;
  }

  i16 mode = 1;
  select_contour(mode);
  cad::ContourSelection& sel = ed.contour;
  if (sel.first_record == 0 || ed.not_found == 1) return;
  if (sel.count > cad::kMaxContourRecords - 1) {
    cad::prompt_until_key("Контур длиннее 2500 записей не обрабатывается! Нажмите клавишу"_cp);
    ed.not_found = 1;
    return;
  }
  cad::ContourArray contour;
  if (!cad::load_contour_array(contour, 1)) {
    ed.not_found = 1;
    return;
  }
  // A refused contour would be refused again: the choice of contours ends.
  if (!write_toolpath(contour, rep, machining_kind)) ed.not_found = 1;
}

}  // namespace cutcad
