#!/usr/bin/python3
"""The form encoding of a post's body, from its rule, against vkprobe-call on the wire.

Rule: each line that holds "=" keeps its name; its value goes byte by byte, 0x21..0x80 as
they are except * # % < > [ ] & +, every other byte as %XX in upper-case hexadecimal; a line
without "=" as it is. The lines, in signing order with the sig line last, are joined by "&",
and spaces and control bytes are cut from both ends of the whole.

A local peer records the body each call posts; it must be the reference's encoding of the
lines --dry-run printed for the same call.

Usage: form_reference.py VKPROBE_CALL [CASES]
"""

import re
import socketserver
import sys
import threading
import time

from reflib import (APP_ID, SECRET, disagree, encode_form, home_directory, md5_hex, parallel,
                    quick_sort, random_lines, random_user_id, read_request, run, seeded,
                    user_environment)


class Peer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), PeerHandler)
        self.bodies = {}


class PeerHandler(socketserver.StreamRequestHandler):
    def handle(self):
        request = read_request(self.rfile)
        if request is None:
            return
        head, body = request
        number = int(re.match(rb"POST /c(\d+)/", head).group(1))
        self.server.bodies[number] = body
        self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")


def main():
    call = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = seeded("form_reference")
    home = home_directory()
    peer = Peer()
    threading.Thread(target=peer.serve_forever, daemon=True).start()
    port = peer.server_address[1]
    cases = [{"number": n, "sid": rng.choice([b"", b"abc", b"a b", b"x%y"]),
              "uid": random_user_id(rng), "lines": random_lines(rng)} for n in range(count)]

    def post(case):
        env = user_environment(home, VKPROBE_API_ENDPOINT="http://127.0.0.1:%d/c%d/api.php" %
                               (port, case["number"]),
                               VKPROBE_SITE_ROOT="http://127.0.0.1:%d" % port)
        return run([call, "--sid", case["sid"], "--uid", case["uid"], "--"] + case["lines"], env)

    parallel(post, cases)
    failures = 0
    for case in cases:
        ordered = quick_sort([b"sid=" + case["sid"], b"api_id=" + APP_ID] + case["lines"])
        sig = md5_hex(case["uid"] + b"".join(ordered) + SECRET).encode()
        expected = encode_form(ordered + [b"sig=" + sig])
        got = peer.bodies.get(case["number"])
        if got != expected:
            failures += disagree("form", case, expected, got, failures)
    peer.shutdown()
    print(f"form_reference: {count} cases; disagreements: {failures}")
    return 1 if failures else 0


if __name__ == "__main__":
    start = time.monotonic()
    status = main()
    print(f"form_reference: {time.monotonic() - start:.1f} s")
    sys.exit(status)
