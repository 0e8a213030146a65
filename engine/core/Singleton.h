#pragma once
// Base of the engine's services: one instance at a time, reachable through
// getInstance(). A second construction throws "Object already exist."; the
// destructor clears the instance pointer.

#include <string>

namespace Engine {

template <class T>
class cSingleton {
public:
  // The cast happens here, on a finished object: casting this to T* inside the
  // base constructor, before T exists, is undefined for polymorphic T.
  static T* getInstance() { return static_cast<T*>(instance()); }

protected:
  cSingleton() {
    if (instance() != nullptr) throw std::string("Object already exist.");
    instance() = this;
  }
  ~cSingleton() { instance() = nullptr; }
  cSingleton(const cSingleton&) = delete;
  cSingleton& operator=(const cSingleton&) = delete;

private:
  // Function-local so no static of another file depends on its construction order.
  static cSingleton*& instance() {
    static cSingleton* pointer = nullptr;
    return pointer;
  }
};

} // namespace Engine
