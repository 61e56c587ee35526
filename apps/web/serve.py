#!/usr/bin/env python3
"""Serves build/web/ (or the folder given) for trying the game in a browser.

    serve.py [--host] [--port N] [DIR]

Listens on 127.0.0.1 unless --host is given (then on every address of this
machine, for a phone on the same network). Port 0 picks a free one; the
address to open is printed on the first line of standard output. Files are
sent compressed (gzip) to browsers that take it, as a real host would.
"""
import argparse
import functools
import gzip
import http.server
import io
import os
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".svg": "image/svg+xml",
        ".data": "application/octet-stream",
    }
    compressed = {}  # path -> (mtime, bytes)

    def end_headers(self):
        # Always the files as they are now: the service worker keeps the copy.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) or "gzip" not in self.headers.get("Accept-Encoding", ""):
            return super().send_head()
        try:
            mtime = os.path.getmtime(path)
        except OSError:
            return super().send_head()
        hit = self.compressed.get(path)
        if hit is None or hit[0] != mtime:
            with open(path, "rb") as f:
                hit = (mtime, gzip.compress(f.read(), 6))
            self.compressed[path] = hit
        body = hit[1]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return io.BytesIO(body)

    def log_message(self, fmt, *args):
        if os.environ.get("SALON_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", action="store_true", help="listen on every address, for a phone on the network")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("directory", nargs="?", default=os.path.join(os.path.dirname(__file__), "../../build/web"))
    args = parser.parse_args()
    directory = os.path.abspath(args.directory)
    if not os.path.isfile(os.path.join(directory, "index.html")):
        sys.exit(f"serve: no game in {directory} (build it with scripts/build-web)")
    bind = "0.0.0.0" if args.host else "127.0.0.1"
    handler = functools.partial(Handler, directory=directory)
    server = http.server.ThreadingHTTPServer((bind, args.port), handler)
    port = server.server_address[1]
    print(f"http://127.0.0.1:{port}/", flush=True)
    if args.host:
        try:
            addresses = socket.gethostbyname_ex(socket.gethostname())[2]
        except OSError:
            addresses = []
        for address in addresses:
            if not address.startswith("127."):
                print(f"from a phone on the same network: http://{address}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
