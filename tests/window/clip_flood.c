/* Floods the owner of CLIPBOARD with conversion requests, the way many
 * programs asking at once would: N requests for UTF8_STRING from one window,
 * all sent before any answer is read. Prints "sent" once they are on their
 * way, then, once every request has its answer or SECONDS have passed, the
 * number answered with the text and the number refused, and the text of the
 * last answer. Exit code 0 when all N were answered with the text.
 * Usage: clip_flood N SECONDS   (the display from DISPLAY) */
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: clip_flood N SECONDS\n");
    return 2;
  }
  const long n = strtol(argv[1], NULL, 10);
  const double deadline = now() + strtod(argv[2], NULL);
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "clip_flood: cannot open display\n");
    return 2;
  }
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom property = XInternAtom(d, "CLIP_FLOOD", False);
  for (long i = 0; i < n; ++i) XConvertSelection(d, clipboard, utf8, property, w, CurrentTime);
  XFlush(d);
  printf("sent\n");
  fflush(stdout);

  long answered = 0, refused = 0;
  while (answered + refused < n && now() < deadline) {
    XEvent ev;
    if (XCheckTypedWindowEvent(d, w, SelectionNotify, &ev)) {
      if (ev.xselection.property == None)
        ++refused;
      else
        ++answered;
      continue;
    }
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 50);
  }

  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* text = NULL;
  XGetWindowProperty(d, w, property, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                     &after, &text);
  printf("%ld %ld\n%.*s\n", answered, refused, (int)count, text ? (const char*)text : "");
  if (text) XFree(text);
  XCloseDisplay(d);
  return answered == n ? 0 : 1;
}
