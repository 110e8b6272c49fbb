// A work folder with symbolic links planted to lead out of the DOS root
// (an unpacked archive, a shared directory): the editor starts, draws and
// saves into the store without writing or reading anything outside; the
// save that would go through a link says it failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "geometry_session.h"
#include "plat/session_run.h"

namespace {

namespace fs = std::filesystem;
namespace ps = plat::support;
using cad::test::EditorJob;

std::set<std::string> snapshot(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out.insert(e.path().string() + "=" + ps::read_file(e.path().string()));
  return out;
}

TEST(LinksSession, PlantedLinksLeadNowhereOutside) {
  EditorJob job;
  const std::string outside = ps::make_temp_dir();
  {
    std::ofstream(outside + "/profile") << "keep\n";
  }
  const std::set<std::string> before = snapshot(outside);
  // The drawing work file dangles out of the root, a store program names an
  // existing outside file, and the DXF directory leads out.
  fs::remove(job.root + "/kalniro/saprfrez/saprbuf.dat");
  fs::create_symlink(outside + "/made-at-start", job.root + "/kalniro/saprfrez/saprbuf.dat");
  fs::create_directories(job.root + "/sklad");
  fs::create_symlink(outside + "/profile", job.root + "/sklad/job.sof");
  fs::create_directory_symlink(outside, job.root + "/kalniro/DXF");

  // The start-up prompt and the idle one differ in their second letter.
  const std::string idle = "wait_text 29 3 \"бирите нужную опцию меню!\"\n";
  const ps::SessionResult r =
      job.run(idle + cad::test::menu(20, 2) + "sync\ntype \"job\"\nkey Enter\n" +
              "wait_text 29 1 \"Не удалось записать программу в склад!\"\nsnap refused\n"
              "key Enter\nsync\n" + idle);
  EXPECT_EQ(r.status, 0) << ps::read_log(r.dir, "session.log");
  EXPECT_EQ(snapshot(outside), before);
  EXPECT_TRUE(fs::is_symlink(job.root + "/sklad/job.sof"));
  EXPECT_TRUE(fs::is_symlink(job.root + "/kalniro/DXF"));
  EXPECT_EQ(ps::snap_row(r.dir, "refused", 29)
                .rfind("Не удалось записать программу в склад! Нажмите клавишу", 0),
            0u);
}

}  // namespace
