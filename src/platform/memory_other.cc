#include "platform/memory.h"

namespace orvane {

bool hugePageMappings() { return false; }
char* mapHugePages(std::size_t) { return nullptr; }
void unmapPages(char*, std::size_t) {}

}  // namespace orvane
