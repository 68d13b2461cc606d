#!/usr/bin/python3
"""The HAR log's masking, from its rule, against vkprobe-call --har over a real socket.

Rule: with the session masked (no --har-with-session), the session id's value is replaced by
MASKED wherever it occurs in the log's texts (URLs with their query, fragment, percent-encoded
names and userinfo; _error, redirectURL, every header and cookie, status texts, bodies as text
or base64), and only the value: what stands beside it stays.

A local peer plants a random session id in each of these places along a redirect chain; the
scan then looks for the value in every text of the log, as it stands, percent-decoded and
base64-decoded, and in the file's bytes, also as base64.

Usage: har_reference.py VKPROBE_CALL [CASES]
"""

import base64
import json
import os
import re
import socket
import socketserver
import sys
import threading
import time

from reflib import (disagree, home_directory, parallel, read_request, run, seeded,
                    user_environment)

# Bytes a session id may hold on the command line: no control byte and no ";".
_SID_PIECES = [b"a", b"Z", b"0", b"9", b"-", b"_", b".", b"~", b"%", b"+", b"&", b"=", b" ",
               b"/", b"?", b"#", b"@", b":", b"!", b"*", "ж".encode()]


def random_sid(rng):
    sid = bytes(rng.choice(b"abcdefABCDEF0123456789") for _ in range(rng.randrange(6, 40)))
    for _ in range(rng.randrange(0, 3)):
        at = rng.randrange(1, len(sid))
        sid = sid[:at] + rng.choice(_SID_PIECES) + sid[at:]
    return sid


def percent(value: bytes) -> bytes:
    return b"".join(b"%%%02X" % c for c in value)


def decode_percent(text: bytes) -> bytes:
    return re.sub(rb"%([0-9A-Fa-f]{2})", lambda m: bytes([int(m.group(1), 16)]),
                  text.replace(b"+", b" "))


class Peer(socketserver.ThreadingTCPServer):
    """Answers /cN/... by the script of case N: a redirect chain that plants the case's sid."""
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), PeerHandler)
        self.cases = {}


class PeerHandler(socketserver.StreamRequestHandler):
    def handle(self):
        request = read_request(self.rfile)
        if request is None:
            return
        head = request[0]
        target = head.split(b" ")[1]
        number, step = re.match(rb"/c(\d+)/([a-z0-9.]+)", target).groups()
        case = self.server.cases[int(number)]
        self.wfile.write(answer(case, step.decode(), self.server.server_address[1]))


def answer(case, step, port):
    sid, prefix = case["sid"], b"/c%d/" % case["number"]
    binary = b"\xff\xfe" + sid + b"\x00\x80"

    def reply(status, headers, body=b""):
        lines = [b"HTTP/1.1 " + status] + headers + [b"Content-Length: %d" % len(body),
                                                     b"Connection: close"]
        return b"\r\n".join(lines) + b"\r\n\r\n" + body

    if step == "api.php":
        if case["ending"] == "other host":
            # A post's redirect that would take the body to another origin is refused.
            return reply(b"307 Moved", [b"Location: http://localhost:%d%sother?sid=%s" %
                                        (port, prefix, sid)])
        if case["ending"] == "bad url":
            return reply(b"302 Found", [b"Location: http://[bad" + prefix + b"?sid=" + sid])
        return reply(b"302 Moved " + sid, [
            b"Location: " + prefix + b"r2?sid=" + sid + b"#frag",
            b"Set-Cookie: a=1, remixsid=" + sid,
            b"Set-Cookie: remixsid6=" + sid + b"; path=/",
            b"Set-Cookie: sid=" + sid,
            b"X-Session: " + sid,
            b"Refresh: 0; url=/?sid=" + sid,
            b"Content-Location: " + prefix + b"c?sid=" + sid], b"echo " + sid)
    if step == "r2":
        return reply(b"302 Found", [b"Location: r3#sid=" + sid])
    if step == "r3":
        return reply(b"302 Found", [b"Location: " + prefix + b"r4?%73id=" + percent(sid)])
    if step == "r4":
        return reply(b"302 Found", [b"Location: http://u:" + sid + b"@127.0.0.1:%d%sr5" %
                                    (port, prefix)])
    return reply(b"200 OK", [b"Content-Type: text/plain"],
                 binary if case["ending"] == "binary body" else b'{"sid":"' + sid + b'"}')


def strings(node):
    if isinstance(node, str):
        yield node
    elif isinstance(node, dict):
        for value in node.values():
            yield from strings(value)
    elif isinstance(node, list):
        for value in node:
            yield from strings(value)


def leaks(har_bytes, sid):
    """Where the sid still shows in the log: as text, percent-decoded, base64 or raw."""
    found = []
    log = json.loads(har_bytes)
    for entry in log["log"]["entries"]:
        content = entry["response"]["content"]
        if content.get("encoding") == "base64":
            decoded = base64.b64decode(content["text"])
            if sid in decoded or sid in decode_percent(decoded):
                found.append("a base64 body")
    for text in strings(log):
        data = text.encode("utf-8", "surrogatepass")
        if sid in data or sid in decode_percent(data):
            found.append(text)
    if sid in har_bytes:
        found.append("the file's bytes")
    for pad in range(3):
        core = base64.b64encode(b"\0" * pad + sid)[4 if pad else 0:-4]
        if len(core) >= 8 and core in har_bytes:
            found.append("base64 in the file's bytes")
    return found


def beside(har_bytes, case):
    """The texts beside the value that must stay: the first answer's fields as planted."""
    log = json.loads(har_bytes)
    if case["ending"] in ("other host", "bad url"):
        return [] if "_error" in log["log"]["entries"][-1] else ["no _error"]
    first = log["log"]["entries"][0]["response"]
    prefix = "/c%d/" % case["number"]
    wanted = {"redirectURL": prefix + "r2?sid=MASKED#frag", "statusText": "Moved MASKED"}
    headers = {h["name"]: h["value"] for h in first["headers"]}
    wanted_headers = {"X-Session": "MASKED", "Refresh": "0; url=/?sid=MASKED",
                      "Set-Cookie": "sid=MASKED"}
    wrong = [f"{k}: {first[k]!r}" for k, v in wanted.items() if first[k] != v]
    wrong += [f"{k}: {headers.get(k)!r}" for k, v in wanted_headers.items()
              if headers.get(k) != v]
    return wrong


def main():
    call = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = seeded("har_reference")
    home = home_directory()
    peer = Peer()
    threading.Thread(target=peer.serve_forever, daemon=True).start()
    port = peer.server_address[1]
    endings = ["chain", "chain", "binary body", "other host", "bad url"]
    cases = []
    for number in range(count):
        case = {"number": number, "sid": random_sid(rng), "ending": rng.choice(endings)}
        peer.cases[number] = case
        cases.append(case)

    def har_of(case):
        path = os.path.join(home, "c%d.har" % case["number"])
        env = user_environment(home, VKPROBE_API_ENDPOINT="http://127.0.0.1:%d/c%d/api.php" %
                               (port, case["number"]),
                               VKPROBE_SITE_ROOT="http://127.0.0.1:%d" % port)
        result = run([call, "--sid", case["sid"], "--uid", "1", "--har", path,
                      "method=getProfiles"], env)
        try:
            with open(path, "rb") as file:
                return file.read()
        except OSError:
            return result.stderr

    failures = 0
    for case, har in zip(cases, parallel(har_of, cases)):
        try:
            problems = leaks(har, case["sid"]) + beside(har, case)
        except (ValueError, KeyError, IndexError) as error:
            problems = [f"no HAR: {error}: {har[:200]!r}"]
        if problems:
            failures += disagree("har", case, "no copy of the sid, the rest as planted",
                                 problems, failures)
    peer.shutdown()
    print(f"har_reference: {count} cases; disagreements: {failures}")
    return 1 if failures else 0


if __name__ == "__main__":
    start = time.monotonic()
    status = main()
    print(f"har_reference: {time.monotonic() - start:.1f} s")
    sys.exit(status)
