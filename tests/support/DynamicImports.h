#pragma once
// What a shared object loaded into this process takes from other objects by
// name: the symbols its relocations name, and what the dynamic linker bound
// them to. A library that loads another itself (dlopen, dlsym on its handle)
// names none of that one's functions here.

#include <string>

namespace test {

class DynamicImports {
public:
  // The first loaded object whose file name contains part (e.g. "libSDL2-").
  explicit DynamicImports(const std::string& part);

  bool found() const { return base_ != 0; }
  const std::string& path() const { return path_; }
  // Whether a relocation of the object names symbol.
  bool names(const std::string& symbol) const;
  // The address the object's slot for symbol holds now; 0 for none. A slot
  // that lazy binding has not yet bound points into the object itself.
  unsigned long long slot(const std::string& symbol) const;
  // Whether address lies within the object's own mapped segments.
  bool within(unsigned long long address) const;

private:
  std::string path_;
  unsigned long long base_ = 0;
  const void* dynamic_ = nullptr;  // its dynamic section, an ElfW(Dyn) array
  const void* phdrs_ = nullptr;    // its program headers
  int phdrCount_ = 0;
};

} // namespace test
