// The DOS root and the standard tree under it: the directories the programs
// work in, each program's .exe path leading to its built binary, and the
// help and sample files the build ships under share/dos.  Nothing that
// exists is ever overwritten (a stale link to a program is refreshed).
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "internal.h"
#include "plat/platform.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

std::string g_root;
bool g_root_set = false;

using detail::find_host_entry;
using detail::host_exists;
using detail::host_is_dir;

// `dir`/`name` as a directory: the existing one whatever its case, else made
// with `name` as given.  "" when it cannot be had.
std::string ensure_dir(const std::string& dir, const std::string& name) {
  std::string n = find_host_entry(dir, name);
  if (n.empty()) n = name;
  const std::string p = dir + "/" + n;
  if (!host_exists(p)) ::mkdir(p.c_str(), 0755);
  return host_is_dir(p) ? p : std::string();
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

void link_program(const std::string& root, const ProgramLink& l, const std::string& bin_dir) {
  const std::string target = bin_dir + "/" + l.binary;
  if (::access(target.c_str(), X_OK) != 0) return;
  std::string dir = root;
  for (const char* d : l.dirs) {
    if (!*d) break;
    dir = ensure_dir(dir, d);
    if (dir.empty()) return;
  }
  std::string name = find_host_entry(dir, l.exe);
  if (name.empty()) name = l.exe;
  const std::string path = dir + "/" + name;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) return;  // a real file stays as it is
    std::string cur(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), cur.data(), cur.size() - 1);
    if (n >= 0 && std::string(cur.data(), static_cast<std::size_t>(n)) == target) return;
    ::unlink(path.c_str());
  }
  if (::symlink(target.c_str(), path.c_str()) != 0)
    std::fprintf(stderr, "cannot link %s to %s\n", path.c_str(), target.c_str());
}

// Copies the files of `src` into `dst` where missing, directory by directory,
// matching names without regard to case.  Names that are not DOS names are
// left out (the programs could not reach them).
void copy_missing(const std::string& src, const std::string& dst) {
  std::error_code ec;
  for (fs::directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (!detail::valid_dos_name(n)) continue;
    const std::string from = src + "/" + n;
    if (host_is_dir(from)) {
      const std::string d = ensure_dir(dst, n);
      if (!d.empty()) copy_missing(from, d);
      continue;
    }
    std::string have = find_host_entry(dst, n);
    if (!have.empty()) continue;
    std::error_code cec;
    fs::copy_file(from, dst + "/" + n, fs::copy_options::skip_existing, cec);
  }
}

}  // namespace

namespace detail {

void lay_out_tree(const std::string& root, const std::string& bin_dir,
                  const std::string& share_dir) {
  if (const std::string k = ensure_dir(root, "kalniro"); !k.empty())
    for (const char* d : {"sapr", "saprfrez", "saprtok", "saprrez", "DXF"}) ensure_dir(k, d);
  ensure_dir(root, "sklad");
  ensure_dir(root, "stanok");
  for (const ProgramLink& l : kLinks) link_program(root, l, bin_dir);
  if (host_is_dir(share_dir)) copy_missing(share_dir, root);
}

void init_dos_root(const std::string& root_override) {
  std::string root = root_override;
  if (root.empty()) {
    const char* env = std::getenv("CNC_DOS_ROOT");
    root = (env && *env) ? std::string(env) : default_root();
  }
  std::error_code ec;
  fs::create_directories(root, ec);
  const fs::path canon = fs::weakly_canonical(fs::absolute(root, ec), ec);
  g_root = canon.empty() ? root : canon.string();
  while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
  g_root_set = true;
  settings_reload();
  if (!host_is_dir(g_root)) {
    std::fprintf(stderr, "the DOS root %s cannot be made\n", g_root.c_str());
    return;
  }
  lay_out_tree(g_root, exe_dir(), exe_dir() + "/../share/dos");
}

}  // namespace detail

const std::string& dos_root() {
  if (!g_root_set) detail::init_dos_root();
  return g_root;
}

}  // namespace plat
