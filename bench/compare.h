// Comparisons between an orvane benchmark and a reference benchmark run in the
// same process. After all benchmarks have run, bench_main prints one line per
// comparison whose two benchmarks both ran:
//   <name>: ratio <r>
// where r is orvane's real time per iteration divided by the reference's
// (below 1: orvane is faster). With repetitions the mean is used.
//
// The names are the run names Google Benchmark prints, e.g.
//   ORVANE_COMPARE("http 2KB", "BM_Http11Get/2KB/real_time", "BM_CurlGet/2KB/real_time");
#ifndef ORVANE_BENCH_COMPARE_H_
#define ORVANE_BENCH_COMPARE_H_

#include <string>
#include <vector>

namespace orvane_bench {

struct Comparison {
  std::string name;
  std::string orvane;
  std::string reference;
};

// Registers a comparison; returns a dummy so that it can run at static initialisation.
int compare(std::string name, std::string orvane, std::string reference);
const std::vector<Comparison>& comparisons();

}  // namespace orvane_bench

#define ORVANE_COMPARE_CAT2(a, b) a##b
#define ORVANE_COMPARE_CAT(a, b) ORVANE_COMPARE_CAT2(a, b)
#define ORVANE_COMPARE(name, orvane, reference)                                     \
  [[maybe_unused]] static const int ORVANE_COMPARE_CAT(orvane_compare_, __LINE__) = \
      ::orvane_bench::compare(name, orvane, reference)

#endif  // ORVANE_BENCH_COMPARE_H_
