/*
 * Finds one loaded object with dl_iterate_phdr and answers questions about its imports from the
 * ELF tables in memory. The constructor keeps the load base, the dynamic section and the program
 * headers. From these, names and slot rebuild the table pointers on each call and search the
 * general relocations, then the PLT ones; within needs the program headers alone. Apart from the
 * path nothing is copied, so the object must stay loaded while a DynamicImports is in use.
 */
#include "support/DynamicImports.h"

#include <elf.h>
#include <link.h>

#include <cstring>

namespace test {
namespace {

struct Search {
  const std::string* part;
  std::string path;
  ElfW(Addr) base = 0;
  const ElfW(Dyn)* dynamic = nullptr;
  const ElfW(Phdr)* phdrs = nullptr;
  int phdrCount = 0;
};

// A nonzero return ends dl_iterate_phdr, so the first object whose name matches is taken, even if
// it has no dynamic section.
int visit(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, search->part->c_str()) == nullptr) return 0;
  search->path = info->dlpi_name;
  search->base = info->dlpi_addr;
  search->phdrs = info->dlpi_phdr;
  search->phdrCount = info->dlpi_phnum;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
      search->dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
  }
  return 1;
}

// The dynamic section's entries that the relocations need. glibc relocates
// its addresses in place where the section is writable, and leaves them as
// offsets where it is not.
struct Tables {
  const char* strings = nullptr;
  const ElfW(Sym)* symbols = nullptr;
  const ElfW(Rela)* rela = nullptr;
  // Sizes are in bytes, as the dynamic section gives them; relocationNaming divides by the entry
  // size, so 48 bytes of 24-byte entries are 2 relocations.
  size_t relaBytes = 0;
  const ElfW(Rela)* plt = nullptr;
  size_t pltBytes = 0;
};

Tables tablesOf(const ElfW(Dyn)* dynamic, ElfW(Addr) base) {
  Tables t;
  // A value below the load base can only be an offset and gets the base added; with base
  // 0x7f0000000000, 0x3c8 becomes 0x7f00000003c8. A value at or above it is taken as an address
  // already.
  auto at = [base](ElfW(Addr) value) { return value < base ? value + base : value; };
  bool pltIsRela = true;
  for (const ElfW(Dyn)* d = dynamic; d != nullptr && d->d_tag != DT_NULL; ++d) {
    switch (d->d_tag) {
      case DT_STRTAB: t.strings = reinterpret_cast<const char*>(at(d->d_un.d_ptr)); break;
      case DT_SYMTAB: t.symbols = reinterpret_cast<const ElfW(Sym)*>(at(d->d_un.d_ptr)); break;
      case DT_RELA: t.rela = reinterpret_cast<const ElfW(Rela)*>(at(d->d_un.d_ptr)); break;
      case DT_RELASZ: t.relaBytes = d->d_un.d_val; break;
      case DT_JMPREL: t.plt = reinterpret_cast<const ElfW(Rela)*>(at(d->d_un.d_ptr)); break;
      case DT_PLTRELSZ: t.pltBytes = d->d_un.d_val; break;
      case DT_PLTREL: pltIsRela = d->d_un.d_val == DT_RELA; break;
      default: break;
    }
  }
  // This reader knows the RELA form only (x86-64 and AArch64 use it alone).
  if (!pltIsRela) t.plt = nullptr;
  return t;
}

// The relocation naming symbol among count entries; null for none.
const ElfW(Rela)* relocationNaming(const Tables& t, const ElfW(Rela)* table, size_t bytes, const std::string& symbol) {
  if (table == nullptr || t.symbols == nullptr || t.strings == nullptr) return nullptr;
  for (size_t i = 0; i < bytes / sizeof(ElfW(Rela)); ++i) {
    // Index 0 means the relocation names no symbol, as with relative ones, so there is no name to
    // compare.
    const size_t index = ELF64_R_SYM(table[i].r_info);
    if (index != 0 && symbol == t.strings + t.symbols[index].st_name) return &table[i];
  }
  return nullptr;
}

} // namespace

DynamicImports::DynamicImports(const std::string& part) {
  Search search;
  search.part = &part;
  dl_iterate_phdr(visit, &search);
  // Leaves base_ at 0, which found() reports as not found.
  if (search.dynamic == nullptr) return;
  path_ = search.path;
  base_ = search.base;
  dynamic_ = search.dynamic;
  phdrs_ = search.phdrs;
  phdrCount_ = search.phdrCount;
}

bool DynamicImports::names(const std::string& symbol) const {
  if (!found()) return false;
  const Tables t = tablesOf(static_cast<const ElfW(Dyn)*>(dynamic_), ElfW(Addr)(base_));
  return relocationNaming(t, t.rela, t.relaBytes, symbol) != nullptr ||
         relocationNaming(t, t.plt, t.pltBytes, symbol) != nullptr;
}

unsigned long long DynamicImports::slot(const std::string& symbol) const {
  if (!found()) return 0;
  const Tables t = tablesOf(static_cast<const ElfW(Dyn)*>(dynamic_), ElfW(Addr)(base_));
  const ElfW(Rela)* r = relocationNaming(t, t.rela, t.relaBytes, symbol);
  if (r == nullptr) r = relocationNaming(t, t.plt, t.pltBytes, symbol);
  if (r == nullptr) return 0;
  // r_offset counts from the load base. The slot is read anew on each call, so a binding made
  // since the last call shows.
  return *reinterpret_cast<const ElfW(Addr)*>(base_ + r->r_offset);
}

// The end is exclusive: a segment at 0x1000 of size 0x200 holds 0x11ff but not 0x1200. p_memsz
// also covers the zero-filled data that the file does not store.
bool DynamicImports::within(unsigned long long address) const {
  const auto* phdrs = static_cast<const ElfW(Phdr)*>(phdrs_);
  for (int i = 0; i < phdrCount_; ++i) {
    if (phdrs[i].p_type != PT_LOAD) continue;
    const unsigned long long start = base_ + phdrs[i].p_vaddr;
    if (address >= start && address < start + phdrs[i].p_memsz) return true;
  }
  return false;
}

} // namespace test
