// Constants store: loading only; the getters are the configuration store's.
#include "engine/core/Constants.h"

namespace Engine {

cConstants::cConstants(const char* fileName) : cConfigStore(fileName) {}

cConstants::~cConstants() = default;

} // namespace Engine
