// What the corpus benchmarks share: the set of machines, the kind a machine is judged with, the
// choice of machines from the environment, and the geomean.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "bench/corpus.h"
#include "bench/held_out.h"

namespace bench {

// The machines a corpus benchmark runs: the corpus, or with TURING_CORPUS_SET=held-out the
// machines held out from tuning.
inline std::span<const known::Machine> Machines() {
  const char* const set = std::getenv("TURING_CORPUS_SET");
  if (set != nullptr && std::string_view(set) == "held-out") return kHeldOut;
  return kCorpus;
}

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

// The kinds among some results (each with a `kind`), in the order they first come.
template <typename Result>
std::vector<std::string_view> KindsOf(const std::vector<Result>& results) {
  std::vector<std::string_view> kinds;
  for (const Result& r : results) {
    if (std::find(kinds.begin(), kinds.end(), r.kind) == kinds.end()) kinds.push_back(r.kind);
  }
  return kinds;
}

inline double Geomean(const std::vector<double>& values) {
  double log_sum = 0;
  for (const double v : values) log_sum += std::log(v);
  return std::exp(log_sum / static_cast<double>(values.size()));
}

}  // namespace bench
