#pragma once
// Base of the engine's services: one instance at a time, reachable through
// getInstance(). A second construction throws "Object already exist."; the
// destructor clears the instance pointer.

#include <string>

namespace Engine {

template <class T>
class cSingleton {
public:
  static T* getInstance() { return instance(); }

protected:
  cSingleton() {
    if (instance() != nullptr) throw std::string("Object already exist.");
    instance() = static_cast<T*>(this);
  }
  ~cSingleton() { instance() = nullptr; }
  cSingleton(const cSingleton&) = delete;
  cSingleton& operator=(const cSingleton&) = delete;

private:
  // Function-local so no static of another file depends on its construction order.
  static T*& instance() {
    static T* pointer = nullptr;
    return pointer;
  }
};

} // namespace Engine
