// The file system over one pack of 2,000 deflated entries of 5 KB against raw
// minizip: the start-up scan (minizip open and a listing with names) and opening
// and reading one entry by name (minizip with one open handle over an index of
// entry positions). Ends with the ratios. Run: build/bench/bench_filesystembench
#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Stream.h"
#include "engine/core/String.h"

namespace {

// Spread over 40 folders, which makes 50 entries in each.
constexpr int kEntries = 2000;
// The unpacked size of every entry, and the amount that each read must return.
constexpr size_t kEntryBytes = 5000;

// A temporary data root with data.pack of kEntries deflated entries.
class cPackRoot {
public:
  cPackRoot() {
    std::string pattern = "/tmp/quillmoor-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern + "/";
    // The data folder goes below the same temporary folder, never the user's own.
    setenv("XDG_DATA_HOME", (folder_ + "xdg").c_str(), 1);
    std::filesystem::create_directories(folder_ + "sys");
    std::FILE* constants = std::fopen((folder_ + "sys/constants.xml").c_str(), "wb");
    if (constants == nullptr) throw std::runtime_error("cannot write the constants");
    std::fputs("<constants><game app_directory='Quillmoor Bench'/></constants>", constants);
    std::fclose(constants);
    zipFile zip = zipOpen((folder_ + "data.pack").c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) throw std::runtime_error("zipOpen failed");
    // The fixed seed gives the same pack on every run, and the random numbers keep the bodies from
    // being pure repetition, which would deflate to almost nothing.
    std::mt19937 random(99);
    for (int i = 0; i < kEntries; ++i) {
      char name[96];
      // Entry 57 becomes Textures/Level_17/Frames/Frame_00057.xml.
      std::snprintf(name, sizeof name, "Textures/Level_%02d/Frames/Frame_%05d.xml", i % 40, i);
      names_.push_back(name);
      std::string body = "<layout>";
      while (body.size() < kEntryBytes) body += "<view name=\"v" + std::to_string(random() % 100000) + "\"/>";
      // Cuts the overshoot to the exact size, possibly in the middle of a tag; the benchmarks read
      // the entries as bytes and do not parse them.
      body.resize(kEntryBytes);
      zip_fileinfo info = {};
      zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
      zipWriteInFileInZip(zip, body.data(), unsigned(body.size()));
      zipCloseFileInZip(zip);
    }
    // Closing writes the archive's central directory, without which no reader could list the
    // entries, so it must happen before a benchmark opens the pack.
    zipClose(zip, nullptr);
  }
  ~cPackRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& folder() const { return folder_; }
  std::string pack() const { return folder_ + "data.pack"; }
  const std::vector<std::string>& names() const { return names_; }

private:
  std::string folder_;
  std::vector<std::string> names_;
};

// Built on the first call, which the benchmarks make before their timed loops, and removed from
// disk when the program exits.
const cPackRoot& root() {
  static const cPackRoot instance;
  return instance;
}

// Entry names in a fixed random order, so both sides read the same sequence.
std::vector<std::string> readOrder(bool lowered) {
  // The 4096 draws from 2000 names contain repeats, and longer runs start again from the top. The
  // lowered list follows the same sequence, with its conversion done ahead of the timing.
  std::vector<std::string> order;
  std::mt19937 random(7);
  for (int i = 0; i < 4096; ++i) {
    std::string name = root().names()[random() % kEntries];
    if (lowered)
      for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    order.push_back(name);
  }
  return order;
}

void RawScan(benchmark::State& state) {
  const std::string pack = root().pack();
  for (auto _ : state) {
    unzFile zip = unzOpen64(pack.c_str());
    std::vector<std::string> names;
    char name[512];
    unz_file_info64 info;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
      // The buffer is ample, since the names are formatted into 96 characters; the length is taken
      // from the entry's own record.
      unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
      names.emplace_back(name, info.size_filename);
    }
    unzClose(zip);
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void EngineScan(benchmark::State& state) {
  const std::wstring path = Engine::toWide(root().folder());
  for (auto _ : state) {
    // The object is built and destroyed in every iteration, so its teardown is timed too, as
    // unzClose is on the raw side.
    Engine::cFileSystem files(path, "pack");
    benchmark::DoNotOptimize(files.exists("textures/level_00/frames/frame_00000.xml"));
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void RawRead(benchmark::State& state) {
  unzFile zip = unzOpen64(root().pack().c_str());
  std::unordered_map<std::string, unz64_file_pos> index;
  char name[512];
  // The index is built before the loop, so the timed part is a lookup, a jump to the entry and its
  // decompression.
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
    unzGetFilePos64(zip, &index[name]);
  }
  const std::vector<std::string> order = readOrder(false);
  std::vector<char> buffer(kEntryBytes);
  size_t next = 0, total = 0;
  for (auto _ : state) {
    const std::string& entry = order[next++ % order.size()];
    unz64_file_pos position = index.at(entry);
    unzGoToFilePos64(zip, &position);
    unzOpenCurrentFile(zip);
    // The buffer holds exactly one entry, so a single call can return all of it.
    total += size_t(unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size())));
    unzCloseCurrentFile(zip);
  }
  unzClose(zip);
  // Checks the sum once after the loop, which keeps the test out of the timing; one short read is
  // enough to miss the total.
  if (total != state.iterations() * kEntryBytes) state.SkipWithError("short read");
  state.SetBytesProcessed(int64_t(total));
}

void EngineRead(benchmark::State& state) {
  // Opened once outside the loop, so that the scan is not part of the read time.
  Engine::cFileSystem files(Engine::toWide(root().folder()), "pack");
  const std::vector<std::string> order = readOrder(true);
  std::vector<char> buffer(kEntryBytes);
  size_t next = 0, total = 0;
  for (auto _ : state) {
    // The stream is owned here and closed at the end of each iteration, the counterpart of opening
    // and closing the entry in RawRead.
    std::unique_ptr<Engine::cStream> stream(files.open(order[next++ % order.size()]));
    total += size_t(stream->read(buffer.data(), unsigned(buffer.size())));
  }
  if (total != state.iterations() * kEntryBytes) state.SkipWithError("short read");
  state.SetBytesProcessed(int64_t(total));
}

// The scans cover the whole pack and the reads a single entry, hence the different units. The
// function names are the keys that main passes to the reporter.
BENCHMARK(RawScan)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineScan)->Unit(benchmark::kMillisecond);
BENCHMARK(RawRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineRead)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Called after the run, since a ratio needs the results of both benchmarks it names.
  reporter.ratio("start-up scan: file system / minizip listing:", "EngineScan", "RawScan");
  reporter.ratio("open + read by name: file system / minizip index:", "EngineRead", "RawRead");
  benchmark::Shutdown();
  return 0;
}
