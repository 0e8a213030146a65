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
      if (run.run_type == Run::RT_Iteration) {
        times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
        realTimes_[run.run_name.function_name] = run.GetAdjustedRealTime();
      } else if (run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = run.GetAdjustedCPUTime();
        realMedians_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  double time(const std::string& name) const { return lookUp(name, medians_, times_); }
  // Wall-clock time, for work that other threads share (a GL driver's).
  double realTime(const std::string& name) const { return lookUp(name, realMedians_, realTimes_); }

  // Prints "what  a/b x" when both ran (a filter may have left one out).
  void ratio(const char* what, const std::string& a, const std::string& b) const { print(what, time(a), time(b)); }
  void realTimeRatio(const char* what, const std::string& a, const std::string& b) const {
    print(what, realTime(a), realTime(b));
  }

private:
  using Times = std::map<std::string, double>;
  static double lookUp(const std::string& name, const Times& medians, const Times& times) {
    auto it = medians.find(name);
    if (it != medians.end()) return it->second;
    it = times.find(name);
    return it != times.end() ? it->second : 0.0;
  }
  static void print(const char* what, double x, double y) {
    if (x > 0.0 && y > 0.0) std::printf("%-52s %.2fx\n", what, x / y);
  }

  Times times_, medians_, realTimes_, realMedians_;
};
