#pragma once
// Engine::captureScreen: copies a rectangle of the drawing space, as the graphics
// device's back buffer holds it, into a JPEG user file in the per-user data
// folder. The graphics object's captureScreen operation hands its device and
// mapping to it. A capture never throws and never leaves half a file.

#include <string>

namespace host {
namespace gfx {
class Device;
}
} // namespace host

namespace Engine {

// How the drawing space (width x height points) lies on the back buffer: one
// point a pixel in a window; scaled and offset onto the desktop in full screen.
struct cCaptureMapping {
  int width = 800;
  int height = 600;
  bool fullscreen = false;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float offsetX = 0.0f;  // pixels
  float offsetY = 0.0f;
};

// Writes the rectangle (left, top, right, bottom in drawing-space points; all
// four 0 for the whole drawing space) as the user file fileName (quality 80).
// In full screen the rectangle is mapped by scale and offset first; every
// coordinate is truncated to whole pixels, sizes after subtracting. The file
// replaces the previous one only when the whole image was written.
// An empty file name or an empty rectangle does nothing. Any other failure (the
// rectangle leaves the back buffer, no file system, a data folder that takes no
// file, a full disk) writes one line to the "error" log and changes no file.
void captureScreen(host::gfx::Device& device, const cCaptureMapping& mapping, const std::wstring& fileName,
                   float left, float top, float right, float bottom);

} // namespace Engine
