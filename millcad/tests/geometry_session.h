// Scripted sessions of the milling editor for the construction and picking
// tests: a DOS root with a parameter file whose view width is 640 (one world
// unit per pixel, origin at pixel (320, 240)) and a new drawing, and the
// script pieces that open a menu item, click into the drawing and type into
// the coordinate field.
#pragma once
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "plat/session_run.h"

namespace cad::test {

// A line of the drawing or contour file in the comma form, written out by
// hand: each number text with its trailing blank, padded to the next
// 14-column zone; the last one ended by CR LF.
inline std::string zones(std::initializer_list<const char*> items) {
  std::string line;
  std::size_t i = 0;
  for (const char* item : items) {
    line += item;
    line += ' ';
    if (++i < items.size()) line += std::string(14 - line.size() % 14, ' ');
  }
  return line + "\r\n";
}

inline bool starts_with(const std::string& text, const std::string& head) {
  return text.rfind(head, 0) == 0;
}

// The same numbers one value per line.
inline std::string per_line(std::initializer_list<const char*> items) {
  std::string text;
  for (const char* item : items) text += std::string(item) + " \r\n";
  return text;
}

// The drawing that the file menu's new form writes.
inline std::string new_drawing() {
  return zones({" 1", " 0", " 0", " 0", " 320", " 1", " 1", " 0", " 0", " 240", " 0", " 0",
                " 0", " 0", " 0"});
}

struct EditorJob {
  std::string root = plat::support::make_temp_dir();

  EditorJob() {
    std::filesystem::create_directories(root + "/kalniro/saprfrez");
    // P18 (blank length and view width) 640; P11 cutter diameter 10.
    const char* const params[30] = {"G90", "G17", "G54", "M3",  "S1000", "F200", "T1",  "D1",
                                    "W0",  "L5",  "D10", "R2",  "Z-10",  "V2",   "Q20", "P0",
                                    "M40", "L640", "Hne", "M20", "R10",  "A5",   "S2",  "R0",
                                    "%1",  " 2",  " 42", " 32", " 32",   "X0"};
    std::string text;
    for (const char* p : params) text += std::string(p) + "\r\n";
    write("kalniro/saprfrez/tekpar.dat", text);
    write("kalniro/saprfrez/saprbuf.dat", new_drawing());
  }
  void write(const std::string& path, const std::string& bytes) const {
    std::ofstream(root + "/" + path, std::ios::binary) << bytes;
  }
  std::string read(const std::string& path) const {
    return plat::support::read_file(root + "/" + path);
  }
  std::string drawing() const { return read("kalniro/saprfrez/saprbuf.dat"); }
  plat::support::SessionResult run(const std::string& script) const {
    return plat::support::run_session("millcad", "sync\n" + script + "sync\nend\n", root, {},
                                      60);
  }
};

// Script pieces.  Menu titles: "точка" x 70, "линия" x 150, "круг" x 210;
// item i lies on text row i + 2.
//
// A click holds the button for a while (down, 30 ms of the virtual clock,
// up): the editor reads the pointer (function 3) before it reads the buttons
// (function 5) and must still find the button down there.
inline std::string press(const std::string& at, const char* button) {
  return "mouse " + at + "\nsync\ndown " + button + "\nwait 30\nup " + button + "\nsync\n";
}
inline std::string menu(int x, int item) {
  const std::string xs = std::to_string(x);
  return "mouse " + xs + " 10\nsync\n" + press(xs + " " + std::to_string(25 + 16 * item), "left");
}
inline std::string point_item(int item) { return menu(70, item); }
inline std::string line_item(int item) { return menu(150, item); }
inline std::string circle_item(int item) { return menu(210, item); }

// A click at a pixel of the drawing area (world x - 320, 240 - y).
inline std::string click(int x, int y, const char* button = "left") {
  return press(std::to_string(x) + " " + std::to_string(y), button);
}

// Replaces what the coordinate field proposes by `text` and accepts it.
inline std::string enter(const std::string& text) {
  std::string s = "sync\n";
  for (int i = 0; i < 26; ++i) s += "key Backspace\n";
  return s + "type \"" + text + "\"\nkey Enter\nsync\n";
}
// Accepts what the field proposes.
inline std::string accept() { return "sync\nkey Enter\nsync\n"; }

// Waits until the main loop shows its idle prompt again (a construction run
// has ended).
inline std::string idle_prompt() {
  return "wait_text 29 1 \"Выбирите нужную опцию меню!\"\n";
}

// Ends a construction run.
inline std::string leave() { return "sync\nkey Esc\nsync\n"; }

}  // namespace cad::test
