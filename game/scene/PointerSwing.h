#pragma once
// PointerSwing: the bobbing of the level's pointers (the arrow hints, the
// briefing's pointer, the tutorial tip's pointer). A pointer swings between two
// ends, offsets from a centre, once a period, and faces the screen's middle.

#include "engine/core/Vector2.h"

namespace Engine {
class cPicture;
}

namespace PointerSwing {

// Where the pointer stands at time: the middle of the ends moved along their
// difference by the sine of the period's phase; at the middle with a period of
// 0 or less.
Engine::cVector2 place(const Engine::cVector2& centre, const Engine::cVector2& end1, const Engine::cVector2& end2,
                       float period, float time);
// Moves time on by the frame's scaled time, back by one period once past it.
void advance(float& time, float period);
// Turns the picture and both ends to face the screen's middle from point:
// mirrored on each axis where the point lies in the left or upper half (the
// middle itself included).
void faceMiddle(const Engine::cVector2& point, Engine::cPicture& picture, Engine::cVector2& end1,
                Engine::cVector2& end2);

} // namespace PointerSwing
