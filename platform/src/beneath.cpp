// Resolving DOS paths beneath the root without ever leaving it.
//
// The path is walked one component at a time from a descriptor of the root:
// each component is looked up in the directory opened for the one before it
// (fstatat without following links), a directory is opened with O_NOFOLLOW,
// and a symbolic link is read and its target walked the same way, from the
// root when it is absolute (its target must then name the root or a place in
// it) or from the link's own directory when it is relative, where ".." may
// climb no higher than the root.  So a link whose target stays inside the
// root works as the file or directory it names, and one that leads out,
// dangling or not, is refused, however many links lie on the way.  The
// caller then acts on the final entry through the directory descriptor with
// the *at() calls, so a component swapped for a link after the walk is not
// followed either.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "internal.h"
#include "plat/platform.h"

namespace plat::detail {
namespace {

constexpr int kMaxLinks = 40;
constexpr int kErrBadFileName = 64;
constexpr int kErrAccess = 75;
constexpr int kErrPathNotFound = 76;

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Step {
  std::string name;
  bool fold;  // a DOS component: matched without regard to ASCII case
};

// Splits a link's target on '/'.
void split_target(const std::string& target, std::vector<std::string>& out) {
  out.clear();
  std::size_t start = 0;
  while (start <= target.size()) {
    std::size_t end = target.find('/', start);
    if (end == std::string::npos) end = target.size();
    out.push_back(target.substr(start, end - start));
    start = end + 1;
  }
}

bool read_link_at(int dir, const std::string& name, std::string& target) {
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(dir, name.c_str(), buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buf.size()) {
      target.assign(buf.data(), static_cast<std::size_t>(n));
      return true;
    }
    if (buf.size() >= 65536) return false;
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

Place::Place(Place&& o) noexcept
    : err(o.err), dir(std::exchange(o.dir, -1)), name(std::move(o.name)),
      host(std::move(o.host)), kind(o.kind) {}

Place& Place::operator=(Place&& o) noexcept {
  if (this != &o) {
    if (dir >= 0) ::close(dir);
    err = o.err;
    dir = std::exchange(o.dir, -1);
    name = std::move(o.name);
    host = std::move(o.host);
    kind = o.kind;
  }
  return *this;
}

Place::~Place() {
  if (dir >= 0) ::close(dir);
}

std::string find_entry_at(int dir, std::string_view name) {
  struct stat st {};
  const std::string exact(name);
  if (::fstatat(dir, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return exact;
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return {};
  }
  std::string best;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n(e->d_name);
    if (same_folded(n, name) && (best.empty() || n < best)) best = n;
  }
  ::closedir(d);
  return best;
}

Place resolve_dos(std::string_view dos_path, bool follow_last) {
  Place p;
  std::vector<std::string> parts;
  if (!split_dos_path(dos_path, parts)) {
    p.err = kErrBadFileName;
    return p;
  }
  const std::string& root = dos_root();
  if (root.empty()) {
    p.err = kErrBadFileName;
    return p;
  }

  // fds[0] is the root, fds[i + 1] the directory names[i] in fds[i].
  std::vector<int> fds;
  std::vector<std::string> names;
  struct Closer {
    std::vector<int>& v;
    ~Closer() {
      for (int fd : v) ::close(fd);
    }
  } closer{fds};
  const int root_fd = ::open(root.c_str(), kDirFlags & ~O_NOFOLLOW);
  if (root_fd < 0) {
    p.err = kErrPathNotFound;
    return p;
  }
  fds.push_back(root_fd);
  auto pop_dir = [&] {
    ::close(fds.back());
    fds.pop_back();
    names.pop_back();
  };
  auto host_of = [&](const std::string& last) {
    std::string h = root;
    for (const std::string& n : names) h += "/" + n;
    if (last != ".") h += "/" + last;
    return h;
  };
  // The result is an entry `name` of the current directory.
  auto entry = [&](const std::string& name, Place::Kind kind) {
    p.kind = kind;
    p.name = name;
    p.host = host_of(name);
    p.dir = fds.back();
    fds.pop_back();
    return std::move(p);
  };
  // The result is the current directory itself.
  auto current_dir = [&] {
    if (fds.size() == 1) return entry(".", Place::Kind::Dir);
    const std::string n = names.back();
    pop_dir();
    return entry(n, Place::Kind::Dir);
  };
  auto refuse = [&](int err) {
    p.err = err;
    return std::move(p);
  };

  std::deque<Step> todo;
  for (std::string& s : parts) todo.push_back({std::move(s), true});
  if (todo.empty()) return current_dir();
  int links = 0;
  std::vector<std::string> target_parts;
  while (!todo.empty()) {
    const Step step = std::move(todo.front());
    todo.pop_front();
    const bool last = todo.empty();
    if (step.name.empty() || step.name == ".") {
      if (last) return current_dir();
      continue;
    }
    if (step.name == "..") {
      if (fds.size() == 1) return refuse(kErrAccess);  // above the root
      pop_dir();
      if (last) return current_dir();
      continue;
    }
    std::string name = step.name;
    if (step.fold) {
      name = find_entry_at(fds.back(), step.name);
      if (name.empty()) {
        name = step.name;
        for (char& c : name) c = ascii_lower(c);
      }
    }
    struct stat st {};
    if (::fstatat(fds.back(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return refuse(kErrAccess);
      if (last) return entry(name, Place::Kind::Missing);
      // The host path it would have, for the messages.
      p.host = host_of(name);
      for (const Step& rest : todo) {
        std::string n = rest.name;
        if (rest.fold)
          for (char& c : n) c = ascii_lower(c);
        p.host += "/" + n;
      }
      return refuse(kErrPathNotFound);
    }
    if (S_ISLNK(st.st_mode)) {
      if (last && !follow_last) return entry(name, Place::Kind::Link);
      std::string target;
      if (++links > kMaxLinks || !read_link_at(fds.back(), name, target) || target.empty())
        return refuse(kErrAccess);
      if (target[0] == '/') {
        // Absolute: only a target naming the root or a place in it.
        if (target.compare(0, root.size(), root) != 0 ||
            (target.size() > root.size() && target[root.size()] != '/'))
          return refuse(kErrAccess);
        target.erase(0, root.size());
        while (fds.size() > 1) pop_dir();
      }
      split_target(target, target_parts);
      for (auto it = target_parts.rbegin(); it != target_parts.rend(); ++it)
        todo.push_front({std::move(*it), false});
      if (todo.empty()) return current_dir();
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      const int fd = ::openat(fds.back(), name.c_str(), kDirFlags);
      if (fd < 0) return refuse(errno == ENOENT ? kErrPathNotFound : kErrAccess);
      fds.push_back(fd);
      names.push_back(name);
      if (last) return current_dir();
      continue;
    }
    if (!last) return refuse(kErrPathNotFound);
    return entry(name, S_ISREG(st.st_mode) ? Place::Kind::File : Place::Kind::Other);
  }
  return current_dir();
}

}  // namespace plat::detail
