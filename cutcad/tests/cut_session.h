// Scripted sessions of the cutting editor: a DOS root with a parameter
// file whose view width is 640 (one world unit per pixel, origin at pixel
// (320, 240)) and a drawing of only the axes, and the script pieces that
// open a menu, choose an item and click into the drawing.
#pragma once
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "../../millcad/tests/geometry_session.h"
#include "plat/session_run.h"

namespace cutcad::test {

namespace ps = plat::support;

inline constexpr const char* kParams = "kalniro/saprfrez/tekpar.dat";
inline constexpr const char* kDrawing = "kalniro/saprfrez/saprbuf.dat";
inline constexpr const char* kContours = "kalniro/saprfrez/kontbuf.dat";
inline constexpr const char* kProgram = "kalniro/saprfrez/program.dat";

// Menu titles by x.
inline constexpr int kFile = 20, kContourMenu = 280, kProcess = 340, kMachining = 420;

// A line of the drawing or contour file in the comma form (the milling
// editor's test helper).
using cad::test::zones;

// `count` characters of a UTF-8 snapshot row from column `col` (1-based).
inline std::string cells(const std::string& row, int col, int count) {
  std::size_t pos = 0;
  const auto next = [&row](std::size_t p) {
    ++p;
    while (p < row.size() && (static_cast<unsigned char>(row[p]) & 0xC0) == 0x80) ++p;
    return p;
  };
  for (int c = 1; c < col && pos < row.size(); ++c) pos = next(pos);
  std::size_t end = pos;
  for (int c = 0; c < count && end < row.size(); ++c) end = next(end);
  return row.substr(pos, end - pos);
}
inline std::string cells(const ps::SessionResult& r, const char* snap, int row, int col,
                         int count) {
  return cells(ps::snap_row(r.dir, snap, row), col, count);
}

inline std::string lines_of(const std::vector<std::string>& texts) {
  std::string s;
  for (const std::string& t : texts) s += t + "\r\n";
  return s;
}

// The parameter lines of the fixtures: kerf 2 (P11), start, end and safe Z
// 2, -10, 20, the view 640 wide (P18), no canned cycle (P21), cutting (P22),
// small safe distance 1 (P23).
inline std::vector<std::string> cutting_table() {
  return {"G90", "G17", "G54", "M3",  "S1000", "F200", "T1", "D1",  "W0",  "L5",
          "D2",  "R2",  "Z-10", "V2", "Q20",   "P0",   "M40", "L640", "Hne", "M20",
          "G0",  "P0",  "S1",  "G71", "%1",    " 2",   " 42", " 251", " 32", "X0"};
}

struct CutJob {
  std::string root = ps::make_temp_dir();

  explicit CutJob(const std::vector<std::string>& params = cutting_table()) {
    std::filesystem::create_directories(root + "/kalniro/saprfrez");
    write(kParams, lines_of(params));
    write(kDrawing, zones({" 1", " 0", " 0", " 0", " 320", " 1", " 1", " 0", " 0", " 240",
                           " 0", " 0", " 0", " 0", " 0"}));
  }
  void write(const std::string& path, const std::string& bytes) const {
    std::ofstream(root + "/" + path, std::ios::binary) << bytes;
  }
  std::string read(const std::string& path) const { return ps::read_file(root + "/" + path); }
  ps::SessionResult run(const std::string& script, const std::vector<std::string>& env = {}) const {
    return ps::run_session("cutcad", "sync\n" + script + "sync\nend\n", root, {}, 60, env);
  }
};

// Item `item` of the open menu under the title at x (item i on text row
// i + 2): the pointer on it first, then a click.
inline std::string item(int x, int item) {
  const std::string at = std::to_string(x) + " " + std::to_string(25 + 16 * item);
  return "mouse " + at + "\nsync\nclick " + at + "\nsync\n";
}
inline std::string menu(int x, int i) {
  return "mouse " + std::to_string(x) + " 10\nsync\n" + item(x, i);
}
// A press held over several polls of the editor, then let go.
inline std::string press(int x, int y, const char* button = "left") {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "mouse " + at + "\nsync\ndown " + button + "\nwait 100\nup " + button +
         "\nwait 50\nsync\n";
}
inline std::string idle_prompt() { return "wait_text 29 3 \"бирите нужную опцию меню!\"\n"; }

}  // namespace cutcad::test
