// Start-up cost of the file system: indexing a data root that holds one pack with
// a few thousand entries (names shaped like the game's texture and layout paths),
// reading its constants and indexing an empty per-user data folder.
#include <benchmark/benchmark.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"

namespace {

// A temporary data root with data.pack of count small deflated entries.
class cPackRoot {
public:
  explicit cPackRoot(int count) {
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
    const std::string body = "<layout><view name=\"x\" pos=\"1 2\"/></layout>";
    for (int i = 0; i < count; ++i) {
      char name[96];
      std::snprintf(name, sizeof name, "Textures/Level_%02d/Frames/Frame_%05d.xml", i % 40, i);
      zip_fileinfo info = {};
      zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
      zipWriteInFileInZip(zip, body.data(), unsigned(body.size()));
      zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
  }
  ~cPackRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& folder() const { return folder_; }

private:
  std::string folder_;
};

void BM_IndexPack(benchmark::State& state) {
  const cPackRoot root(int(state.range(0)));
  const std::wstring path = Engine::toWide(root.folder());
  for (auto _ : state) {
    Engine::cFileSystem files(path, "pack");
    benchmark::DoNotOptimize(files.exists("textures/level_00/frames/frame_00000.xml"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["entries"] = double(state.range(0));
}
BENCHMARK(BM_IndexPack)->Arg(1000)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
