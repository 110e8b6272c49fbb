// Part programs that no generator writes, in the shapes both machines'
// readers must survive: empty, cut off, overlong, binary, and repetitions
// and calls nested beyond their stacks.  `call` is the machine's call
// letter (P milling, L turning); each machine adds its own words.
#pragma once
#include <string>
#include <vector>

namespace plat::testing {

struct HostileProgram {
  const char* name;
  std::string text;
};

inline std::vector<HostileProgram> hostile_programs(char call) {
  const auto repeated = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string c(1, call);
  std::string deep_calls;
  for (int i = 1; i <= 40; ++i)
    deep_calls += c + std::to_string(i) + "\r\n%" + std::to_string(i) + "\r\n";
  return {
      {"Empty", ""},
      {"EndOfTextMarksOnly", "\x1a\x1a\r\n"},
      {"NoLineEnd", "G1X10F100" + std::string(5000, 'X')},
      {"LineOf100KB", "G1X" + std::string(100000, '9') + "\r\nM2\r\n"},
      {"NulBytes", std::string("G1\0X10\0\r\n\0\0\0M2", 14)},
      {"BytesAbove127", "\x80\x9f\xa0\xaf\xe0\xef\xf0\xff\r\nM2\r\n"},
      {"RepeatsDeeperThanTheStack",
       repeated("H2\r\n", 40) + "X1\r\n" + repeated("M20\r\n", 40) + "M2\r\n"},
      {"RepeatCountsNegativeNoneAndBeyondRange",
       "H-5\r\nX1\r\nM20\r\nH0\r\nM20\r\nH-99999999999\r\nX2\r\nM20\r\nM2\r\n"},
      {"EndsWithoutTheirStarts", "M20\r\nM29\r\nM20M29M20\r\nM2\r\n"},
      {"CallOfAMissingLabel", c + "7\r\nM2\r\n"},
      {"CallOfItself", c + "1\r\n%1\r\n" + c + "1\r\nM29\r\nM2\r\n"},
      {"CallsDeeperThanTheStack", deep_calls + "M2\r\n"},
  };
}

}  // namespace plat::testing
