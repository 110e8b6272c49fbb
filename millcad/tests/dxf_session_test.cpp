// The DXF import as the operator uses it, through scripted sessions of the
// real editor: " Открыть AUTOCAD.dxf" in the file menu, a name picked from
// the listing c:\kalniro\DXF\prome.doc, the drawing file compared byte for
// byte afterwards; paging through a long listing; names that would leave
// the DXF folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dxf_sample.h"
#include "geometry_session.h"
#include "plat/session_run.h"

namespace cad::test {
namespace {

namespace ps = plat::support;

constexpr int kFile = 20;  // "файл": x 1-36; item 1 is the DXF import

struct DxfJob : EditorJob {
  DxfJob() { std::filesystem::create_directories(root + "/kalniro/DXF"); }
  void listing(const std::string& text) const { write("kalniro/DXF/prome.doc", text); }
};

// A left click on row `row` of the name box (x 50 lies between the menu
// titles, so the menu bar opens nothing when the editor is back), held
// until the editor has seen it, also when a refusal then waits for a key.
std::string pick_row(int row) {
  const std::string at = "50 " + std::to_string((row - 1) * 16 + 8);
  return "mouse " + at + "\nsync\nclick " + at + " left\nsync\n";
}

// The idle prompt: the main loop's "Выбирите ..." or, once the editor has
// been set up again, its "Вибирите ...", which the loop leaves as it is.
const char* const kIdle = "wait_text 29 3 \"бирите нужную опцию меню!\"\n";

std::string open_picker() { return menu(kFile, 1) + "sync\n"; }

TEST(DxfSession, ImportAppendsTheRecordsOfEachEntity) {
  DxfJob job;
  job.listing("other.dxf\r\npart.dxf\r\n");
  job.write("kalniro/DXF/part.dxf", four_entities());
  const auto r = job.run(open_picker() + "mouse 50 24\nsync\nsnap picker\n" + pick_row(2) + kIdle +
                         "snap imported\n");
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(ps::snap_row(r.dir, "picker", 1).substr(0, 12), "other.dxf   ");
  EXPECT_EQ(ps::snap_row(r.dir, "picker", 2).substr(0, 12), "part.dxf    ");
  // Fewer than ten names: the page goes on from the first name.
  EXPECT_EQ(ps::snap_row(r.dir, "picker", 3).substr(0, 12), "other.dxf   ");
  EXPECT_EQ(job.drawing(), new_drawing() + four_entities_records());
  // The editor is set up again: frame and panel are back.
  EXPECT_EQ(ps::snap_row(r.dir, "imported", 1).substr(1, 8), "файл");
  EXPECT_EQ(ps::snap_row(r.dir, "imported", 3).substr(0, 4), "G90 ");
}

TEST(DxfSession, ListingOf25NamesPagesByTenAndWraps) {
  DxfJob job;
  std::string names;
  for (int i = 1; i <= 25; ++i)
    names += "n" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".dxf\r\n";
  job.listing(names);
  job.write("kalniro/DXF/n25.dxf", dxf({"0", "CIRCLE", "10", "5.0", "20", "6.0", "40", "7.0"}));
  const std::string before = job.drawing();
  const auto r = job.run(open_picker() + "snap page1\nkey Enter\nsync\nsnap page2\n" +
                         "key Enter\nsync\nsnap page3\nkey Enter\nsync\nsnap page4\nkey Esc\n" +
                         kIdle +
                         "snap closed\n" + open_picker() + "key Enter\nsync\nkey Enter\nsync\n" +
                         pick_row(5) + kIdle);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  const auto name_at = [&](const char* snap, int row) {
    return ps::snap_row(r.dir, snap, row).substr(0, 12);
  };
  struct Page {
    const char* snap;
    int first;  // the name on row 1
  };
  for (const Page page : {Page{"page1", 1}, Page{"page2", 11}, Page{"page3", 21}, Page{"page4", 6}})
    for (int row = 1; row <= 10; ++row) {
      const int n = (page.first + row - 2) % 25 + 1;
      const std::string want =
          "n" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".dxf     ";
      EXPECT_EQ(name_at(page.snap, row), want) << page.snap << " row " << row;
    }
  // Esc closed the box with the screen put back and the drawing untouched;
  // the 25th name, on the page that wraps, was then taken.
  EXPECT_EQ(ps::snap_row(r.dir, "closed", 1).substr(1, 8), "файл");
  EXPECT_EQ(ps::snap_row(r.dir, "closed", 3).substr(0, 4), "G90 ");
  EXPECT_EQ(job.drawing(), before + zones({" 0", " 0", " 5", " 6", " 0"}) +
                               zones({" 2", " 0", " 5", " 6", " 7"}));
}

TEST(DxfSession, NamesLeavingTheDxfFolderAreRefused) {
  DxfJob job;
  job.listing("..\\x.dxf\r\nc:x.dxf\r\nsub\\x.dxf\r\n\r\n");
  const std::string circle = dxf({"0", "CIRCLE", "10", "5.0", "20", "6.0", "40", "7.0"});
  job.write("kalniro/x.dxf", circle);
  std::filesystem::create_directories(job.root + "/kalniro/DXF/sub");
  job.write("kalniro/DXF/sub/x.dxf", circle);
  const std::string before = job.drawing();
  std::string script;
  for (int row = 1; row <= 3; ++row)
    script += open_picker() + pick_row(row) + "wait_text 29 1 \"Недопустимое имя файла DXF!\"\n" +
              "snap refused" + std::to_string(row) + "\nkey Enter\n" + kIdle;
  // A row with no name is not taken; the box stays until Esc.
  script += open_picker() + pick_row(4) + "snap empty\nkey Esc\n" + kIdle;
  const auto r = job.run(script);
  ASSERT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(ps::snap_row(r.dir, "empty", 1).substr(0, 12), "..\\x.dxf    ");
  EXPECT_EQ(job.drawing(), before);
}

}  // namespace
}  // namespace cad::test
