// Comparisons between an orvane benchmark and a reference benchmark run in the
// same process. After all benchmarks have run, bench_main prints one line per
// comparison whose two benchmarks both ran:
//   <name>: ratio <r>
// where r is orvane's real time per iteration divided by the reference's
// (below 1: orvane is faster). With repetitions the mean is used.
//
// The names are the run names Google Benchmark prints, e.g.
//   ORVANE_COMPARE("frame", "BM_Frame/real_time", "BM_CopyThreeFrames/real_time");
//
// A benchmark that times orvane and its reference itself, alternating them
// within one run, reports each paired sample instead:
//   orvane::bench::addRatio("http 2KB", orvaneSeconds / referenceSeconds);
// and bench_main prints the median of the samples of each name, in the same
// "<name>: ratio <r>" form, after the comparisons above. Other figures (a
// throughput, say) go through addFigure and print as "<name>: <median> <unit>".
#ifndef ORVANE_BENCH_COMPARE_H_
#define ORVANE_BENCH_COMPARE_H_

#include <string>
#include <vector>

namespace orvane {

namespace bench {

struct Comparison {
  std::string name;
  std::string orvane;
  std::string reference;
};

// Registers a comparison; returns a dummy so that it can run at static initialisation.
int compare(std::string name, std::string orvane, std::string reference);
const std::vector<Comparison>& comparisons();

// One paired sample of orvane's figure divided by the reference's.
void addRatio(const std::string& name, double ratio);
// One sample of a figure printed with its unit.
void addFigure(const std::string& name, double value, const std::string& unit);

struct Samples {
  std::string name;
  std::string unit;  // empty for ratios
  std::vector<double> values;
};
// Every name with its samples, in the order of each name's first sample.
const std::vector<Samples>& ratios();
const std::vector<Samples>& figures();
// The median of `values` (0 when there are none).
double median(std::vector<double> values);

}  // namespace bench

#define ORVANE_COMPARE_CAT2(a, b) a##b
#define ORVANE_COMPARE_CAT(a, b) ORVANE_COMPARE_CAT2(a, b)
#define ORVANE_COMPARE(name, measured, reference)                                   \
  [[maybe_unused]] static const int ORVANE_COMPARE_CAT(orvane_compare_, __LINE__) = \
      ::orvane::bench::compare(name, measured, reference)

}  // namespace orvane

#endif  // ORVANE_BENCH_COMPARE_H_
