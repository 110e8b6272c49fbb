// Screen procedures shared by the three machine programs (millcnc, lathecnc,
// cutcnc): the raised and sunken frames, the one-character key reader, the
// maker's mark and the guarded sprite put.
#pragma once
#include <cstdint>
#include <string>

#include "plat/platform.h"

namespace cnc {

// Frame styles of draw_3d_frame.
inline constexpr std::int16_t kRaised = 0;
inline constexpr std::int16_t kSunken = 1;
inline constexpr std::int16_t kErase = 2;

// One frame at pixel (x, y), w x h: style 0 raised, 1 sunken, 2 erased to the
// background, any other style draws nothing.
void draw_3d_frame(std::int16_t x, std::int16_t y, std::int16_t w,
                   std::int16_t h, std::int16_t style);

// The waiting key without waiting: "" when none, the character of an
// ordinary key, the scan-code character of an extended key (e.g. "\x3b" for
// F1).
std::string read_key();
// The same, waiting for a key.
std::string wait_read_key();

// The maker's mark at the bottom right of the screen.
void draw_maker_mark();

// Exclusive-or put of a sprite.  A put that would reach outside the
// viewport (a cursor dot at the edge of the plot) is skipped and the caller
// goes on: this is the error handling of the motion and display module.
// Returns whether the sprite was put.
bool put_sprite(int x, int y, const plat::Image& sprite);

// Key characters the machine programs compare with.
inline constexpr char kEsc = 27, kEnter = 13, kTab = 9, kBackspace = 8;
inline constexpr char kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
inline constexpr char kHome = 71, kEnd = 79, kPgUp = 73, kPgDn = 81;
inline constexpr char kIns = 82, kDel = 83;
inline constexpr char kF1 = 59, kF8 = 66, kF10 = 68;

}  // namespace cnc
