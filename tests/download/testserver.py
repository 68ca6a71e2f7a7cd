#!/usr/bin/env python3
"""A loopback HTTP server for the download client's tests.

Serves the files and index pages of ROOT like python's http.server, and
scripted answers under /_/:
  /_/status/CODE      answers CODE with a short body
  /_/slow/MS          answers 200 after MS milliseconds
  /_/drop             closes the connection without an answer
  /_/dropmid          sends the headers and half the body, then closes
  /_/hits/PATH        how often PATH was asked (text)
  /_/posts            the bodies posted so far, one a line
  /_/connections      how many connections were accepted so far
  /_/redirect?to=URL  answers 302 with Location URL
  /_/trickle/N        200 with Content-Length N, one byte every 200 ms
  /_/huge/N[?length]  200 with N zero bytes, without Content-Length unless
                      ?length; stops when the client goes
  /_/sent/huge        how many body bytes the last /_/huge answer got out
A file name longer than the file system allows (a listing may name one) is
served from "long-" + its MD5 in hex, in the same folder.
With --slow TEXT:MS every path holding TEXT is answered MS milliseconds late.
With --proxy-auth USER:PWD every request needs that basic proxy
authorization (else 407).  With --tls CERT KEY it speaks HTTPS.

Prints the port on the first line of stdout, listens on 127.0.0.1 only, and
stops when stdin closes or after --lifetime seconds.
"""
import argparse
import base64
import hashlib
import collections
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse

hits = collections.Counter()
hits_lock = threading.Lock()
posts = []
connections = [0]
huge_sent = [0]


def make_handler(root, proxy_auth, slow=None):
    class Handler(http.server.SimpleHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        # Headers and body go out in separate writes: without this a kept-alive
        # client waits for the delayed acknowledgement (about 40 ms) on every
        # answer.
        disable_nagle_algorithm = True

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=root, **kwargs)

        def log_message(self, *args):
            pass

        def setup(self):
            with hits_lock:
                connections[0] += 1
            super().setup()

        def answer(self, code, body=b"", headers=()):
            self.send_response(code)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            parts = urllib.parse.urlsplit(self.path)
            path = parts.path
            # A proxy is asked with the whole address; the files are ours.
            self.path = path + ("?" + parts.query if parts.query else "")
            if proxy_auth is not None:
                expected = "Basic " + base64.b64encode(proxy_auth.encode()).decode()
                if self.headers.get("Proxy-Authorization") != expected:
                    self.answer(407, b"proxy authentication required",
                                [("Proxy-Authenticate", 'Basic realm="test"')])
                    return
            with hits_lock:
                hits[path] += 1
            if slow and slow[0] in path:
                time.sleep(slow[1] / 1000.0)
            if path == "/_/connections":
                with hits_lock:
                    count = connections[0]
                self.answer(200, str(count).encode())
            elif path == "/_/posts":
                with hits_lock:
                    body = b"".join(p + b"\n" for p in posts)
                self.answer(200, body)
            elif path.startswith("/_/hits/"):
                with hits_lock:
                    count = hits["/" + path[len("/_/hits/"):]]
                self.answer(200, str(count).encode())
            elif path == "/_/redirect":
                target = urllib.parse.parse_qs(parts.query).get("to", [""])[0]
                self.answer(302, b"moved", [("Location", target)])
            elif path.startswith("/_/trickle/"):
                n = int(path.rsplit("/", 1)[1])
                self.send_response(200)
                self.send_header("Content-Length", str(n))
                self.end_headers()
                try:
                    for _ in range(n):
                        self.wfile.write(b"t")
                        self.wfile.flush()
                        time.sleep(0.2)
                except OSError:
                    pass
                self.close_connection = True
            elif path.startswith("/_/huge/"):
                n = int(path.rsplit("/", 1)[1])
                self.send_response(200)
                if parts.query == "length":
                    self.send_header("Content-Length", str(n))
                else:
                    self.send_header("Connection", "close")
                self.end_headers()
                chunk = b"\0" * 65536
                sent = 0
                try:
                    while sent < n:
                        part = chunk[:min(len(chunk), n - sent)]
                        self.wfile.write(part)
                        sent += len(part)
                except OSError:
                    pass
                with hits_lock:
                    huge_sent[0] = sent
                self.close_connection = True
            elif path == "/_/sent/huge":
                with hits_lock:
                    count = huge_sent[0]
                self.answer(200, str(count).encode())
            elif path.startswith("/_/status/"):
                self.answer(int(path.rsplit("/", 1)[1]), b"scripted answer")
            elif path.startswith("/_/slow/"):
                time.sleep(min(int(path.rsplit("/", 1)[1]), 30000) / 1000.0)
                self.answer(200, b"late answer")
            elif path == "/_/drop":
                self.close_connection = True
                self.connection.shutdown(2)
            elif path == "/_/dropmid":
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b"x" * 500)
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(2)
            else:
                folder, _, name = path.rpartition("/")
                if len(urllib.parse.unquote(name).encode()) > 255:
                    long_name = "long-" + hashlib.md5(urllib.parse.unquote(name).encode()).hexdigest()
                    self.path = folder + "/" + long_name
                super().do_GET()

        def do_POST(self):
            path = urllib.parse.urlsplit(self.path).path
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            with hits_lock:
                hits[path] += 1
                posts.append(body)
            self.answer(200, b"thanks")

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--proxy-auth")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--lifetime", type=float, default=120)
    parser.add_argument("--slow")
    args = parser.parse_args()
    slow = None
    if args.slow:
        text, ms = args.slow.rsplit(":", 1)
        slow = (text, int(ms))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             make_handler(os.path.abspath(args.root), args.proxy_auth, slow))
    server.daemon_threads = True
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()

    def wait_for_stdin():
        sys.stdin.read()

    reader = threading.Thread(target=wait_for_stdin, daemon=True)
    reader.start()
    reader.join(args.lifetime)
    server.shutdown()


if __name__ == "__main__":
    main()
