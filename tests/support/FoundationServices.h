#pragma once
// The engine services under the stores, started for a test over a data root the
// test made: file system, resource manager and constants store, in the
// application's order, and stopped in the reverse order.

#include <memory>
#include <string>

namespace Engine {
class cConstants;
class cFileSystem;
class cResourceManager;
} // namespace Engine

namespace test {

class FoundationServices {
public:
  // rootFolder must hold sys/constants.xml. Throws what the services' constructors
  // throw; those already started stop again.
  explicit FoundationServices(const std::string& rootFolder);
  ~FoundationServices();
  FoundationServices(const FoundationServices&) = delete;
  FoundationServices& operator=(const FoundationServices&) = delete;

  Engine::cFileSystem& files() { return *files_; }
  Engine::cResourceManager& resources() { return *resources_; }

private:
  std::unique_ptr<Engine::cFileSystem> files_;
  std::unique_ptr<Engine::cResourceManager> resources_;
  std::unique_ptr<Engine::cConstants> constants_;
};

// The text of a UTF-16LE file (a leading byte-order mark dropped); empty when the
// file cannot be read.
std::wstring readUtf16File(const std::string& fullPath);

} // namespace test
