#include "platform/startup.h"

namespace orvane {

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : argc), argv + argc);
}

void attachConsole() {}

std::string defaultSaveDir() { return std::string(); }

std::string manualPath() { return std::string(); }

void showStartFailure(std::string_view) {}

}  // namespace orvane
