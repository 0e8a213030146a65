#include "support/TrialGame.h"

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/OutsidePointer.h"
#include "support/ProgramCopy.h"

namespace test {
namespace {

// A hang guard: a game slow to start (a starved machine, the sanitizer build)
// says nothing for long.
constexpr int kSilenceMs = 600000;

// UTF-16LE with a byte-order mark, as the game writes its files.
void writeUtf16(const std::string& path, const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  TempDir::writeFile(path, bytes);
}

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";

// The player "Ann", every level before this one won, playing it now.
void writePlayer(const std::string& folder, int level) {
  std::filesystem::create_directories(folder + "/profiles");
  writeUtf16(folder + "/profiles/profiles.xml",
             std::string(kDeclaration) +
                 "\n<Profiles NextID=\"2\" CurrentUser=\"Ann\" NowPlaying=\"0\" >\n"
                 "<Profile Name=\"Ann\" ID=\"1\" />\n</Profiles>");
  std::string props = std::string(kDeclaration) + "<Props>";
  for (int won = 0; won < level; ++won)
    props += "<prop Name=\"Level" + std::to_string(won) + "\" Val=\"2\" Type=\"Int\" />";
  props += "<prop Name=\"CurrentLevel\" Val=\"" + std::to_string(level) + "\" Type=\"Int\" /></Props>";
  writeUtf16(folder + "/profiles/" + "00000001.xml", props);
}

// Full screen over the whole 1280 x 1024 display.
void writeFullScreenSettings(const std::string& folder) {
  std::filesystem::create_directories(folder + "/sys");
  writeUtf16(folder + "/sys/settings.xml",
             std::string(kDeclaration) +
                 "<main><Sound Music=\"80\" Sound=\"80\" /><graphics fullscreen=\"1\" height=\"1024\" "
                 "reserve_sprite_count=\"2048\" width=\"1280\" /></main>");
}

} // namespace

TrialGame::TrialGame(const Options& options) {
  const std::string ownFolder = home_.file("data/Quillmoor");
  writePlayer(ownFolder, options.level);
  if (options.fullScreen) writeFullScreenSettings(ownFolder);
  display_ = std::make_unique<PrivateDisplay>(home_);
  if (!display_->ready()) {
    seen_ = "no X server\n";
    return;
  }
  if (options.beforeStart) options.beforeStart(*display_);
  // Under a name of its own: a game started meanwhile must not take its place.
  const std::string named = programUnderOwnName(options.program, home_);
  std::map<std::string, std::optional<std::string>> environment = {
      {"DISPLAY", display_->name()},
      {"HOME", home_.file("home")},
      {"XDG_DATA_HOME", home_.file("data")},
      {"QUILLMOOR_DATA_ROOT", options.dataRoot},
      {"QUILLMOOR_HEADLESS", std::string("1")},
      {"QUILLMOOR_DEBUG_OUTPUT", std::string("1")},  // the state changes, on the pipe
      {"SDL_AUDIODRIVER", std::string("dummy")},
      {"LIBGL_ALWAYS_SOFTWARE", std::string("1")}};
  for (const auto& [name, value] : options.environment) environment[name] = value;
  game_ = std::make_unique<ChildProcess>(
      "/bin/sh",
      std::vector<std::string>{"-c", "exec \"$0\" \"$1\" 2>&1", named,
                               options.dataRoot + "/Levels/n" + std::to_string(options.level) + ".xml"},
      environment);
}

TrialGame::~TrialGame() = default;

bool TrialGame::readUntil(const std::string& wanted) {
  return game_ != nullptr && game_->readUntil(wanted, seen_, kSilenceMs);
}

bool TrialGame::startLevel(double briefingMs) {
  if (!readUntil("BriefState::Resume()")) return false;
  std::this_thread::sleep_for(std::chrono::microseconds(int64_t(briefingMs * 1000.0)));
  // A key goes to the window under the pointer.
  setenv("DISPLAY", display_->name().c_str(), 1);
  OutsidePointer outside;
  outside.moveTo(400, 300);
  outside.strokeKey(XK_Escape);
  return readUntil("BriefState::Cleanup()");
}

bool TrialGame::saved() const {
  return std::filesystem::exists(home_.file("data/Quillmoor/profiles/00000001.save"));
}

} // namespace test
