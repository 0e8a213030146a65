// The graphics interface's out-of-line destructor (its home translation unit).
#include "engine/platform/Graphics.h"

namespace Engine {

cGraphics::~cGraphics() = default;

} // namespace Engine
