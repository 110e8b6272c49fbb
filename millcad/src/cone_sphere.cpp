// The cone (kind 4) and sphere (kind 5) passes of the milling generator.
//
// The contour is the outline of the cone's base or the sphere's equator at
// Z = 0; every pass follows it at the offset the surface has at the pass's
// depth.  The dialog gives the base radius R and the angle U: the angle
// between the cone's flank and its axis, or the angular step on the sphere.
// Both are cut on the right side (G42), the side that run_toolpath's caller
// sets for them.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "cad/editor.h"
#include "cad/toolpath.h"
#include "plat/platform.h"

namespace cad {
namespace {

constexpr float kPi = 3.14159f;
constexpr float kHalfPi = 1.570795f;

std::string refusal(std::string_view reason) {
  return std::string("Ошибка задания  "_cp) + std::string(reason);
}

// The angle of the height z on a sphere of radius rho, from the equator
// (negative below it).
float height_angle(float z, float rho) {
  const float root = std::sqrt(std::max(0.0f, rho * rho - z * z));
  if (root == 0.0f) return std::copysign(kHalfPi, z);
  return std::atan(z / root);
}

}  // namespace

void parse_radius_angle_text(std::string_view text, std::string_view p21,
                             std::string_view p22, float& rho, float& angle) {
  rho = 0;
  angle = 0;
  if (p21.empty() || p22.empty()) return;
  std::size_t pos = text.find(p21[0]);
  if (pos == std::string_view::npos) return;
  ++pos;
  const std::size_t second = text.find(p22[0], pos);
  rho = std::fabs(dialog_number(text.substr(pos, second == std::string_view::npos
                                                      ? std::string_view::npos
                                                      : second - pos)));
  if (second == std::string_view::npos) return;
  pos = second + 1;
  const std::size_t blank = text.find(' ', pos);
  angle = std::fabs(dialog_number(
      text.substr(pos, blank == std::string_view::npos ? std::string_view::npos : blank - pos)));
}

bool ask_radius_and_angle(float& rho, float& angle) {
  const auto& p = ed.params.p;
  show_prompt("Уточните радиус основания R и образующий(или шаговый) угол U"_cp);
  std::string text = " " + p[21] + " " + p[22] + " ";
  edit_box(text);
  if (text == kEscText) return false;
  parse_radius_angle_text(text, p[21], p[22], rho, angle);
  if (angle == 0.0f || angle > 90.0f || rho < ed.num.cutter_diameter) {
    prompt_until_key("Ошибка задания  R или U"_cp);
    return false;
  }
  return true;
}

ToolpathPlan plan_cone(float rho, float angle) {
  const ParameterNumbers& n = ed.num;
  ToolpathPlan plan;
  const float urad = std::fabs(angle * kPi / 180.0f);
  const float tan_u = std::tan(urad);
  const float h = angle == 90.0f ? 0.0f : rho / tan_u;
  const float h0 = n.start_z;
  float zt = n.end_z;
  if (std::fabs(n.end_z) > std::fabs(h)) zt = std::copysign(std::fabs(h), n.end_z);
  const float s = cut_direction(h0, zt);
  const float span = std::fabs(zt - h0);
  const float v = std::fabs(n.z_step);
  if (h == 0.0f) {
    plan.refusal = refusal("высоты =0"_cp);
    return plan;
  }
  if (span == 0.0f) {
    plan.refusal = refusal("высоты Z или R"_cp);
    return plan;
  }
  if (v == 0.0f) {  // the pass count divides by V
    plan.refusal = std::string("Ошибка задания шага V=0"_cp);
    return plan;
  }
  const std::int32_t count = whole_steps(span, v);
  if (count < 0) {
    plan.refusal = std::string("Ошибка задания шага V: больше 10000 проходов! Нажмите клавишу"_cp);
    return plan;
  }
  const float rest = span - static_cast<float>(count) * v;
  const float d = n.cutter_diameter;

  plan.approach_width = -s * approach_width();
  float z = h0;
  plan.steps.push_back(z_block("G00", z));
  for (std::int32_t k = 0; k <= count; ++k) {
    if (k > 0) z = z + s * v;
    const float o = std::fabs(z) * tan_u;
    plan.steps.push_back(z_block("G01G40", z));
    plan.steps.push_back(pass_at(-s * d + 2.0f * o));
  }
  if (rest > 0.0f) {
    const float o = std::fabs(zt) * tan_u;
    plan.steps.push_back(z_block("G01G40", zt));
    plan.steps.push_back(pass_at(std::min(-s * d + 2.0f * o, 2.0f * rho)));
  }
  plan.steps.push_back(z_block("G00G40", n.safe_z));
  refuse_unless_finite(plan);
  return plan;
}

ToolpathPlan plan_sphere(float rho, float angle) {
  const ParameterNumbers& n = ed.num;
  ToolpathPlan plan;
  const float h0 = n.start_z;
  if (rho == 0.0f) {
    plan.refusal = refusal("радиуса R=0"_cp);
    return plan;
  }
  if (std::fabs(h0) > rho) {
    plan.refusal = refusal("высоты R"_cp);
    return plan;
  }
  float zt = n.end_z;
  if (std::fabs(n.end_z) > rho) zt = std::copysign(rho, n.end_z);
  const float span = std::fabs(zt - h0);
  if (span > rho || span == 0.0f) {
    plan.refusal = refusal("высоты Z или R"_cp);
    return plan;
  }
  const float s = cut_direction(h0, zt);
  // Signed angles from the equator, so that a start height above or below
  // it is cut from where it is, towards the final depth.
  const float a0 = height_angle(h0, rho), a1 = height_angle(zt, rho);
  const float urad = std::fabs(angle * kPi / 180.0f);
  const float range = std::fabs(a1 - a0);
  if (angle == 0.0f || range < urad) {
    plan.refusal = refusal("угла U"_cp);
    return plan;
  }
  const std::int32_t count = whole_steps(range, urad);
  if (count < 0) {
    plan.refusal = std::string("Ошибка задания угла U: больше 10000 проходов! Нажмите клавишу"_cp);
    return plan;
  }
  const float d = n.cutter_diameter;
  const auto offset_at = [rho](float z) {
    return rho - std::sqrt(std::max(0.0f, rho * rho - z * z));
  };

  plan.approach_width = -s * approach_width();
  plan.steps.push_back(z_block("G00", h0));
  float a = a0;
  for (std::int32_t k = 0; k < count; ++k) {
    const float z = rho * std::sin(a);
    plan.steps.push_back(z_block("G01G40", z));
    plan.steps.push_back(pass_at(-s * d + 2.0f * offset_at(z)));
    a = a + s * urad;
  }
  // The last pass at the final depth, also when the range is a whole
  // number of steps.
  plan.steps.push_back(z_block("G01G40", zt));
  plan.steps.push_back(pass_at(std::min(-s * d + 2.0f * offset_at(zt), 2.0f * rho)));
  plan.steps.push_back(z_block("G00G40", n.safe_z));
  refuse_unless_finite(plan);
  return plan;
}

}  // namespace cad
