// Arrival routes and their save form.
#include "game/model/Route.h"

#include "game/model/SaveStream.h"

void cRoute::save(Engine::cStream& stream) const {
  cSaveStream::writeFloat(stream, point.x);
  cSaveStream::writeFloat(stream, point.y);
  cSaveStream::writeInt(stream, static_cast<int32_t>(wayPoints.size()));
  for (const WayPoint& wayPoint : wayPoints) {
    cSaveStream::writeFloat(stream, wayPoint.position.x);
    cSaveStream::writeFloat(stream, wayPoint.position.y);
    cSaveStream::writeFloat(stream, wayPoint.angle);
  }
}

void cRoute::load(Engine::cStream& stream) {
  cRoute read;
  read.point.x = cSaveStream::readFloat(stream);
  read.point.y = cSaveStream::readFloat(stream);
  const int32_t count = cSaveStream::readCount(stream, 12);
  read.wayPoints.resize(count);
  for (WayPoint& wayPoint : read.wayPoints) {
    wayPoint.position.x = cSaveStream::readFloat(stream);
    wayPoint.position.y = cSaveStream::readFloat(stream);
    wayPoint.angle = cSaveStream::readFloat(stream);
  }
  *this = std::move(read);
}
