#!/usr/bin/env python3
"""Serves the built page's folder on this machine: scripts/serve-web.sh builds it, then runs this.

    python3 scripts/serve_site.py [--port N] [--host ADDRESS] FOLDER

Files only, by name, from inside FOLDER: no listing, no dot files, nothing reached through "..",
a symbolic link or an encoded slash. The folder's own address opens index.html. A file with a
precompressed copy beside it (NAME.gz, made by the page's build) goes out as that copy, with
"Content-Encoding: gzip", when the browser accepts gzip, so the slow networks get the small
copies without the server compressing anything. "no-cache" makes the browser ask again on
every load, so a rebuild shows on the next reload. Port 0 takes a free port; the line printed
at start names the address.
"""
import argparse
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".jpg": "image/jpeg",
    ".png": "image/png",
    ".wav": "audio/wav",
    ".gz": "application/gzip",
}
# The precompressed copies the build makes, by content coding. (Brotli would save another 7 KB
# of the first frame's 80; not worth a build dependency for now.)
ENCODINGS = (("gzip", ".gz"),)


def accepted_encodings(header):
    """The content codings an Accept-Encoding header allows (a q of 0 refuses one)."""
    accepted = set()
    for item in (header or "").split(","):
        name, _, parameters = item.strip().partition(";")
        quality = 1.0
        for parameter in parameters.split(";"):
            key, _, value = parameter.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if name and quality > 0:
            accepted.add(name.strip().lower())
    return accepted


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    server_version = "kestrune-serve"
    sys_version = ""

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def refuse(self, status, with_body):
        body = f"{status} {http.server.BaseHTTPRequestHandler.responses[status][0]}\n".encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def resolve(self):
        """The file the request names inside the root, or None."""
        raw = urllib.parse.urlsplit(self.path).path
        if "\\" in raw or "%2f" in raw.lower() or "%5c" in raw.lower():
            return None
        name = urllib.parse.unquote(raw, errors="strict")
        if "\0" in name or not name.startswith("/"):
            return None
        parts = [part for part in name.split("/") if part]
        if any(part.startswith(".") for part in parts):  # "..", "." and dot files alike
            return None
        if not parts:
            parts = ["index.html"]
        path = os.path.join(self.root, *parts)
        real = os.path.realpath(path)
        if os.path.commonpath([real, self.root]) != self.root or not os.path.isfile(real):
            return None
        return real

    def answer(self, with_body):
        try:
            path = self.resolve()
        except UnicodeDecodeError:
            path = None
        if path is None:
            self.refuse(404, with_body)
            return
        send, encoding = path, None
        accepted = accepted_encodings(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            candidate = path + suffix
            if name in accepted and os.path.isfile(candidate) and os.path.realpath(
                    candidate).startswith(self.root + os.sep):
                send, encoding = candidate, name
                break
        try:
            with open(send, "rb") as file:
                body = file.read()
        except OSError:
            self.refuse(404, with_body)
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1].lower(),
                                                   "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (self.address_string(), format % args))


def main():
    parser = argparse.ArgumentParser(description="Serves the built page's folder.")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    parser.add_argument("folder")
    options = parser.parse_args()
    if not 0 <= options.port <= 65535:
        sys.exit(f"serve_site.py: the port must be a number from 0 to 65535, not {options.port}")
    root = os.path.realpath(options.folder)
    if not os.path.isdir(root):
        sys.exit(f"serve_site.py: {options.folder} is no folder (build the page first)")
    Handler.root = root
    if options.quiet:
        Handler.log_message = lambda *args: None
    try:
        server = http.server.ThreadingHTTPServer((options.host, options.port), Handler)
    except OSError as error:
        sys.exit(f"serve_site.py: cannot listen on {options.host}:{options.port}: "
                 f"{error.strerror}")
    port = server.server_address[1]
    print(f"Serving {options.folder} at http://{options.host}:{port}/ (Ctrl+C stops it)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
