// Large blocks of address space straight from the system, aligned to a huge
// page (2 MiB) and hinted for them (transparent huge pages in "madvise" mode),
// whose pages are made only as they are first written. Linux has them
// (memory_linux.cc); elsewhere hugePageMappings() is false and the rest is
// never called (memory_other.cc).
#ifndef ORVANE_PLATFORM_MEMORY_H_
#define ORVANE_PLATFORM_MEMORY_H_

#include <cstddef>

namespace orvane {

constexpr std::size_t kHugePage = 2 << 20;
constexpr std::size_t kPage = 4096;

bool hugePageMappings();
// `len` (a multiple of kHugePage) bytes starting on a kHugePage boundary, or
// null. Freed with unmapPages, whole or a page-aligned tail at a time.
char* mapHugePages(std::size_t len);
void unmapPages(char* p, std::size_t len);

}  // namespace orvane

#endif  // ORVANE_PLATFORM_MEMORY_H_
