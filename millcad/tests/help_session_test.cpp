// The two help texts that the "редактор" menu of each of the three editors
// opens (c:\kalniro\sapr\klavish.dat and spravka.dat): one pair of files
// serves the milling, the turning and the cutting editor, so it must tell
// of each of them, with its own work files, store extension and keys.
//
// A headless session starts no outside editor but logs its command; the
// test reads the file that the command names, as the editor laid it out in
// a new DOS root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/cp866.h"
#include "plat/session_run.h"

namespace {

namespace ps = plat::support;

constexpr int kEditorTitle = 520;  // x of "редактор" on the menu bar

// Item `item` of the "редактор" menu (item i on text row i + 2), chosen by
// pointing at it and clicking, then the main loop's idle prompt again.
std::string editor_item(int item) {
  const std::string at = std::to_string(kEditorTitle) + " " + std::to_string(25 + 16 * item);
  return "mouse " + std::to_string(kEditorTitle) + " 10\nsync\nmouse " + at + "\nsync\nclick " +
         at + "\nsync\nwait_text 29 3 \"бирите нужную опцию меню!\"\nsync\n";
}

struct EditorMenu {
  const char* program;
  int hotkeys;  // the item of klavish.dat in its menu
  int help;     // the item of spravka.dat
};

constexpr EditorMenu kEditors[] = {{"millcad", 1, 2}, {"lathecad", 4, 5}, {"cutcad", 1, 2}};

// The DOS file that each "edit.com" command of the log hands to the editor.
std::vector<std::string> edited_files(const std::string& commands) {
  std::vector<std::string> files;
  const std::string program = "edit.com ";
  for (const std::string& line : ps::lines(commands)) {
    const auto at = line.find(program);
    if (at == std::string::npos) continue;
    const std::string rest = line.substr(at + program.size());
    files.push_back(rest.substr(0, rest.find(' ')));
  }
  return files;
}

// The host file under `root` of a DOS path c:\a\b (the laid-out names are
// lower case).
std::string host_path(const std::string& root, std::string dos) {
  if (dos.rfind("c:", 0) == 0) dos.erase(0, 2);
  for (char& c : dos) c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
  return root + dos;
}

// What each text must name: the three editors with their keys, and each
// editor's work directory and store extension.
struct Mention {
  const char* file;
  std::vector<std::string> texts;
};

const std::vector<Mention>& mentions() {
  static const std::vector<Mention> m = {
      {"klavish.dat",
       {"(millcad)", "(lathecad)", "(cutcad)", "Правая кнопка", "Esc", "t  T", "l  L",
        "t r z v p q d D f F s S"}},
      {"spravka.dat",
       {"(millcad)", "(lathecad)", "(cutcad)", "c:\\kalniro\\saprfrez\\",
        "c:\\kalniro\\saprtok\\", "c:\\sklad\\<имя>.sof", "c:\\sklad\\<имя>.sot",
        "c:\\sklad\\<имя>.sor", "lathecnc", "cutcnc"}},
  };
  return m;
}

TEST(HelpSession, EachEditorsMenuOpensHelpThatNamesTheThreeEditorsFilesAndKeys) {
  for (const EditorMenu& e : kEditors) {
    SCOPED_TRACE(e.program);
    const std::string root = ps::make_temp_dir() + "/dos";  // a first start
    const ps::SessionResult r = ps::run_session(
        e.program, "sync\n" + editor_item(e.hotkeys) + editor_item(e.help) + "end\n", root);
    ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");

    const std::vector<std::string> files = edited_files(ps::read_log(r.dir, "commands.log"));
    ASSERT_EQ(files.size(), 2u) << ps::read_log(r.dir, "commands.log");
    EXPECT_EQ(files[0], "c:\\kalniro\\sapr\\klavish.dat");
    EXPECT_EQ(files[1], "c:\\kalniro\\sapr\\spravka.dat");

    for (std::size_t k = 0; k < files.size(); ++k) {
      const std::string bytes = ps::read_file(host_path(root, files[k]));
      ASSERT_FALSE(bytes.empty()) << files[k];
      // Code page 866 lines ended by CR LF, as the outside editor's copy
      // gives them back.
      ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
      std::size_t line_feeds = 0, line_ends = 0;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        ++line_feeds;
        if (i > 0 && bytes[i - 1] == '\r') ++line_ends;
      }
      EXPECT_EQ(line_ends, line_feeds) << files[k];
      const std::string text = plat::to_utf8(bytes);
      for (const std::string& t : mentions()[k].texts)
        EXPECT_NE(text.find(t), std::string::npos) << mentions()[k].file << " lacks " << t;
    }
  }
}

}  // namespace
