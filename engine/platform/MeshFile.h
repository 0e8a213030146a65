#pragma once
// loadMeshFile: the mesh factory. Reads a ".mesh" file and builds the mesh class
// that its vertex format code names (Mesh.h has the layout).

#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "engine/platform/Mesh.h"

namespace Engine {

// Reads path (lower-cased, of the virtual file system) into a buffer shared by
// every mesh load and builds the mesh. Throws the file system's exception for a
// missing file (the std::string "File \"<path>\" not found." when there is no file
// system), and whatever loadMeshBytes throws.
boost::shared_ptr<cMesh> loadMeshFile(const std::string& path);

// Builds the mesh from a file's bytes in memory (not kept). Throws the std::string
// "Invalid mesh format. File:" + path for fewer than 8 bytes or a wrong first
// magic, "Undefined vertex format. Resource:" + path for a format code that names
// no mesh class, and the mesh constructors' texts and failures otherwise.
boost::shared_ptr<cMesh> loadMeshBytes(const std::string& path, const uint8_t* data, size_t size);

} // namespace Engine
