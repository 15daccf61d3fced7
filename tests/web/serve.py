#!/usr/bin/python3
"""HTTP and HTTPS server on 127.0.0.1 for the page-information tests.

    serve.py start STATE_DIR   start the server in the background, wait until it listens
    serve.py stop STATE_DIR    end the server that `start` left in STATE_DIR
    serve.py run STATE_DIR     the server itself

The server listens on a control port of its own choosing and writes it to
STATE_DIR/port, with its certificate (for localhost) as STATE_DIR/cert.der.
A test asks the control port for a site of its own:

    GET /site?tls=1&map=/favicon.ico=png/16&map=...    answers the new site's port

Each site is a listener on a free port, plain or TLS, that writes every
request line it gets to STATE_DIR/requests/PORT before it answers, so a test
sees exactly what the program asked of its site however many tests run at
once. `map` serves a fixed path (such as /favicon.ico or the favicon
service's /s2/favicons) with one of the routes below; any other path names
its route in its first segments:

    /html?body=TEXT&cs=CODEC&ct=TYPE&gzip=1    TEXT encoded with CODEC, Content-Type TYPE
    /png/WxH?color=RRGGBB  /png/N              an opaque PNG picture
    /png/WxH?noise=1                           one of random pixels, which do not compress
    /ico/16,48?color=RRGGBB,RRGGBB             an icon file of opaque images of those sides
    /bytes?text=TEXT                           the bytes of TEXT as image/png
    /status/CODE                               that status with a short body
    /redirect/CODE?to=URL                      that status with Location URL (self: its own)
    /slow/N?every=MS                           N bytes, one every MS milliseconds
    /trickle/N?every=MS                        status line and headers (N bytes of
                                               them padding) one byte every MS ms
    /silent                                    never answers
    /big/N                                     N bytes of a page
    /links/N                                   a page of N icon links, each a 404
    /headers                                   the request's headers as text
    /auth                                      401 asking for a Windows logon
    /plain                                     a body without Content-Type

Anything else is a 404. The server ends on SIGTERM, and by itself when no
request has come for ten minutes, so that it never outlives a broken run.
"""

import gzip
import http.server
import os
import signal
import ssl
import struct
import subprocess
import sys
import threading
import time
import urllib.parse
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CERT = os.path.join(HERE, "localhost-cert.pem")
KEY = os.path.join(HERE, "localhost-key.pem")
IDLE_SECONDS = 600

last_request = time.monotonic()


def png(width, height, rgb, noise=False):
    pixel = bytes(rgb) + b"\xff"
    row = (lambda: os.urandom(width * 4)) if noise else (lambda: pixel * width)
    raw = b"".join(b"\x00" + row() for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


def ico(sides, colors):
    """An icon file of 32-bit bitmap images, in the given order."""
    images = []
    for side, rgb in zip(sides, colors):
        header = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = (bytes(reversed(rgb)) + b"\xff") * (side * side)
        mask = b"\x00" * (((side + 31) // 32) * 4 * side)
        images.append(header + pixels + mask)
    offset = 6 + 16 * len(images)
    directory = b""
    for side, image in zip(sides, images):
        directory += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return struct.pack("<HHH", 0, 1, len(images)) + directory + b"".join(images)


class Site(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, state, tls, mapping):
        super().__init__(("127.0.0.1", 0), Handler)
        self.state = state
        self.mapping = mapping
        self.log_lock = threading.Lock()
        if tls:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(CERT, KEY)
            self.socket = context.wrap_socket(self.socket, server_side=True)
        self.log_path = os.path.join(state, "requests", str(self.server_address[1]))
        open(self.log_path, "w").close()
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def record(self, line):
        with self.log_lock, open(self.log_path, "a") as log:
            log.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", kind="text/html", headers=()):
        self.send_response(status)
        if kind:
            self.send_header("Content-Type", kind)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        global last_request
        last_request = time.monotonic()
        site = self.server
        if site.mapping is None:
            return self.control()
        site.record(self.path + ("" if self.headers.get("Authorization") is None
                                 else " Authorization: " + self.headers["Authorization"]))
        path, _, query = self.path.partition("?")
        if path in site.mapping:
            path, _, query = site.mapping[path].partition("?")
        args = {k: v[-1] for k, v in urllib.parse.parse_qs(query, keep_blank_values=True).items()}
        parts = path.strip("/").split("/")
        route = getattr(self, "route_" + parts[0], None) if parts[0] else self.route_root
        if route is None:
            return self.answer(404, b"no such route")
        route(parts[1:], args)

    def control(self):
        path, _, query = self.path.partition("?")
        if path != "/site":
            return self.answer(404)
        args = urllib.parse.parse_qs(query)
        mapping = dict(m.split("=", 1) for m in args.get("map", []))
        site = Site(self.server.state, args.get("tls", ["0"])[0] == "1", mapping)
        self.answer(200, str(site.server_address[1]).encode(), "text/plain")

    def route_root(self, parts, args):
        self.answer(200, b"root", "text/plain")

    def route_html(self, parts, args):
        body = args.get("body", "").encode(args.get("cs", "utf-8"))
        headers = []
        if args.get("gzip") == "1":
            body = gzip.compress(body)
            headers.append(("Content-Encoding", "gzip"))
        self.answer(200, body, args.get("ct", "text/html"), headers)

    def route_png(self, parts, args):
        width, _, height = parts[0].partition("x")
        color = bytes.fromhex(args.get("color", "3366cc"))
        picture = png(int(width), int(height or width), color, args.get("noise") == "1")
        self.answer(200, picture, "image/png")

    def route_ico(self, parts, args):
        sides = [int(side) for side in parts[0].split(",")]
        colors = [bytes.fromhex(c) for c in args.get("color", "").split(",") if c]
        colors += [b"\x33\x66\xcc"] * (len(sides) - len(colors))
        self.answer(200, ico(sides, colors), "image/x-icon")

    def route_bytes(self, parts, args):
        self.answer(200, args.get("text", "").encode(), "image/png")

    def route_status(self, parts, args):
        self.answer(int(parts[0]), b"" if parts[0] in ("204", "304") else b"<title>error</title>")

    def route_redirect(self, parts, args):
        target = self.path if args["to"] == "self" else args["to"]
        self.answer(int(parts[0]), b"moved", headers=[("Location", target)])

    def route_slow(self, parts, args):
        count, every = int(parts[0]), int(args.get("every", "100")) / 1000
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.send_header("Content-Length", str(count))
        self.end_headers()
        try:
            for _ in range(count):
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(every)
        except OSError:
            pass

    def route_trickle(self, parts, args):
        every = int(args.get("every", "100")) / 1000
        head = (b"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nX-Padding: " + b"x" * int(parts[0])
                + b"\r\nContent-Length: 0\r\n\r\n")
        self.close_connection = True
        try:
            for byte in head:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(every)
        except OSError:
            pass

    def route_silent(self, parts, args):
        time.sleep(60)

    def route_big(self, parts, args):
        count = int(parts[0])
        page = b"<title>big</title>"
        self.answer(200, (page + b"x" * count)[:count])

    def route_links(self, parts, args):
        links = "".join('<link rel="icon" href="/status/404/%d.png">' % i
                        for i in range(int(parts[0])))
        self.answer(200, ("<title>links</title>" + links).encode())

    def route_headers(self, parts, args):
        self.answer(200, str(self.headers).encode(), "text/plain")

    def route_auth(self, parts, args):
        self.answer(401, b"logon", headers=[("WWW-Authenticate", "Negotiate"),
                                            ("WWW-Authenticate", "NTLM")])

    def route_plain(self, parts, args):
        self.answer(200, b"<title>plain</title>", kind=None)


def run(state):
    os.makedirs(os.path.join(state, "requests"), exist_ok=True)
    with open(CERT) as cert:
        der = ssl.PEM_cert_to_DER_cert(cert.read())
    with open(os.path.join(state, "cert.der"), "wb") as out:
        out.write(der)
    control = Site(state, False, None)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    with open(os.path.join(state, "port.tmp"), "w") as out:
        out.write("%d\n" % control.server_address[1])
    os.replace(os.path.join(state, "port.tmp"), os.path.join(state, "port"))
    while time.monotonic() - last_request < IDLE_SECONDS:
        time.sleep(5)


def start(state):
    stop(state)
    os.makedirs(state, exist_ok=True)
    port_file = os.path.join(state, "port")
    if os.path.exists(port_file):
        os.remove(port_file)
    with open(os.path.join(state, "server.log"), "w") as log:
        server = subprocess.Popen([sys.executable, os.path.abspath(__file__), "run", state],
                                  stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                  start_new_session=True)
    with open(os.path.join(state, "pid"), "w") as out:
        out.write("%d\n" % server.pid)
    for _ in range(100):
        if os.path.exists(port_file):
            print("web test server %d on port %s" % (server.pid, open(port_file).read().strip()))
            return 0
        if server.poll() is not None:
            break
        time.sleep(0.1)
    print("web test server did not start, see " + os.path.join(state, "server.log"))
    return 1


def stop(state):
    pid_file = os.path.join(state, "pid")
    if not os.path.exists(pid_file):
        return 0
    pid = int(open(pid_file).read())
    os.remove(pid_file)
    # A server that ended by itself may have left its number to another process.
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
            ours = cmdline.read().split(b"\0")[-3:-1] == [b"run", state.encode()]
    except OSError:
        ours = False
    if ours:
        os.kill(pid, signal.SIGTERM)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop", "run"):
        sys.exit(__doc__)
    command, state_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    sys.exit({"start": start, "stop": stop, "run": run}[command](state_dir) or 0)
