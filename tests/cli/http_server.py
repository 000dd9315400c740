#!/usr/bin/env python3
"""A test HTTP server on 127.0.0.1 only, for linkdex-cli check.

Prints its port on the first line of stdout, then serves until its stdin
closes (so it never outlives the test that started it). Paths:
  /ok        200            /moved   301 to /ok     /missing 404
  /error     500            /nohead  405 to HEAD, 200 to GET   /forbidden 403
  /hang      never answers   /loop    302 to itself  /slow    200 after --delay seconds
"""
import argparse
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    delay = 0.1

    def log_message(self, *args):
        pass

    def answer(self, status, location=None, body=b"ok\n"):
        self.send_response(status)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def route(self):
        path = self.path.split("?")[0]
        if path.startswith("/slow"):
            time.sleep(Handler.delay)
            return self.answer(200)
        if path == "/ok":
            return self.answer(200)
        if path == "/moved":
            return self.answer(301, "/ok")
        if path == "/missing":
            return self.answer(404)
        if path == "/error":
            return self.answer(500)
        if path == "/forbidden":
            return self.answer(403)
        if path == "/to":
            # A redirect to the address the query names, of any scheme.
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
            return self.answer(302, query.get("u", ["/ok"])[0])
        if path == "/loop":
            return self.answer(302, "/loop")
        if path == "/nohead":
            return self.answer(405 if self.command == "HEAD" else 200)
        if path == "/hang":
            # Held until the server is stopped; the client's timeout ends it.
            stop.wait(60)
            return
        return self.answer(404)

    do_GET = route
    do_HEAD = route


stop = threading.Event()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--delay", type=float, default=0.1)
    args = parser.parse_args()
    Handler.delay = args.delay
    ThreadingHTTPServer.daemon_threads = True
    ThreadingHTTPServer.request_queue_size = 256
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # until the test closes our stdin or ends
    stop.set()
    server.shutdown()


if __name__ == "__main__":
    main()
