#include <sys/mman.h>

#include <cstdint>

#include "platform/memory.h"

namespace orvane {

bool hugePageMappings() { return true; }

char* mapHugePages(std::size_t len) {
  // One huge page more than asked for, and what lies outside the aligned
  // block given back.
  const std::size_t span = len + kHugePage;
  void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                 -1, 0);
  if (p == MAP_FAILED) return nullptr;
  char* const begin = static_cast<char*>(p);
  const std::uintptr_t b = reinterpret_cast<std::uintptr_t>(begin);
  char* const at = begin + ((b + kHugePage - 1) / kHugePage * kHugePage - b);
  if (at > begin) munmap(begin, static_cast<std::size_t>(at - begin));
  if (begin + span > at + len) munmap(at + len, static_cast<std::size_t>(begin + span - at - len));
#if defined(MADV_HUGEPAGE)
  madvise(at, len, MADV_HUGEPAGE);  // a hint: failure is fine
#endif
  return at;
}

void unmapPages(char* p, std::size_t len) { munmap(p, len); }

}  // namespace orvane
