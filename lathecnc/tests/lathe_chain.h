// The turning chain as a script: the work files it starts from and the
// steps the operator goes through, with a snapshot at every point where
// the operator would wait (the window test waits for the same pictures).
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "../../millcad/tests/geometry_session.h"
#include "plat/session_run.h"

namespace lathe_chain {

namespace ps = plat::support;
using cad::test::menu;
using cad::test::zones;

constexpr int kFile = 18, kMachining = 420;

inline std::string prompt(const char* text) { return std::string("wait_text 29 1 \"") + text + "\"\n"; }
inline std::string idle() { return prompt("Выбирите нужную опцию меню!"); }

inline std::string prepare_root() {
  const std::string root = ps::make_temp_dir();
  const auto write = [&](const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(root + "/" + path).parent_path());
    std::ofstream(root + "/" + path, std::ios::binary) << bytes;
  };
  // P9 allowance 1, P10 depth per pass 2.
  const char* const params[29] = {"G90", "G94", "M40", "M3",  "S500", "F400", "T1", "L100",
                                  "X1",  "X2",  "da",  "R2",  "Z-30", "V-5",  "Q5", "P0.5",
                                  "G33", "K1.5", "Hne", "M20", "L10", "M22", "S100", "G97",
                                  "A60", "",    "",    "",    ""};
  std::string text;
  for (const char* p : params) text += std::string(p) + "\r\n";
  write("kalniro/saprtok/tekpar.dat", text);
  write("kalniro/saprtok/saprbuf.dat",
        zones({" 1", " 0", " 0", " 0", " 600", " 1", " 1", " 0", " 0", " 40", " 0", " 0", " 0",
               " 0", " 0"}));
  // The cone from (Z 0, X 10) to (Z -40, X 20).
  write("kalniro/saprtok/kontbuf.dat",
        zones({" 0", " 0", " 10", " 0"}) + zones({" 1", "-40", " 20", " 0"}));
  return root;
}

inline std::string chain_script() {
  return "sync\nmouse 300 40\nsync\nclick 300 40\nwait_program lathecad\nsync\nsnap start\n" +
         // A new program, then the contour machined (outer, rough and finish).
         menu(kMachining, 13) + idle() + "snap new\n" + menu(kMachining, 0) + "sync\n" +
         menu(kMachining, 11) + prompt("Левой кнопкой выбирите начало нужного контура!") +
         "snap choose\n" + cad::test::click(600, 46) + prompt("Обработать_ENTER  Отмена_ESC") +
         "snap confirm\nkey Enter\n" + idle() + "snap machined\n" +
         // Saved as "cone", then the virtual lathe.
         menu(kFile, 1) + "sync\nsnap name\ntype \"cone\"\nkey Enter\n" + idle() +
         "snap saved\n"
         // The editor starts the lathe while the button is down; the lathe
         // reads no mouse, so the button goes up in the editor again.
         "mouse 18 10\nsync\nmouse 18 57\nsync\ndown left\n"
         "wait_program lathecnc\nsync\nmouse 600 470\nsnap lathe\n"
         "key F7\nkey Enter\nsync\nkey F3\nkey Enter\n"
         "wait_text 6 15 \"Kонец программы!\" 600000\nsync\nsnap done\n"
         "key F8\nkey Enter\nwait_program lathecad\nup left\nsync\nsnap back\nend\n";
}

}  // namespace lathe_chain
