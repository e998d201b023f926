// The machine's load, printed beside every benchmark's figures: a time means
// little without what else was running.
#pragma once

#include <fstream>
#include <string>

namespace wick {

// The 1, 5 and 15 minute load averages, "0.52 0.61 0.70"; empty where the
// system does not tell.
inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  if (!(in >> one >> five >> fifteen)) return {};
  return one + " " + five + " " + fifteen;
}

}  // namespace wick
