#include "platform/startup.h"

namespace orvane {

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : argc), argv + argc);
}

void attachConsole() {}

void showStartFailure(std::string_view) {}

}  // namespace orvane
