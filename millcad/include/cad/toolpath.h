// The toolpath generators: a chosen contour, held in memory, machined once,
// around a circle or over a grid.
//
// The frame that the milling and the cutting generator share (repetition
// input, the contour array, the placement of a copy) is in
// millcad/shared/repetition.cpp; the milling generator's passes are in
// millcad/src/.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/editor.h"

namespace cad {

// ------------------------------------------------------------- frame ------

// How the copies of a contour are laid out.
struct Repetition {
  i16 pattern = 1;        // 1 once, 2 around a circle, 3 over a grid
  float cx = 0, cy = 0;   // centre of the picked circle (pattern 2)
  i16 n = 1;              // copies around it
  i16 nx = 1, ny = 1;     // grid columns and rows (pattern 3)
  float sx = 0, sy = 0;   // grid steps
};

// Where one copy goes: turned by `angle` degrees (counter-clockwise) about
// the repetition centre, then shifted.
struct CopyPlace {
  float angle = 0;
  float shift_x = 0, shift_y = 0;
};

// Asks for what the pattern needs (2: a circle and the count; 3: the grid
// text); pattern 1 asks nothing.  False when the operator cancelled, or the
// count was refused (message on row 29).
bool ask_repetition(Repetition& rep);
// Reads " Nx1 Ny1 Sx21.32 Sy15.2 " by its letters from one running
// position: Nx after the first "x" up to a blank or "N", Ny after the next
// "y" up to a blank or "S", Sx after the next "x", Sy after the next "y" up
// to a blank or the end.  A missing letter leaves its value 0.
void parse_grid_text(std::string_view text, i16& nx, i16& ny, float& sx, float& sy);
// Calls `copy` for every copy of the pattern in order (pattern 2: angles 0,
// 360/n, ...; pattern 3: row by row, column by column); stops when it
// returns false.  Any other pattern has no copies.
void for_each_copy(const Repetition& rep, const std::function<bool(const CopyPlace&)>& copy);
// Moves ed.el (its point, and for an arc element its centre) to the copy.
void place_copy(const Repetition& rep, const CopyPlace& place);

// A record kind that is an arc (2 clockwise, 3 counter-clockwise).
inline bool is_arc(i16 kind) { return kind == 2 || kind == 3; }

// The chosen contour in memory: record k (1 = the start record) in
// v[4k - 3] .. v[4k] as kind, x, y, r; at most 2500 records.
struct ContourArray {
  std::vector<float> v = std::vector<float>(4 * kMaxContourRecords + 1, 0.0f);
  i16 elements = 0;  // records after the start record
  i16 kind(int k) const { return plat::cint(v[static_cast<std::size_t>(4 * k - 3)]); }
  float x(int k) const { return v[static_cast<std::size_t>(4 * k - 2)]; }
  float y(int k) const { return v[static_cast<std::size_t>(4 * k - 1)]; }
  float r(int k) const { return v[static_cast<std::size_t>(4 * k)]; }
  void set(int k, const ContourRecord& rec);
};
// Reads the contour that select_contour chose (ed.contour.first_record and
// count) from the contour file.  False (message on row 29) when the file
// cannot be read, or it holds fewer than `least` records of that contour
// (by default a start and an element), or one of its numbers is not
// finite.
bool load_contour_array(ContourArray& contour, int least = 2);

// Moves no longer than this in X and in Y are too small to cut: the milling
// generator writes no block for them, and a contour element that short is
// a piece of no length.
inline constexpr float kTinyMove = 0.002f;
// Two points no farther apart than a tiny move in X and in Y: an element
// between them is a piece of no length.
inline bool tiny_move_apart(float x0, float y0, float x1, float y1) {
  return x1 - x0 <= kTinyMove && x0 - x1 <= kTinyMove && y1 - y0 <= kTinyMove &&
         y0 - y1 <= kTinyMove;
}

// Record k (an element) ends within a tiny move of where record k - 1
// ends: a piece of no length, which is cut as no element.
bool no_length(const ContourArray& c, int k);
// The first record after k, up to `last`, that is not a piece of no
// length; last + 1 when there is none.
int next_with_length(const ContourArray& c, int k, int last);

// Where a closed contour turns from its last element into its first.  A
// contour is closed when its last element ends at its start point; pieces
// of no length next to the start (a machining start put on a corner begins
// the contour with one) count as no element.  A start inside an element,
// where the last and the first element continue each other as one line or
// one arc, is no corner: the path closes there as it is.
struct StartCorner {
  bool corner = false;       // closed, with a corner at the start
  int first = 2;             // the record of the first element
  int last = 0;              // the record of the last element
  i16 kind1 = 0, kind2 = 0;  // the last and the first element's kind
  float x0 = 0, y0 = 0;      // the last element's start
  float x1 = 0, y1 = 0;      // the corner: the last element's end
  float i1 = 0, j1 = 0;      // the last element's centre (an arc)
  float x2 = 0, y2 = 0;      // the first element's end
  float xc2 = 0, yc2 = 0;    // the first element's centre (an arc)
};
StartCorner start_corner(const ContourArray& contour);
// The corner's offset point at the current offset width and side: what
// offset_point gives for the last element followed by the first (the
// corner itself at a width of 0).  ed.el is left as it was.
void offset_start_corner(const StartCorner& sc, float& x, float& y);

// The number of a dialog text as a single (huge values clamped, so that no
// conversion overflows).
float dialog_number(std::string_view text);

// -------------------------------------------------- milling generator -----

// One step after the approach: a Z block (prefix and Z), or a pass around
// the contour at an offset width.
struct ToolpathStep {
  bool pass = false;
  std::string prefix;  // Z block: "G00", "G01", "G01G40" or "G00G40"
  float value = 0;     // the Z of a Z block, the offset width of a pass
};

// What one copy of a kind cuts: the approach at `approach_width`, then the
// steps in order (the last is the retract to the safe height).  A non-empty
// refusal is shown instead and nothing is cut.
struct ToolpathPlan {
  float approach_width = 0;
  std::vector<ToolpathStep> steps;
  std::string refusal;
};

// The plans of the four kinds from the parameter numbers (ed.num); the cone
// and the sphere take the base radius and the angle of their dialog.
ToolpathPlan plan_depth_steps();       // kind 2
ToolpathPlan plan_allowance_steps();   // kind 3
ToolpathPlan plan_cone(float rho, float angle);    // kind 4
ToolpathPlan plan_sphere(float rho, float angle);  // kind 5

// The most passes one copy may have.
inline constexpr std::int32_t kMaxPasses = 10000;

// Pieces of the plans.
inline ToolpathStep z_block(const char* prefix, float z) { return {false, prefix, z}; }
inline ToolpathStep pass_at(float width) { return {true, {}, width}; }
// +1 when the cut from `from` to `to` goes up or stays, else -1.
inline float cut_direction(float from, float to) { return to - from >= 0.0f ? 1.0f : -1.0f; }
// The whole number of steps of `step` in `span`, or -1 when there would be
// more than kMaxPasses (or the quotient is not a number).
std::int32_t whole_steps(float span, float step);
// The approach width of the depth and allowance kinds: the cutter plus the
// allowance, P23 farther from the contour (2 P23 + D + 2 |W|).
float approach_width();
// Refuses a plan with a value that is not finite.
void refuse_unless_finite(ToolpathPlan& plan);

// The cone and sphere dialog: base radius and angle from the edited text of
// P21 and P22.  False when cancelled or refused (message on row 29).
bool ask_radius_and_angle(float& rho, float& angle);
// Reads the radius and the angle from the dialog text by the first letters
// of P21 and P22 (absolute values; 0 when a letter is missing).
void parse_radius_angle_text(std::string_view text, std::string_view p21,
                             std::string_view p22, float& rho, float& angle);

// Cuts every copy of the plan around the contour into the program work
// file.  The whole run is worked out first: a concave arc that the cutter
// cannot follow, or a value that is not finite, refuses it (message on
// row 29) before anything is written.  False when refused or the work file
// cannot be opened.
bool run_toolpath(const ToolpathPlan& plan, const ContourArray& contour,
                  const Repetition& rep);

}  // namespace cad
