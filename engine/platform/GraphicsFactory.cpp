// The factory interface's destructor: pure, yet defined, as every base's must be.
#include "engine/platform/GraphicsFactory.h"

namespace Engine {

cGraphicsFactory::~cGraphicsFactory() = default;

} // namespace Engine
