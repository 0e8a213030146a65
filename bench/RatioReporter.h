#pragma once
// A console reporter that keeps each benchmark's CPU time per iteration (the median
// when repeated), so a program can end by printing its engine / plain-library ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration) times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
      else if (run.aggregate_name == "median") medians_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  double time(const std::string& name) const {
    auto it = medians_.find(name);
    if (it != medians_.end()) return it->second;
    it = times_.find(name);
    return it != times_.end() ? it->second : 0.0;
  }

  // Prints "what  a/b x" when both ran (a filter may have left one out).
  void ratio(const char* what, const std::string& a, const std::string& b) const {
    const double x = time(a), y = time(b);
    if (x > 0.0 && y > 0.0) std::printf("%-52s %.2fx\n", what, x / y);
  }

private:
  std::map<std::string, double> times_, medians_;
};
