// The launcher driven through a scripted session: the question and the
// menu, Esc, clicks beside the items, the highlight, and the start of each
// editor in its place.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plat/session_run.h"

namespace {

namespace ps = plat::support;

std::uint32_t be32(const std::string& s, std::size_t at) {
  return (std::uint32_t(static_cast<unsigned char>(s[at])) << 24) |
         (std::uint32_t(static_cast<unsigned char>(s[at + 1])) << 16) |
         (std::uint32_t(static_cast<unsigned char>(s[at + 2])) << 8) |
         std::uint32_t(static_cast<unsigned char>(s[at + 3]));
}

// The RGB pixels of a snapshot PNG (8-bit RGB, filter 0, zlib stored
// blocks, as the platform writes them); empty when it is not such a file.
struct Rgb {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;  // w*h*3
  bool red_in_cell(int row, int col) const {
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = (col - 1) * 8; x < col * 8; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
        if (px[i] > 100 && px[i + 1] == 0 && px[i + 2] == 0) return true;
      }
    return false;
  }
  // True when any cell of the row from `col` over `n` cells shows red.
  bool red_in_cells(int row, int col, int n) const {
    for (int c = col; c < col + n; ++c)
      if (red_in_cell(row, c)) return true;
    return false;
  }
};

Rgb read_png(const std::string& path) {
  const std::string f = ps::read_file(path);
  Rgb img;
  if (f.size() < 8) return img;
  std::string z;
  for (std::size_t at = 8; at + 12 <= f.size();) {
    const std::uint32_t len = be32(f, at);
    const std::string type = f.substr(at + 4, 4);
    if (type == "IHDR") {
      img.w = static_cast<int>(be32(f, at + 8));
      img.h = static_cast<int>(be32(f, at + 12));
    } else if (type == "IDAT") {
      z += f.substr(at + 8, len);
    }
    at += 12 + len;
  }
  std::string raw;
  for (std::size_t at = 2; at + 5 <= z.size();) {  // after the zlib header
    const bool last = (z[at] & 1) != 0;
    const std::size_t n = static_cast<unsigned char>(z[at + 1]) |
                          (static_cast<std::size_t>(static_cast<unsigned char>(z[at + 2])) << 8);
    raw += z.substr(at + 5, n);
    at += 5 + n;
    if (last) break;
  }
  const std::size_t stride = static_cast<std::size_t>(img.w) * 3 + 1;
  if (img.w <= 0 || raw.size() < stride * img.h) return Rgb{};
  for (int y = 0; y < img.h; ++y)
    img.px.insert(img.px.end(), raw.begin() + y * stride + 1,
                  raw.begin() + (y + 1) * stride);
  return img;
}

struct LauncherRun {
  ps::SessionResult result;
  std::string root;
  std::string exec_log() const { return ps::read_log(result.dir, "exec.log"); }
  std::string row(std::string_view snap, int r) const {
    return ps::snap_row(result.dir, snap, r);
  }
};

LauncherRun launch(const std::string& script, const std::string& root = {}) {
  LauncherRun r;
  r.root = root.empty() ? ps::make_temp_dir() : root;
  r.result = ps::run_session("cncmenu", script, r.root);
  return r;
}

// A left click held for 50 ms, as a hand makes it: the menu reads the
// pointer and then the button, so the button must still be down then.
std::string press_at(int x, int y) {
  return "mouse " + std::to_string(x) + " " + std::to_string(y) +
         "\ndown left\nwait 50\nup left\n";
}

bool starts_with(const std::string& text, std::string_view head) {
  return text.rfind(head, 0) == 0;
}

// Items at rows 2..4 from column 26 (box at x 196, y 15).
constexpr const char* kItems[] = {"Фрезерный (расточной) станок", "Токарный станок",
                                  "Резательный (сверлильный, прессовальный)"};

TEST(Launcher, ShowsTheQuestionAndTheMachineTypes) {
  const LauncherRun r = launch("sync\nsnap menu\nkey Esc\n");
  EXPECT_EQ(r.result.status, 0);
  // UTF-8 rows: the characters before the text are blanks (one byte each).
  EXPECT_TRUE(starts_with(r.row("menu", 10).substr(9),
                          "Выберите тип станка для которого хотите сделать программу?"))
      << r.row("menu", 10);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(starts_with(r.row("menu", 2 + i).substr(25), kItems[i]))
        << r.row("menu", 2 + i);
}

TEST(Launcher, EscEndsWithoutStartingAnything) {
  const LauncherRun r = launch("sync\nkey Esc\nsync\n");
  EXPECT_EQ(r.result.status, 0);
  EXPECT_EQ(r.exec_log(), "");
}

TEST(Launcher, ClicksBesideTheItemsDoNothing) {
  // x 200 and x 500 are outside 200 < x < 500; row 5 (y 70) and row 1 are
  // not item rows.
  const LauncherRun r =
      launch("sync\n" + press_at(200, 40) + press_at(500, 40) + press_at(150, 25) +
             press_at(300, 70) + press_at(300, 5) + "sync\nsnap still\nkey Esc\nsync\n");
  EXPECT_EQ(r.result.status, 0);
  EXPECT_EQ(r.exec_log(), "");
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(starts_with(r.row("still", 2 + i).substr(25), kItems[i]));
}

TEST(Launcher, PointerOverAnItemHighlightsItAndMovingOnRestoresIt) {
  const LauncherRun r = launch(
      "sync\nmouse 300 40\nsync\nsnap second\nmouse 300 25\nsync\nsnap first\n"
      "mouse 100 300\nsync\nsnap off\nkey Esc\n");
  const Rgb second = read_png(r.result.dir + "/snaps/second.png");
  const Rgb first = read_png(r.result.dir + "/snaps/first.png");
  const Rgb off = read_png(r.result.dir + "/snaps/off.png");
  ASSERT_EQ(second.w, 640);
  ASSERT_EQ(first.w, 640);
  ASSERT_EQ(off.w, 640);
  EXPECT_TRUE(second.red_in_cells(3, 26, 15));   // "Токарный станок" in colour 4
  EXPECT_FALSE(second.red_in_cells(2, 26, 28));
  EXPECT_TRUE(first.red_in_cells(2, 26, 28));
  EXPECT_FALSE(first.red_in_cells(3, 26, 15));   // back in the text colour
  EXPECT_TRUE(off.red_in_cells(2, 26, 28));      // leaving the items keeps it
}

struct Choice {
  int y;
  const char* editor;
};

TEST(Launcher, EachChoiceStartsItsEditorInPlace) {
  for (const Choice c : {Choice{25, "c:\\kalniro\\saprfrez\\millcad.exe"},
                         Choice{40, "c:\\kalniro\\saprtok\\lathecad.exe"},
                         Choice{56, "c:\\kalniro\\saprrez\\cutcad.exe"}}) {
    const LauncherRun r = launch("sync\n" + press_at(300, c.y));
    EXPECT_EQ(r.result.status, 0) << c.editor;
    const std::vector<std::string> log = ps::lines(r.exec_log());
    ASSERT_FALSE(log.empty()) << c.editor;
    EXPECT_NE(log[0].find(std::string("cncmenu ") + c.editor), std::string::npos)
        << log[0];
  }
}

TEST(Launcher, MillingStartsTheEditorWithItsFrame) {
  const LauncherRun r = launch("sync\n" + press_at(300, 25) + "wait_program millcad\nsync\nsnap editor\n");
  EXPECT_EQ(r.result.status, 0) << ps::read_log(r.result.dir, "session.log");
  EXPECT_TRUE(starts_with(r.row("editor", 1), " файл")) << r.row("editor", 1);
  EXPECT_TRUE(starts_with(r.row("editor", 29), "Вибирите нужную опцию меню!"))
      << r.row("editor", 29);
}

TEST(Launcher, AFailedStartEndsTheLauncherQuietly) {
  // An editor file that cannot be executed: the start fails, the platform
  // logs it, and the launcher ends as on Esc.
  const std::string root = ps::make_temp_dir();
  std::filesystem::create_directories(root + "/kalniro/saprrez");
  std::ofstream(root + "/kalniro/saprrez/cutcad.exe") << "not a program\n";
  const LauncherRun r = launch("sync\n" + press_at(300, 56) + "sync\nsnap after\n", root);
  EXPECT_EQ(r.result.status, 0);
  EXPECT_NE(r.exec_log().find("failed"), std::string::npos) << r.exec_log();
  EXPECT_EQ(ps::read_file(r.result.dir + "/snaps/after.txt"), "");  // it had ended
}

}  // namespace
