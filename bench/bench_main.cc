// Runs every registered benchmark with the console reporter, then prints the
// ratio line of each comparison and the median of each sampled ratio and
// figure (see compare.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "compare.h"

namespace orvane::bench {

namespace {
std::vector<Comparison>& registry() {
  static std::vector<Comparison> all;
  return all;
}
}  // namespace

int compare(std::string name, std::string orvane, std::string reference, std::string goal) {
  registry().push_back({std::move(name), std::move(orvane), std::move(reference), std::move(goal)});
  return 0;
}

const std::vector<Comparison>& comparisons() { return registry(); }

namespace {
std::vector<Samples>& ratioList() {
  static std::vector<Samples> all;
  return all;
}
std::vector<Samples>& figureList() {
  static std::vector<Samples> all;
  return all;
}
void add(std::vector<Samples>& list, const std::string& name, double value, const std::string& unit,
         const std::string& goal) {
  auto it =
      std::find_if(list.begin(), list.end(), [&](const Samples& s) { return s.name == name; });
  if (it == list.end()) it = list.insert(list.end(), Samples{name, unit, goal, {}});
  it->values.push_back(value);
}
}  // namespace

void addRatio(const std::string& name, double ratio, const std::string& goal) {
  add(ratioList(), name, ratio, "", goal);
}
void addFigure(const std::string& name, double value, const std::string& unit,
               const std::string& goal) {
  add(figureList(), name, value, unit, goal);
}
const std::vector<Samples>& ratios() { return ratioList(); }
const std::vector<Samples>& figures() { return figureList(); }

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + mid, values.end());
  if (values.size() % 2) return values[mid];
  return (values[mid] + *std::max_element(values.begin(), values.begin() + mid)) / 2;
}

double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

}  // namespace orvane::bench

namespace {

// "  goal <goal>", with "met" or "missed" after a goal of the form "<= <x>"
// (the median against it); "" for no goal.
std::string goalText(const std::string& goal, double value) {
  if (goal.empty()) return "";
  std::string text = "  goal " + goal;
  if (goal.rfind("<= ", 0) == 0)
    text += value <= std::atof(goal.c_str() + 3) ? "  met" : "  missed";
  return text;
}

// The console reporter, also noting the real time per iteration of each run
// (or of the mean of the repetitions, when only aggregates are reported).
class Reporter : public benchmark::ConsoleReporter {
 public:
  explicit Reporter(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0) continue;
      bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
      if (r.run_type != Run::RT_Iteration && !mean) continue;
      Time& t = (mean ? means_ : runs_)[r.run_name.str()];
      t.sum += r.real_accumulated_time / static_cast<double>(r.iterations);
      ++t.n;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Mean seconds per iteration, or a negative value when the run is unknown.
  double seconds(const std::string& name) const {
    for (const auto* times : {&runs_, &means_}) {
      auto it = times->find(name);
      if (it != times->end()) return it->second.sum / it->second.n;
    }
    return -1;
  }

 private:
  struct Time {
    double sum = 0;
    int n = 0;
  };
  std::map<std::string, Time> runs_;
  std::map<std::string, Time> means_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter(isatty(STDOUT_FILENO) ? Reporter::OO_ColorTabular : Reporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  using orvane::bench::median;
  using orvane::bench::quantile;
  for (const auto& c : orvane::bench::comparisons()) {
    double a = reporter.seconds(c.orvane);
    double b = reporter.seconds(c.reference);
    if (a > 0 && b > 0)
      std::printf("%s: ratio %.3f%s\n", c.name.c_str(), a / b, goalText(c.goal, a / b).c_str());
  }
  for (const auto& f : orvane::bench::figures())
    std::printf("%s: %.3g %s (%.3g-%.3g)%s\n", f.name.c_str(), median(f.values), f.unit.c_str(),
                quantile(f.values, 0.25), quantile(f.values, 0.75),
                goalText(f.goal, median(f.values)).c_str());
  for (const auto& r : orvane::bench::ratios())
    std::printf("%s: ratio %.3f (%.3f-%.3f)%s\n", r.name.c_str(), median(r.values),
                quantile(r.values, 0.25), quantile(r.values, 0.75),
                goalText(r.goal, median(r.values)).c_str());
  return 0;
}
