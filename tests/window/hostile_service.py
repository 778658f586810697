#!/usr/bin/env python3
"""A picture service that misbehaves, for the hostile window tests.

Usage: hostile_service.py PORT SCENARIO SAMPLES_DIR OUTAGE_FILE

Listens on 127.0.0.1:PORT (0: a port the system picks) and prints the port as
one line once it accepts connections. List page 1 holds the scenario's
pictures, the last of them always the first sample picture (480 x 320, teal),
served from SAMPLES_DIR; later list pages hold none. Scenarios:

  bomb    a GIF of 35 bytes declaring a screen and an image of 65535 x 65535
  title   the good picture under a title of 5 MB
  header  a picture whose response has a header line without end
  drip    a picture whose response comes one byte a second, for 4 s, then the
          connection closes
  reset   while OUTAGE_FILE exists, every connection is reset (RST) without
          a response
  console terminal controls where the program prints server bytes: the good
          picture's title and a picture whose head holds them
  empty   the first three requests for list page 1 are accepted and closed
          without a byte (an empty reply); page 1 holds the first two samples
  outage  page 1 holds the first four samples; once the second has been
          served, every picture request is reset (RST) for 8 s
  status  page 1 holds the first four samples and is first answered by a
          redirect to itself on this host; the first sample comes with field
          lines of an empty name and a name with a blank, the second is
          first answered by a proxy's 502 page, the third by a 503 with
          Retry-After: 2; list page 2 is moved to an https address
  stall   the good picture first, then a picture whose request is read and
          never answered (the connection stays open): for the benchmark of q
          with the fetcher waiting on a server that went silent

Every request line is written to standard error.
"""
import os
import socket
import struct
import sys
import threading
import time

GOOD = "/images/cache/mochi/20240105/k3f9a2.gif"
# The first samples, in list order (samples/titles.tsv).
SAMPLES = [GOOD, "/images/cache/tanuki/20240107/p0x7.gif", "/images/cache/mochi/20240109/b81.gif",
           "/images/cache/sora/20240111/t4z.gif"]
HOSTILE = "/images/cache/hostile/x.gif"
# ESC sequences (title, clear screen), BEL, CSI raw and as UTF-8, NEL, a
# right-to-left override, DEL, and a sequence cut at the end.
CONTROLS = (b"\x1b]0;owned\x07 \x1b[2J \x9b31m \xc2\x9b31m \xc2\x85 \xe2\x80\xaegif.exe \x7f "
            b"\xe3\x81\x82 \xf0")


def bomb_gif():
    side = struct.pack("<H", 65535)
    return (b"GIF89a" + side + side + bytes([0x80, 0, 0, 0, 0, 0, 255, 255, 255]) + b"," +
            bytes(4) + side + side + bytes([0, 2, 2, 0x44, 1, 0]) + b";")


def list_page(links):
    tags = "".join('<li><img alt="%s - Hatena Serif" src="http://127.0.0.1%s" width="200"></li>\n'
                   % (title, path) for title, path in links)
    return ("<html><body><ul>\n%s</ul></body></html>\n" % tags).encode()


def response(body, content_type="text/html"):
    return (b"HTTP/1.1 200 OK\r\nContent-Type: " + content_type.encode() +
            b"\r\nContent-Length: " + str(len(body)).encode() + b"\r\nConnection: close\r\n\r\n" +
            body)


class Service:
    def __init__(self, scenario, samples, outage):
        self.scenario = scenario
        self.samples = samples
        self.outage = outage
        self.lock = threading.Lock()
        self.empty_replies = 3 if scenario == "empty" else 0
        self.pictures_served = 0
        self.resets_until = 0.0  # outage: picture requests are reset until then
        self.port = 0  # the listening port, once bound
        self.answered = set()  # status: the targets answered once already
        title = {"title": "長いタイトル long title " * 170000}  # 30 bytes each: 5.1 MB
        hostile = {"bomb": "bomb", "header": "endless header", "drip": "drip"}
        links = []
        if scenario in hostile:
            links.append((hostile[scenario], HOSTILE))
        links.append((title.get(scenario, "good picture"), GOOD))
        if scenario == "stall":
            links.append(("stall", HOSTILE))
        self.page1 = list_page(links)
        if scenario in ("empty", "outage", "status"):
            count = 2 if scenario == "empty" else 4
            self.page1 = list_page([("sample %d" % i, path)
                                    for i, path in enumerate(SAMPLES[:count], 1)])
        if scenario == "console":
            self.page1 = (b'<img alt="' + CONTROLS + b' - Hatena Serif" src="http://127.0.0.1' +
                          HOSTILE.encode() + b'">\n<img alt="' + CONTROLS +
                          b' - Hatena Serif" src="http://127.0.0.1' + GOOD.encode() + b'">\n')

    def serve(self, conn):
        try:
            request = b""
            while b"\r\n\r\n" not in request:
                got = conn.recv(65536)
                if not got:
                    return
                request += got
            target = request.split(b" ")[1].decode("latin-1")
            sys.stderr.write("%s\n" % target)
            with self.lock:
                empty = target == "/seriflist/?page=1" and self.empty_replies > 0
                if empty:
                    self.empty_replies -= 1
                reset = (self.scenario == "reset" and os.path.exists(self.outage) or
                         target.startswith("/images/") and time.time() < self.resets_until)
                first = target not in self.answered
                self.answered.add(target)
            if empty:
                return  # closed without a byte
            if self.scenario == "status" and self.status_reply(conn, target, first):
                return
            if reset:
                conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                return
            if target == "/seriflist/?page=1":
                conn.sendall(response(self.page1))
            elif target.startswith("/seriflist/"):
                conn.sendall(response(list_page([])))
            elif target in SAMPLES:
                with open(self.samples + target, "rb") as f:
                    conn.sendall(response(f.read(), "image/gif"))
                with self.lock:
                    self.pictures_served += 1
                    if self.scenario == "outage" and self.pictures_served == 2:
                        self.resets_until = time.time() + 8
            elif target == HOSTILE and self.scenario == "bomb":
                conn.sendall(response(bomb_gif(), "image/gif"))
            elif target == HOSTILE and self.scenario == "header":
                conn.sendall(b"HTTP/1.1 200 OK\r\nX-Endless: ")
                chunk = b"a" * 65536
                while True:  # until the client goes away
                    conn.sendall(chunk)
            elif target == HOSTILE and self.scenario == "console":
                conn.sendall(b"HTTP/1.1 200 " + CONTROLS + b"\r\nContent-Length: " + CONTROLS +
                             b"\r\n\r\n")
            elif target == HOSTILE and self.scenario == "drip":
                head = b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"
                for i in range(4):
                    conn.sendall(head[i:i + 1])
                    time.sleep(1)
            elif target == HOSTILE and self.scenario == "stall":
                while conn.recv(65536):  # silent until the client goes away
                    pass
            else:
                conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
        except OSError:
            pass  # the client went away
        finally:
            conn.close()


    def status_reply(self, conn, target, first):
        """The status scenario's answers; False for the ordinary one."""
        if target == "/seriflist/?page=1" and first:
            conn.sendall(b"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:%d/seriflist/?page=1"
                         b"&moved=1\r\nContent-Length: 0\r\n\r\n" % self.port)
        elif target == "/seriflist/?page=1&moved=1":
            conn.sendall(response(self.page1))
        elif target == "/seriflist/?page=2":
            conn.sendall(b"HTTP/1.1 301 Moved Permanently\r\nLocation: "
                         b"https://127.0.0.1/seriflist/?page=2\r\nContent-Length: 0\r\n\r\n")
        elif target == SAMPLES[0]:
            with open(self.samples + target, "rb") as f:
                body = f.read()
            conn.sendall(b"HTTP/1.1 200 OK\r\n: x\r\nX Y: z\r\nContent-Length: " +
                         str(len(body)).encode() + b"\r\n\r\n" + body)
        elif target == SAMPLES[1] and first:
            page = b"<html><body><h1>502 Bad Gateway</h1></body></html>"
            conn.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/html\r\n"
                         b"Content-Length: " + str(len(page)).encode() + b"\r\n\r\n" + page)
        elif target == SAMPLES[2] and first:
            conn.sendall(b"HTTP/1.1 503 Service Unavailable\r\nRetry-After: 2\r\n"
                         b"Content-Length: 0\r\n\r\n")
        else:
            return False
        return True


def main():
    port, scenario, samples, outage = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    service = Service(scenario, samples, outage)
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    service.port = listener.getsockname()[1]
    print(listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=service.serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
