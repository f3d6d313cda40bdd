#!/usr/bin/env python3
# run_www_test.py <./play> <folder holding the test bundle's home/>
# Serves a 300 KB "QuarnWeb" container and a 404 on 127.0.0.1 (a port the system picks), runs the
# www test bundle headless with the server's address in QUARN_TEST_URL, and checks that the
# behaviour logged both downloads in order, that the server was asked for both, and that the
# player quit by itself before its frame limit.
import http.server
import lzma
import os
import struct
import sys
import threading

from quarn_checks.player import headless_env, run_player


def word(value):
    return struct.pack(">I", value)


def container():
    files = [("mainData", bytes((i * 7 + 3) % 251 for i in range(150000))),
             ("level0", os.urandom(150000))]
    directory = 4 + sum(len(n) + 1 + 8 for n, _ in files)
    payload = word(len(files))
    offset = directory
    ends = []
    for name, data in files:
        payload += name.encode() + b"\0" + word(offset) + word(len(data))
        offset += len(data)
        ends.append(offset)
    payload += b"".join(d for _, d in files)
    raw = lzma.compress(payload, format=lzma.FORMAT_RAW,
                        filters=[{"id": lzma.FILTER_LZMA1, "dict_size": 8 << 20, "lc": 3, "lp": 0, "pb": 2}])
    body = bytes([0x5D]) + struct.pack("<I", 8 << 20) + struct.pack("<Q", len(payload)) + raw

    def header(size, complete):
        h = b"QuarnWeb\0" + word(3) + b"3.x.x\0" + b"4.3.3f1\0" + word(0) + word(size) + word(1) + word(len(ends))
        for end in ends:
            h += word(0) + word(end)
        return h + word(complete) + word(0)

    size = len(header(0, 0))
    return header(size, size + len(body)) + body


BODY = container()
requests = []


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        requests.append(self.path)
        if self.path == "/web/container.unity3d":
            self.send_response(200)
            self.send_header("Content-Length", str(len(BODY)))
            self.end_headers()
            self.wfile.write(BODY)
        else:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()

    def log_message(self, *args):
        pass


def main():
    play, build_dir = sys.argv[1], sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    env = headless_env(build_dir)
    env["QUARN_TEST_URL"] = "http://127.0.0.1:%d" % server.server_address[1]
    frames = 100000
    result = run_player([play, "--no-build", "--frames", str(frames)], env=env, capture_output=True,
                        text=True, timeout=200)
    server.shutdown()
    out = result.stdout
    print(out)
    if result.returncode != 0:
        sys.exit("./play failed: %s:\n%s" % (result.status, result.stderr))
    logged = [line.strip() for line in out.splitlines() if line.startswith("WWWLog ")]
    if logged != ["WWWLog container done", "WWWLog missing done"]:
        sys.exit("logged %r" % logged)
    if requests != ["/web/container.unity3d", "/missing"]:
        sys.exit("the server saw %r" % requests)
    if "%d display-link frames" % frames in out:
        sys.exit("the player ran to its frame limit instead of quitting")


main()
