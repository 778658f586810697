// orvane: a slideshow of speech-bubble pictures. Arguments are ignored.
#include "error_report.h"
#include "viewer.h"

int main() {
  installErrorReport();
  return runViewer();
}
