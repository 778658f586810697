// Comparisons between an orvane benchmark and a reference benchmark run in the
// same process. After all benchmarks have run, bench_main prints one line per
// comparison whose two benchmarks both ran:
//   <name>: ratio <r>  goal <goal>  met|missed
// where r is orvane's real time per iteration divided by the reference's
// (below 1: orvane is faster). With repetitions the mean is used.
//
// The names are the run names Google Benchmark prints, e.g.
//   ORVANE_COMPARE("frame", "BM_Frame/real_time", "BM_CopyThreeFrames/real_time", "<= 4");
//
// A benchmark that times orvane and its reference itself, alternating them
// within one run, reports each paired sample instead:
//   orvane::bench::addRatio("http 2KB", orvaneSeconds / referenceSeconds, "<= 1.05");
// and bench_main prints the median of the samples of each name with the
// spread of their middle half, in the form
//   <name>: ratio <median> (<lower quartile>-<upper quartile>)  goal <goal>
// after the comparisons above. Other figures (a throughput, say) go through
// addFigure and print as "<name>: <median> <unit> (<q1>-<q3>)", with "goal
// <goal>" when they have one. An empty goal prints none; a goal "<= <x>" is
// followed by "met" or "missed", the median against it.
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
  std::string goal;
};

// Registers a comparison; returns a dummy so that it can run at static initialisation.
int compare(std::string name, std::string orvane, std::string reference, std::string goal);
const std::vector<Comparison>& comparisons();

// One paired sample of orvane's figure divided by the reference's.
void addRatio(const std::string& name, double ratio, const std::string& goal = "");
// One sample of a figure printed with its unit.
void addFigure(const std::string& name, double value, const std::string& unit,
               const std::string& goal = "");

struct Samples {
  std::string name;
  std::string unit;  // empty for ratios
  std::string goal;
  std::vector<double> values;
};
// Every name with its samples, in the order of each name's first sample.
const std::vector<Samples>& ratios();
const std::vector<Samples>& figures();
// The median of `values` (0 when there are none).
double median(std::vector<double> values);
// The value a fraction q (0 to 1) of the way through the sorted values, by rank
// (0.25: the lower quartile); 0 when there are none.
double quantile(std::vector<double> values, double q);

}  // namespace bench

#define ORVANE_COMPARE_CAT2(a, b) a##b
#define ORVANE_COMPARE_CAT(a, b) ORVANE_COMPARE_CAT2(a, b)
#define ORVANE_COMPARE(name, measured, reference, goal)                             \
  [[maybe_unused]] static const int ORVANE_COMPARE_CAT(orvane_compare_, __LINE__) = \
      ::orvane::bench::compare(name, measured, reference, goal)

}  // namespace orvane

#endif  // ORVANE_BENCH_COMPARE_H_
