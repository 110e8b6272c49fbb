// The DOS root and the standard tree under it: the directories the programs
// work in, each program's .exe path leading to its built binary (for the
// operator's orientation: a start in place runs the installed binary the
// path names, never the entry in the root), and the help files the build
// ships under share/dos.  On the first start, when the
// root itself is made, the sample work files under share/samples (the
// editors' parameter tables, a sample drawing and its listing) are laid out
// as well: once only, so that a work file the operator deleted stays
// deleted.  Nothing that exists is ever overwritten (a stale link to a
// program is refreshed), and nothing is laid out through a link that leads
// out of the root.  The temporary files that killed saves left in the
// tree's directories are removed.
#include <pwd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "internal.h"
#include "plat/platform.h"
#include "plat/testing.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

std::string g_root;
bool g_root_set = false;

using detail::host_is_dir;
using detail::Place;

// A DOS directory path below `dos_dir` ("" for the root).
std::string below(const std::string& dos_dir, const std::string& name) {
  return dos_dir.empty() ? name : dos_dir + "\\" + name;
}

// `dos_dir`\`name` as a directory beneath the root: the existing one whatever
// its case (a link to a directory inside the root counts), else made with
// `name` as given.  Its DOS path, or "" when it cannot be had there.
std::string ensure_dir(const std::string& dos_dir, const std::string& name) {
  const std::string path = below(dos_dir, name);
  Place p = detail::resolve_dos(path);
  if (p.err) return {};
  if (p.kind == Place::Kind::Missing) {
    ::mkdirat(p.dir, name.c_str(), 0755);
    p = detail::resolve_dos(path);
  }
  return !p.err && p.kind == Place::Kind::Dir ? path : std::string();
}

std::string default_root() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home && *home) {
      base = home;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
      base = pw->pw_dir;
    } else {
      base = "/tmp";
    }
    base += "/.local/share";
  }
  return base + "/cncsuite/dos";
}

struct ProgramLink {
  const char* dirs[2];  // DOS directories under the root ("" ends)
  const char* exe;      // DOS name of the program
  const char* binary;   // the built binary's name
};

constexpr ProgramLink kLinks[] = {
    {{"kalniro", "saprfrez"}, "millcad.exe", "millcad"},
    {{"kalniro", "saprtok"}, "lathecad.exe", "lathecad"},
    {{"kalniro", "saprrez"}, "cutcad.exe", "cutcad"},
    {{"kalniro", "sapr"}, "millcnc.exe", "millcnc"},
    {{"kalniro", "sapr"}, "lathecnc.exe", "lathecnc"},
    {{"stanok", ""}, "cutcnc.exe", "cutcnc"},
    {{"kalniro", ""}, "cncmenu.exe", "cncmenu"},
};

// Programs a test program lets run_in_place start as well (see testing.h).
struct ExtraProgram {
  std::vector<std::string> parts;
  std::string binary;
};
std::vector<ExtraProgram>& extra_programs() {
  static auto* v = new std::vector<ExtraProgram>;
  return *v;
}

bool same_parts(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!detail::same_folded(a[i], b[i])) return false;
  return true;
}

void link_program(const ProgramLink& l, const std::string& bin_dir) {
  const std::string target = bin_dir + "/" + l.binary;
  if (::access(target.c_str(), X_OK) != 0) return;
  std::string dir;
  for (const char* d : l.dirs) {
    if (!*d) break;
    dir = ensure_dir(dir, d);
    if (dir.empty()) return;
  }
  // The entry itself, not what a link there names.
  const Place p = detail::resolve_dos(below(dir, l.exe), false);
  if (p.err) return;
  if (p.kind == Place::Kind::Link) {
    std::string cur(4096, '\0');
    const ssize_t n = ::readlinkat(p.dir, p.name.c_str(), cur.data(), cur.size() - 1);
    if (n >= 0 && std::string(cur.data(), static_cast<std::size_t>(n)) == target) return;
    ::unlinkat(p.dir, p.name.c_str(), 0);
  } else if (p.kind != Place::Kind::Missing) {
    return;  // a real file stays as it is
  }
  if (::symlinkat(target.c_str(), p.dir, p.name.c_str()) != 0)
    std::fprintf(stderr, "cannot link %s to %s\n", p.host.c_str(), target.c_str());
}

// Copies the files of host directory `src` into `dos_dir` where missing,
// directory by directory, matching names without regard to case.  Names
// that are not DOS names are left out (the programs could not reach them).
void copy_missing(const std::string& src, const std::string& dos_dir) {
  std::error_code ec;
  for (fs::directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (!detail::valid_dos_name(n)) continue;
    const std::string from = src + "/" + n;
    if (host_is_dir(from)) {
      const std::string d = ensure_dir(dos_dir, n);
      if (!d.empty()) copy_missing(from, d);
      continue;
    }
    Place p = detail::resolve_dos(below(dos_dir, n));
    if (p.err || p.kind != Place::Kind::Missing) continue;
    std::string bytes;
    std::FILE* f = std::fopen(from.c_str(), "rb");
    if (!f) continue;
    char buf[65536];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, got);
    const bool read_ok = !std::ferror(f);
    std::fclose(f);
    if (!read_ok) continue;
    p.name = n;  // the shipped file's own spelling
    detail::replace_file(p, bytes);
  }
}

}  // namespace

namespace detail {

std::string program_binary(const std::vector<std::string>& parts) {
  for (const ProgramLink& l : kLinks) {
    std::vector<std::string> want;
    for (const char* d : l.dirs)
      if (*d) want.emplace_back(d);
    want.emplace_back(l.exe);
    if (same_parts(parts, want)) return l.binary;
  }
  for (const ExtraProgram& e : extra_programs())
    if (same_parts(parts, e.parts)) return e.binary;
  return {};
}

void lay_out_tree(const std::string& root, const std::string& bin_dir,
                  const std::string& share_dir) {
  // Everything goes through paths resolved beneath the DOS root, so that a
  // directory of the tree that is a link leading out is left alone.
  (void)root;
  // Each directory of the tree (the ones the programs save to) is rid of
  // what killed saves left there.
  auto tree_dir = [](const std::string& dos_dir, const char* name) {
    const std::string d = ensure_dir(dos_dir, name);
    if (!d.empty()) remove_stale_saves(d);
    return d;
  };
  remove_stale_saves("c:\\");
  if (const std::string k = tree_dir("", "kalniro"); !k.empty())
    for (const char* d : {"sapr", "saprfrez", "saprtok", "saprrez", "DXF"}) tree_dir(k, d);
  tree_dir("", "sklad");
  tree_dir("", "stanok");
  for (const ProgramLink& l : kLinks) link_program(l, bin_dir);
  if (host_is_dir(share_dir)) copy_missing(share_dir, "");
}

std::string init_dos_root(const std::string& root_override) {
  std::string root = root_override;
  if (root.empty()) {
    root = detail::user_setting("CNC_DOS_ROOT");
    if (root.empty()) root = default_root();
  }
  std::error_code ec, made;
  // A root made now is a first start: it gets the sample work files too.
  const bool first_start = !fs::exists(root, ec);
  fs::create_directories(root, made);
  const fs::path canon = fs::weakly_canonical(fs::absolute(root, ec), ec);
  g_root = canon.empty() ? root : canon.string();
  while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
  g_root_set = true;
  settings_reload();
  if (!host_is_dir(g_root)) {
    // Why: the making's own error, else what the root is now.
    if (made) return made.message();
    struct stat st;
    return std::strerror(::stat(g_root.c_str(), &st) != 0 ? errno : ENOTDIR);
  }
  // A root the tree cannot be laid out in, or not even looked into, cannot
  // work either: every work file would fail.
  if (::access(g_root.c_str(), R_OK | W_OK | X_OK) != 0) return std::strerror(errno);
  lay_out_tree(g_root, exe_dir(), exe_dir() + "/../share/dos");
  if (first_start && host_is_dir(exe_dir() + "/../share/samples"))
    copy_missing(exe_dir() + "/../share/samples", "");
  return {};
}

std::string root_refusal(const std::string& why) {
  const std::string who = program_name().empty() ? std::string() : program_name() + ": ";
  return who + "the DOS root " + g_root + " cannot be made: " + why;
}

}  // namespace detail

namespace testing {

void allow_program(std::string_view dos_path, std::string_view binary) {
  std::vector<std::string> parts;
  if (!detail::split_dos_path(dos_path, parts) || parts.empty()) return;
  if (binary.empty() || binary.find('/') != std::string_view::npos) return;
  extra_programs().push_back({std::move(parts), std::string(binary)});
}

}  // namespace testing

const std::string& dos_root() {
  if (!g_root_set)
    if (const std::string why = detail::init_dos_root(); !why.empty())
      std::fprintf(stderr, "%s\n", detail::root_refusal(why).c_str());
  return g_root;
}

}  // namespace plat
