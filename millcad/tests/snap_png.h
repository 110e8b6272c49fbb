// The pixels of a session snapshot's PNG (8-bit RGB, filter 0, zlib stored
// blocks: the form the platform writes), for black-box tests that look at
// colours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plat/session_run.h"

namespace snap_png {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;  // w * h * 3, row by row
  bool ok() const { return w > 0 && px.size() == static_cast<std::size_t>(w) * h * 3; }
  Rgb at(int x, int y) const {
    if (!ok() || x < 0 || y < 0 || x >= w || y >= h) return {};
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
    return {px[i], px[i + 1], px[i + 2]};
  }
  // True when some pixel of text cell (row, col) (8 x 16, 1-based) is `c`.
  bool cell_has(int row, int col, Rgb c) const {
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = (col - 1) * 8; x < col * 8; ++x)
        if (at(x, y) == c) return true;
    return false;
  }
};

inline std::uint32_t be32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
  return v;
}

// <dir>/snaps/<name>.png; an image that is not ok() when it cannot be read.
inline Image load(const std::string& dir, const std::string& name) {
  const std::string f = plat::support::read_file(dir + "/snaps/" + name + ".png");
  Image img;
  std::string z;
  for (std::size_t at = 8; at + 12 <= f.size();) {
    const std::uint32_t len = be32(f, at);
    if (at + 12 + len > f.size()) break;
    const std::string type = f.substr(at + 4, 4);
    if (type == "IHDR" && len >= 8) {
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
  if (img.w <= 0 || img.h <= 0 || raw.size() < stride * img.h) return Image{};
  for (int y = 0; y < img.h; ++y)
    img.px.insert(img.px.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * stride + 1),
                  raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
  return img;
}

}  // namespace snap_png
