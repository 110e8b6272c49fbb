// The milling chain as the operator goes through it, shared by the
// headless session test and the window test: the work files it starts
// from, the scripted session of the whole chain with its snapshots, and the
// read-outs it is judged by.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plat/session_run.h"

namespace chain {

namespace ps = plat::support;

inline const char* const kProgram = "kalniro/saprfrez/program.dat";

// The operator's work files before the chain starts: the parameter table
// (view width 640: one world unit per pixel, the origin at pixel (320, 240);
// cutter diameter 10, from R2 down to Z-10 in steps of 2, G42, contours
// chosen one after another) and a drawing of the two axes and the four
// corners of a 100 mm square about the origin.
inline std::string prepare_root() {
  const std::string root = ps::make_temp_dir();
  std::filesystem::create_directories(root + "/kalniro/saprfrez");
  std::string params;
  for (const char* p : {"G90", "G17", "G54", "M3", "S1000", "F200", "T1", "D1", "W0", "L5",
                        "D10", "R2", "Z-10", "V2", "Q20", "P0", "M40", "L640", "Hne", "M20",
                        "R10", "A5", "S2", "R0", "%1", " 2", " 42", " 251", " 32", "X0"})
    params += std::string(p) + "\r\n";
  std::ofstream(root + "/kalniro/saprfrez/tekpar.dat", std::ios::binary) << params;
  std::ofstream(root + "/kalniro/saprfrez/saprbuf.dat", std::ios::binary)
      << " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 320 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n 240 \r\n"
         " 0  0 -50 -50  0\r\n 0  0  50 -50  0\r\n 0  0  50  50  0\r\n 0  0 -50  50  0\r\n";
  return root;
}

// The corners of the square on the screen.
struct Pixel {
  int x, y;
};
constexpr Pixel kCorners[4] = {{270, 290}, {370, 290}, {370, 190}, {270, 190}};

// A press held as a hand holds it: the editor reads the pointer, then the
// buttons.
inline std::string press(Pixel p, const char* button = "left") {
  const std::string at = std::to_string(p.x) + " " + std::to_string(p.y);
  return "mouse " + at + "\nsync\ndown " + button + "\nwait 100\nup " + button +
         "\nwait 50\nsync\n";
}
// Item `item` of the editor menu under the title at x (item i on row i + 2).
inline std::string menu(int x, int item) {
  const std::string at = std::to_string(x) + " " + std::to_string(25 + 16 * item);
  return "mouse " + std::to_string(x) + " 10\nsync\nmouse " + at + "\nsync\nclick " + at +
         "\nsync\n";
}
inline std::string wait_row29(const std::string& text) {
  return "wait_text 29 1 \"" + text + "\" 20000\n";
}
// The editor's main-loop prompt (start-up and idle differ in their second
// letter).
inline const char* const kIdle = "wait_text 29 3 \"бирите нужную опцию меню!\" 20000\n";

constexpr int kContourMenu = 280, kMachiningMenu = 420, kFileMenu = 20;

// The launcher's item for the milling machine.
constexpr Pixel kMilling = {300, 25};
// Where the pointer is left when the editor hands over (the file menu's
// item).
constexpr Pixel kHandOverItem = {20, 89};

// The whole chain as one script, with a snapshot at every point where the
// operator waits for the screen: launcher, start, choose, confirm, choose2,
// editor, machine, ran, back.
inline std::string chain_script() {
  std::string s = "sync\nsnap launcher\n";
  // The launcher: the milling machine.
  s += "mouse 300 25\ndown left\nwait 50\nup left\nwait_program millcad 20000\nsync\n";
  s += std::string(kIdle) + "snap start\n";
  // The contour: start at the first corner, lines round the square and
  // back, the right button ends it.
  s += menu(kContourMenu, 0);
  for (const Pixel& p : kCorners) s += press(p);
  s += press(kCorners[0]) + press({600, 400}, "right") + kIdle;
  // Machining: a new program, then the contour chosen at its start.
  s += menu(kMachiningMenu, 13) + kIdle + menu(kMachiningMenu, 12);
  s += wait_row29("Левой кнопкой выбирите начало нужного контура!") + "snap choose\n" +
       press(kCorners[0]);
  s += wait_row29("Обработать_ENTER  Отмена_ESC") + "snap confirm\nkey Enter\n";
  s += wait_row29("Левой кнопкой выбирите начало нужного контура!") + "snap choose2\n" +
       press({600, 400}, "right");
  s += std::string(kIdle) + "snap editor\n";
  // " Виртуальный станок ЧПУ".
  s += menu(kFileMenu, 4) + "wait_program millcnc 20000\nsync\nsnap machine\n";
  s += "key F3\nkey Enter\nwait_text 6 15 \"Kонец программы!\" 900000\nsync\nsnap ran\n";
  // Back to the editor.
  s += "key F8\nkey Enter\nwait_program millcad 20000\nsync\n";
  s += std::string(kIdle) + "sync\nsnap back\nend\n";
  return s;
}

// The tool's last position in a program written in G90: the last X, Y and
// Z words, as the read-out on row 7 shows it ("X####.###").
inline std::string final_readout(const std::string& program) {
  double v[3] = {0, 0, 0};
  for (std::size_t i = 0; i < program.size(); ++i) {
    const char c = program[i];
    const int axis = c == 'X' ? 0 : c == 'Y' ? 1 : c == 'Z' ? 2 : -1;
    if (axis >= 0) v[axis] = std::atof(program.c_str() + i + 1);
  }
  char text[64];
  std::snprintf(text, sizeof text, "X%8.3f Y%8.3f Z%8.3f", v[0], v[1], v[2]);
  return text;
}

inline std::string readout(const std::string& grid) {
  if (grid.size() < 2400) return {};
  return grid.substr(6 * 80 + 1, 9) + " " + grid.substr(6 * 80 + 24, 9) + " " +
         grid.substr(6 * 80 + 49, 9);
}

}  // namespace chain
