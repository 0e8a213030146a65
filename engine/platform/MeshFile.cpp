// The mesh factory: the first magic and the format code pick the class.
#include "engine/platform/MeshFile.h"

#include <vector>

#include <boost/make_shared.hpp>

#include "engine/core/ByteReader.h"
#include "engine/core/FileSystem.h"
#include "engine/platform/MeshNormal.h"
#include "engine/platform/MeshNormalTex.h"
#include "engine/platform/MeshTex.h"
#include "engine/platform/SkinnedMesh.h"

namespace Engine {

// Reads the whole file into memory and leaves the format checks and the choice of class to
// loadMeshBytes.
boost::shared_ptr<cMesh> loadMeshFile(const std::string& path) {
  const cFileSystem* files = getFileSystem();
  if (!files) throw std::string("File \"") + path + "\" not found.";
  // One buffer for every mesh file, grown to the largest file read so far.
  static std::vector<uint8_t> buffer;
  // The returned size, not buffer.size(), bounds the mesh: after a larger file, the buffer's tail
  // can still hold that file's bytes.
  const size_t size = files->readAll(path, buffer);
  return loadMeshBytes(path, buffer.data(), size);
}

boost::shared_ptr<cMesh> loadMeshBytes(const std::string& path, const uint8_t* data, size_t size) {
  // The magic and the format code take four bytes each, so a shorter input ends here, before
  // either is read.
  if (size < 8) throw std::string("Invalid mesh format. File:") + path;
  cByteReader reader(data, size);
  if (!reader.readTag(0x716f7276)) throw std::string("Invalid mesh format. File:") + path;
  // This reader only picks the class. The constructor gets the data from offset 0 again, because
  // cMesh reads the magic and the code itself.
  switch (reader.readU32()) {
    case cMeshNormalTex::kVertexFormat:
      return boost::make_shared<cMeshNormalTex>(path, data, size);
    case cMeshTex::kVertexFormat:
      return boost::make_shared<cMeshTex>(path, data, size);
    case cMeshNormal::kVertexFormat:
      return boost::make_shared<cMeshNormal>(path, data, size);
    case cSkinnedMesh::kVertexFormat:
      return boost::make_shared<cSkinnedMesh>(path, data, size);
    default:
      // Failures here are thrown as std::string, but cMesh's constructor throws const char*, so a
      // caller needs a handler for each.
      throw std::string("Undefined vertex format. Resource:") + path;
  }
}

} // namespace Engine
