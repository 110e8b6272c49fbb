// Reading the text grid of a scripted session's snapshot.
#pragma once
#include <string>

namespace millcnc::test_support {

// `n` cells of a snapshot's grid from (row, col), code page 866 ("" when the
// snapshot is missing).
inline std::string cells(const std::string& grid, int row, int col, int n) {
  if (grid.size() < 2400) return {};
  return grid.substr(std::size_t((row - 1) * 80 + (col - 1)), std::size_t(n));
}

}  // namespace millcnc::test_support
