#pragma once
// The constants and settings stores a graphics test runs with, read from files
// made of a few group/key/value texts under a data root of their own (with a
// private data home); they live as long as this object.

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class cConstants;
class cSettings;
}

namespace test {

struct ConfigEntry {
  std::string group;
  std::string key;
  std::string value;
};

// A file of the data root, written before the file system indexes it.
struct DataFile {
  std::string path;   // relative to the data root
  std::string bytes;
};

struct GraphicsConfig {
  std::vector<ConfigEntry> constants;
  std::vector<ConfigEntry> settings;
  std::vector<DataFile> files;
};

class GraphicsStores {
public:
  explicit GraphicsStores(GraphicsConfig config);
  ~GraphicsStores();
  GraphicsStores(const GraphicsStores&) = delete;
  GraphicsStores& operator=(const GraphicsStores&) = delete;

  // The settings store's text of group/key ("" when missing, which adds it).
  std::string setting(const std::string& group, const std::string& key) const;
  // Stores a text in the settings, as the program's own setters do.
  void set(const std::string& group, const std::string& key, const std::string& value);

private:
  struct State;
  std::unique_ptr<State> s_;
};

} // namespace test
