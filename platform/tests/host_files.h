// Whole host files for the platform's file tests (outside the DOS layer, so
// that the tests see what really is on disk).
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace host_files {

inline std::string slurp(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void spit(const std::string& host, const std::string& bytes) {
  std::ofstream(host, std::ios::binary) << bytes;
}

}  // namespace host_files
