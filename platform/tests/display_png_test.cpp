// Screen snapshots as PNG: the file decodes (signature, header, chunk CRCs,
// the zlib stream's stored blocks and Adler-32) to the screen's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../src/internal.h"
#include "plat/platform.h"

namespace {

namespace fs = std::filesystem;

// Most significant byte first: 00 00 02 80 reads as 640. There is no bounds check, so the caller
// must know that at + 3 lies inside d.
std::uint32_t be32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) |
         (std::uint32_t{d[at + 2]} << 8) | d[at + 3];
}

// Bit-at-a-time CRC-32 (the PNG polynomial), independent of any table.
std::uint32_t crc_bitwise(const std::uint8_t* p, std::size_t n) {
  // The register starts as all ones and is inverted again at the end; both steps belong to the PNG
  // checksum, and leaving either out would give a different value.
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
  bool crc_ok;
};

struct Decoded {
  bool signature_ok = false;
  std::vector<Chunk> chunks;
};

// A file that can't be opened gives an empty buffer, hence signature_ok false and no chunks. That
// is why the tests assert the signature before they touch the chunks.
Decoded read_png(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  Decoded out;
  const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.signature_ok = d.size() >= 8 && std::equal(sig, sig + 8, d.begin());
  std::size_t at = 8;
  // Twelve bytes are the length, type and CRC around empty data, the smallest possible chunk. A
  // chunk whose length runs past the end stops the walk and isn't stored.
  while (at + 12 <= d.size()) {
    const std::uint32_t n = be32(d, at);
    if (at + 12 + n > d.size()) break;
    Chunk c;
    c.type.assign(d.begin() + static_cast<std::ptrdiff_t>(at + 4), d.begin() + static_cast<std::ptrdiff_t>(at + 8));
    c.data.assign(d.begin() + static_cast<std::ptrdiff_t>(at + 8), d.begin() + static_cast<std::ptrdiff_t>(at + 8 + n));
    // The CRC covers the type and the data but not the length field, so it runs over n + 4 bytes
    // from at + 4. For an empty IEND that is just the four type letters.
    c.crc_ok = crc_bitwise(d.data() + at + 4, n + 4) == be32(d, at + 8 + n);
    out.chunks.push_back(std::move(c));
    at += 12 + n;
  }
  return out;
}

// Inflates a zlib stream made of stored blocks only; false on anything else.
bool inflate_stored(const std::vector<std::uint8_t>& z, std::vector<std::uint8_t>& out) {
  // Six bytes are the two header bytes plus the Adler-32. The low nibble 8 means deflate, and the
  // header read as a big-endian number must divide by 31: 0x7801 is 30721 = 31 x 991.
  if (z.size() < 6 || (z[0] & 0x0F) != 8 || ((z[0] << 8) | z[1]) % 31 != 0) return false;
  std::size_t at = 2;
  for (;;) {
    if (at + 5 > z.size()) return false;
    const std::uint8_t hdr = z[at];
    // Bit 0 marks the last block and bits 1 and 2 give the type, 0 for stored. The shift also
    // rejects non-zero padding bits.
    if ((hdr >> 1) != 0) return false;  // not a stored block
    const unsigned len = z[at + 1] | (z[at + 2] << 8);
    const unsigned nlen = z[at + 3] | (z[at + 4] << 8);
    if ((len ^ 0xFFFFu) != nlen || at + 5 + len > z.size()) return false;
    out.insert(out.end(), z.begin() + static_cast<std::ptrdiff_t>(at + 5),
               z.begin() + static_cast<std::ptrdiff_t>(at + 5 + len));
    at += 5 + len;
    if (hdr & 1) break;
  }
  // After the last block exactly the four checksum bytes may remain. A stream with no last block
  // has already failed the length check at the top of the loop.
  if (at + 4 != z.size()) return false;
  std::uint32_t a = 1, b = 0;
  // The sums run over the whole of out, so out must be empty on entry. A single byte 5 gives a = 6
  // and b = 6.
  for (std::uint8_t v : out) a = (a + v) % 65521u, b = (b + a) % 65521u;
  return be32(z, at) == ((b << 16) | a);
}

class Png : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture don't share a directory, and
    // TearDown can remove the whole tree.
    dir_ = fs::temp_directory_path() /
           ("display_png_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    plat::screen_mode();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Png, SnapshotDecodesToTheScreenColours) {
  plat::fill_box(0, 0, 9, 9, 4);       // red 42,0,0
  plat::pset(639, 479, 15);            // white
  plat::set_palette(9, 1, 33, 62);     // an odd palette entry
  plat::pset(320, 200, 9);
  const std::string path = (dir_ / "shot.png").string();
  ASSERT_TRUE(plat::detail::write_png(path, plat::framebuffer(), plat::detail::palette_rgb6(),
                                      plat::kScreenW, plat::kScreenH));

  const Decoded png = read_png(path);
  ASSERT_TRUE(png.signature_ok);
  ASSERT_GE(png.chunks.size(), 3u);
  EXPECT_EQ(png.chunks.front().type, "IHDR");
  EXPECT_EQ(png.chunks.back().type, "IEND");
  for (const Chunk& c : png.chunks) EXPECT_TRUE(c.crc_ok) << c.type;

  const auto& ih = png.chunks.front().data;
  ASSERT_EQ(ih.size(), 13u);
  EXPECT_EQ(be32(ih, 0), 640u);
  EXPECT_EQ(be32(ih, 4), 480u);
  EXPECT_EQ(ih[8], 8);   // bit depth
  EXPECT_EQ(ih[9], 2);   // RGB
  EXPECT_EQ(ih[10], 0);  // deflate
  EXPECT_EQ(ih[11], 0);
  EXPECT_EQ(ih[12], 0);  // not interlaced

  // The zlib stream may be split over several IDAT chunks at any byte, so their data is joined in
  // file order before inflating.
  std::vector<std::uint8_t> z;
  for (const Chunk& c : png.chunks)
    if (c.type == "IDAT") z.insert(z.end(), c.data.begin(), c.data.end());
  std::vector<std::uint8_t> raw;
  ASSERT_TRUE(inflate_stored(z, raw));
  // One filter byte precedes the 640 RGB triples: 1921 bytes a row and 922080 in all, more than
  // one stored block can hold.
  const std::size_t stride = 1 + 640 * 3;
  ASSERT_EQ(raw.size(), stride * 480);
  // Filter 0 leaves the bytes as they are. The rgb lambda below relies on this, since it reads
  // pixels without undoing a filter.
  for (int y = 0; y < 480; ++y) ASSERT_EQ(raw[stride * y], 0) << "filter of row " << y;

  auto rgb = [&](int x, int y) {
    const std::uint8_t* p = raw.data() + stride * y + 1 + 3 * x;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // 6-bit components widen as the VGA shows them: 63 -> 255, 42 -> 170.
  EXPECT_EQ(rgb(0, 0), (std::vector<int>{170, 0, 0}));
  EXPECT_EQ(rgb(9, 9), (std::vector<int>{170, 0, 0}));
  EXPECT_EQ(rgb(10, 9), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(rgb(639, 479), (std::vector<int>{255, 255, 255}));
  // v * 4 + v / 16 gives these values: 1 -> 4, 33 -> 132 + 2 = 134, 62 -> 248 + 3 = 251.
  // Multiplying by 4 alone would give 132 for 33.
  EXPECT_EQ(rgb(320, 200), (std::vector<int>{4, 134, 251}));
  EXPECT_FALSE(fs::exists(path + ".part"));
}

TEST_F(Png, SmallImagesAndOneBlockBoundary) {
  // 428 x 51 is 65535 raw bytes (rows of 1 + 3 x 428): exactly one stored
  // block; one row more needs a second.
  struct {
    int w, h;
  } cases[] = {{1, 1}, {3, 2}, {428, 51}, {428, 52}, {640, 480}};
  // One colour throughout and room for the largest case, so each smaller size can be written from
  // the same buffer.
  std::vector<std::uint8_t> fb(640 * 480, 7);
  for (const auto& c : cases) {
    const std::string path = (dir_ / ("s" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png")).string();
    ASSERT_TRUE(plat::detail::write_png(path, fb.data(), plat::detail::palette_rgb6(), c.w, c.h));
    const Decoded png = read_png(path);
    ASSERT_TRUE(png.signature_ok);
    std::vector<std::uint8_t> z;
    for (const Chunk& ch : png.chunks) {
      EXPECT_TRUE(ch.crc_ok) << ch.type;
      if (ch.type == "IDAT") z.insert(z.end(), ch.data.begin(), ch.data.end());
    }
    std::vector<std::uint8_t> raw;
    ASSERT_TRUE(inflate_stored(z, raw)) << c.w << "x" << c.h;
    EXPECT_EQ(raw.size(), static_cast<std::size_t>(1 + 3 * c.w) * c.h);
    EXPECT_EQ(raw[1], 170);  // light grey 42 -> 170
  }
}

// Three failures: a missing parent directory, which must not be created on the way, a null
// framebuffer and a zero width.
TEST_F(Png, FailsCleanlyWhereItCannotWrite) {
  const std::string path = (dir_ / "no_such_dir" / "shot.png").string();
  EXPECT_FALSE(plat::detail::write_png(path, plat::framebuffer(), plat::detail::palette_rgb6(), 640, 480));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(plat::detail::write_png((dir_ / "a.png").string(), nullptr, plat::detail::palette_rgb6(), 640, 480));
  EXPECT_FALSE(plat::detail::write_png((dir_ / "b.png").string(), plat::framebuffer(), plat::detail::palette_rgb6(), 0, 480));
}

}  // namespace
