// What the corpus benchmarks share: the kind a machine is judged with, the choice of machines
// from the environment, and the geomean.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace bench {

// The kind of machine a corpus machine is judged with, from its name: a change that lifts the
// median and drops one kind is a loss.
inline std::string_view KindOf(std::string_view name) {
  if (name.starts_with("counter")) return "counters";
  if (name.starts_with("period")) return "bouncers";
  if (name.starts_with("only")) return "one size pays";
  if (name.starts_with("no size")) return "no size pays";
  if (name.starts_with("sparse")) return "sparse";
  return "others";  // the default program, the champion, irregular tapes
}

// Whether a corpus benchmark runs this machine: all of them, or those whose name contains the
// text in TURING_CORPUS_MACHINES, so that a change can be judged on one kind quickly.
inline bool Wanted(std::string_view name) {
  const char* const only = std::getenv("TURING_CORPUS_MACHINES");
  return only == nullptr || name.find(only) != std::string_view::npos;
}

inline double Geomean(const std::vector<double>& values) {
  double log_sum = 0;
  for (const double v : values) log_sum += std::log(v);
  return std::exp(log_sum / static_cast<double>(values.size()));
}

}  // namespace bench
