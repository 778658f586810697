// orvane: a slideshow of speech-bubble pictures. Arguments are ignored.
#include "actions.h"
#include "error_report.h"
#include "viewer.h"

int main() {
  installErrorReport();
  return runViewer(actionHooks());
}
