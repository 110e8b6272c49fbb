// The DXF import: a drawing file name is picked from the listing
// c:\kalniro\DXF\prome.doc in a small box at the top left of the screen, the
// drawing's LINE, CIRCLE, ARC and POLYLINE entities are appended to the
// drawing file as records, and the editor is set up again from its work
// files so that they appear like constructed elements.
//
// The DXF text is split into tokens, one per line, with every blank and CR
// left out.  Entity names and group codes are recognised wherever they
// stand (a coordinate written as the bare number 20 is taken for the group
// code 20); every other token is a value.  A reader per entity waits for the
// group code it needs next and takes the value after it; an entity's
// records are written when its last value arrives.  Coordinates are taken as
// they stand, angles converted from degrees with 3.14159.
//
// Records go into the drawing file only as whole entities: a polyline is
// written at its SEQEND (a polyline cut off by the end of the file is
// dropped), an entity with a value beyond the range of a single is dropped,
// and the import stops before the first entity that would not fit into the
// drawing buffer's 6000 values.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cad/drilling.h"
#include "cad/editor.h"
#include "plat/platform.h"

namespace cad {

namespace {

constexpr std::string_view kListing = "c:\\kalniro\\DXF\\prome.doc";
constexpr std::string_view kDxfDir = "c:\\kalniro\\DXF\\";
constexpr float kPi = 3.14159f;

// ------------------------------------------------------------ reader ------

float token_number(const std::string& token) { return ItemReader(token).number(); }

struct DxfReader {
  explicit DxfReader(int room_values) : room(room_values) {}

  int room;
  DxfRecords out;
  bool stopped = false;

  // Entity flags, the current entity name, the polyline's closed marker.
  int line = 0, circle = 0, arc = 0, polyline = 0, vertex = 0;
  std::string entity;
  std::string closed;
  bool have_first_vertex = false;
  // The group code each reader waits for (0 none).
  int line_code = 0, circle_code = 0, arc_code = 0, vertex_code = 0;
  // Values read.
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float cx = 0, cy = 0, r = 0, a1 = 0, a2 = 0;
  float vx = 0, vy = 0, first_x = 0, first_y = 0, prev_x = 0, prev_y = 0;
  std::vector<float> polyline_values;  // records of the open polyline

  // One whole entity's records; the import stops at the first that does
  // not fit, and one with a value beyond the range of a single is dropped.
  void commit(const std::vector<float>& values) {
    for (const float v : values)
      if (!std::isfinite(v)) return;
    if (out.values.size() + values.size() > static_cast<std::size_t>(room)) {
      out.full = true;
      stopped = true;
      return;
    }
    out.values.insert(out.values.end(), values.begin(), values.end());
  }

  static void add(std::vector<float>& to, std::initializer_list<float> record) {
    to.insert(to.end(), record);
  }

  void end_of_sequence() {
    if (entity == "POLYLINE" && have_first_vertex) {
      if (closed == "701") add(polyline_values, {5, prev_x, prev_y, first_x, first_y});
      add(polyline_values, {15, 0, prev_x, prev_y, 15});
      commit(polyline_values);
    }
    polyline_values.clear();
    vertex = polyline = 0;
    have_first_vertex = false;
    entity.clear();
    closed.clear();
  }

  // Arms the readers for a group code; false when the token is none.
  bool group_code(const std::string& t) {
    if (t == "10" || t == "20") {
      const int code = t == "10" ? 10 : 20;
      line_code = line * code;
      circle_code = circle * code;
      arc_code = arc * code;
      vertex_code = polyline != 0 && vertex != 0 ? code : 0;
      if (code == 20) vertex = 0;
    } else if (t == "11") {
      line_code = line * 11;
    } else if (t == "21") {
      line_code = line * 21;
      line = 0;
    } else if (t == "40") {
      circle_code = circle * 40;
      arc_code = arc * 40;
      circle = 0;
    } else if (t == "50") {
      arc_code = arc * 50;
    } else if (t == "51") {
      arc_code = arc * 51;
      arc = 0;
    } else {
      return false;
    }
    return true;
  }

  void value(float v) {
    if (line_code != 0) {
      switch (line_code) {
        case 10: x1 = v; break;
        case 20: y1 = v; break;
        case 11: x2 = v; break;
        case 21:
          y2 = v;
          commit({0, 0, x1, y1, 0, 0, 0, x2, y2, 0, 5, x1, y1, x2, y2});
          break;
        default: break;
      }
      line_code = 0;
    }
    if (vertex_code != 0) {
      if (vertex_code == 10) {
        vx = v;
      } else if (vertex_code == 20) {
        vy = v;
        if (!have_first_vertex) {
          add(polyline_values, {0, 8, vx, vy, 8});
          first_x = vx;
          first_y = vy;
          have_first_vertex = true;
        } else {
          add(polyline_values, {5, prev_x, prev_y, vx, vy});
        }
        prev_x = vx;
        prev_y = vy;
      }
      vertex_code = 0;
    }
    if (arc_code != 0) {
      switch (arc_code) {
        case 10: cx = v; break;
        case 20: cy = v; break;
        case 40: r = v; break;
        case 50: a1 = v * kPi / 180.0f; break;
        case 51: {
          a2 = v * kPi / 180.0f;
          const float xs = cx + r * std::cos(a1), ys = cy + r * std::sin(a1);
          const float xe = cx + r * std::cos(a2), ye = cy + r * std::sin(a2);
          commit({0, 0, xs, ys, 0, 0, 0, xe, ye, 0, 6, 0, a1, a2, r, 7, 0, cx, cy, r});
          break;
        }
        default: break;
      }
      arc_code = 0;
    }
    if (circle_code != 0) {
      switch (circle_code) {
        case 10: cx = v; break;
        case 20: cy = v; break;
        case 40:
          r = v;
          commit({0, 0, cx, cy, 0, 2, 0, cx, cy, r});
          break;
        default: break;
      }
      circle_code = 0;
    }
  }

  void token(const std::string& t) {
    // The closed flag of a polyline ("70", then "1") before its first vertex.
    if (polyline != 0 && !have_first_vertex && (t == "70" || t == "1")) {
      if (t == "70" && closed.empty()) closed = "70";
      if (t == "1" && closed == "70") closed = "701";
      return;
    }
    if (t == "LINE" || t == "CIRCLE" || t == "ARC") {
      (t == "LINE" ? line : t == "CIRCLE" ? circle : arc) = 1;
      entity = "LINE";
    } else if (t == "POLYLINE") {
      polyline = 1;
      entity = "POLYLINE";
    } else if (t == "VERTEX") {
      vertex = 1;
    } else if (t == "SEQEND") {
      end_of_sequence();
    } else if (!group_code(t)) {
      value(token_number(t));
    }
  }
};

// ------------------------------------------------------------ picker ------

constexpr int kPageRows = 10;
constexpr std::size_t kNameWidth = 12;  // characters of a row that can be picked
constexpr int kBoxRight = 100, kBoxBottom = 300;

// The listing's lines (LF ends a line, CR is left out); a last line without
// LF counts as a line.
std::vector<std::string> listing_lines(const std::string& bytes) {
  std::vector<std::string> lines(1);
  for (const char c : bytes) {
    if (c == '\n')
      lines.emplace_back();
    else if (c != '\r')
      lines.back().push_back(c);
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// A row of the page as the box shows it: the line's first 12 characters,
// padded with blanks.
std::string page_text(const std::vector<std::string>& lines, std::size_t index) {
  std::string text = lines[index % lines.size()].substr(0, kNameWidth);
  text.resize(kNameWidth, ' ');
  return text;
}

void clear_box_inside() {
  plat::fill_box(1, 1, kBoxRight - 1, kBoxBottom - 1, ed.colors.background);
}

// Pages of 10 names (Enter the next page; after the last name the page goes
// on from the first one); the name under the pointer is highlighted and a
// left click takes it; Esc or the right button cancels.
bool pick_listing_name(const std::vector<std::string>& lines, std::string& name) {
  mouse_call(2);
  wait_no_button();
  const bool saved = open_framed_box(0, 0, kBoxRight, kBoxBottom);
  std::size_t first = 0;  // the listing line at the top of the page
  enum class Outcome { none, next_page, cancel, take };
  Outcome outcome = Outcome::none;
  std::string highlighted;  // the first 12 characters of the highlighted row
  while (outcome != Outcome::cancel && outcome != Outcome::take) {
    plat::set_color(ed.colors.text);
    for (int row = 1; row <= kPageRows; ++row)
      plat::print_at(row, 1, page_text(lines, first + static_cast<std::size_t>(row - 1)));
    mouse_call(1);
    int shown = 0;  // the highlighted row (0 none)
    highlighted.clear();
    outcome = Outcome::none;
    while (outcome == Outcome::none) {
      mouse_call(3);
      const int row = mouse.dx / 16 + 1;
      if (row >= 1 && row <= kPageRows && row != shown) {
        mouse_call(2);
        if (shown != 0)
          plat::print_at(shown, 1, page_text(lines, first + static_cast<std::size_t>(shown - 1)));
        highlighted = page_text(lines, first + static_cast<std::size_t>(row - 1));
        plat::set_color(4);
        plat::print_at(row, 1, highlighted);
        plat::set_color(ed.colors.text);
        mouse_call(1);
        shown = row;
      }
      const std::string key = plat::inkey();
      if (key == "\x1b") {
        outcome = Outcome::cancel;
      } else if (key == "\r") {
        outcome = Outcome::next_page;
      } else {
        mouse_call(5);
        if ((mouse.ax & 2) != 0)
          outcome = Outcome::cancel;
        else if ((mouse.ax & 1) != 0 && !dxf_listing_name(highlighted).empty())
          outcome = Outcome::take;  // a row with no name is not taken
      }
    }
    if (outcome == Outcome::next_page) {
      mouse_call(2);
      clear_box_inside();
      first = (first + kPageRows) % lines.size();
    }
  }
  if (outcome == Outcome::take) {
    mouse_call(2);
    clear_box_inside();
    mouse_call(1);
    name = dxf_listing_name(highlighted);
  }
  close_framed_box(0, 0, kBoxRight, kBoxBottom, saved);
  return outcome == Outcome::take;
}

}  // namespace

// ------------------------------------------------------------ procedures --

DxfRecords read_dxf(std::string_view bytes, int room) {
  DxfReader reader(room < 0 ? 0 : room);
  std::string token;
  for (const char c : bytes) {
    if (c == ' ' || c == '\r') continue;
    if (c != '\n') {
      token.push_back(c);
      continue;
    }
    reader.token(token);
    token.clear();
    if (reader.stopped) break;
  }
  return reader.out;
}

std::string dxf_listing_name(std::string_view row) {
  std::string name(row.substr(0, kNameWidth));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

bool dxf_name_ok(std::string_view name) {
  if (name.empty() || name == ".") return false;
  if (name.find_first_of("\\/:") != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

bool import_dxf_file(std::string_view dos_path, bool& full) {
  full = false;
  std::string bytes;
  if (!plat::file_read_all(dos_path, bytes)) {
    prompt_until_key("Не удалось прочитать файл DXF! Нажмите клавишу"_cp);
    return false;
  }
  // The buffer is taken from the file again, so that the room counted is
  // the room the file has.
  load_drawing();
  if (!drawing_has_room(0)) return false;
  const DxfRecords records = read_dxf(bytes, kDrawingCapacity - ed.drawing.used);
  full = records.full;
  if (records.values.empty()) return true;
  return append_drawing_records(records.values.data(), static_cast<int>(records.values.size()));
}

void load_dxf_drawing() {
  std::string listing;
  if (!plat::file_read_all(kListing, listing) || listing.find('\n') == std::string::npos) {
    prompt_until_key("Список файлов DXF (prome.doc) пуст или не найден! Нажмите клавишу"_cp);
    return;
  }
  std::string name;
  if (!pick_listing_name(listing_lines(listing), name)) return;
  if (!dxf_name_ok(name)) {
    prompt_until_key("Недопустимое имя файла DXF! Нажмите клавишу"_cp);
    return;
  }
  bool full = false;
  if (!import_dxf_file(std::string(kDxfDir) + name, full)) return;
  init_editor();
  if (full)
    prompt_until_key("Чертеж заполнен (6000 чисел): импорт DXF остановлен! Нажмите клавишу"_cp);
}

}  // namespace cad
