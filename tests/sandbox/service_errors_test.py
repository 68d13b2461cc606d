#!/usr/bin/env python3
"""The service's errors on the wire: vkprobe-call in the demo's shell against the real stand-in.

Each error the stand-in can be made to give, in XML, JSON and JSONP, must make vkprobe-call exit
2 and name the code and the message that Python's own parsers read from the answer it printed;
a fourth call within a second gives 6; a post asks for a captcha, whose PNG (decoded here with
zlib, its digits read off with the font of the dots the picture shows) answers it when the
command vkprobe-call printed is run by bash.

usage: service_errors_test.py DEMO_SCRIPT BUILD_DIR
       service_errors_test.py --inside CASE     (run by the test within the demo's shell)
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import time
import zlib
from xml.etree import ElementTree

FORCIBLE = [1, 2, 3, 5, 6, 7, 9, 10, 15, 100, 113]
# The digits as 5x7 dots, as a person sees them in the image.
DIGITS = {
    "01110 10001 10011 10101 11001 10001 01110": "0",
    "00100 01100 00100 00100 00100 00100 01110": "1",
    "01110 10001 00001 00010 00100 01000 11111": "2",
    "11111 00010 00100 00010 00001 10001 01110": "3",
    "00010 00110 01010 10010 11111 00010 00010": "4",
    "11111 10000 11110 00001 00001 10001 01110": "5",
    "00110 01000 10000 11110 10001 10001 01110": "6",
    "11111 00001 00010 00100 01000 01000 01000": "7",
    "01110 10001 10001 01110 10001 10001 01110": "8",
    "01110 10001 10001 01111 00001 00010 01100": "9",
}


class Failure(Exception):
    pass


def check(condition, what, *shown):
    if not condition:
        raise Failure(what + "".join(f"\n  {s!r}" for s in shown))


def call(*args, env=None):
    return subprocess.run(["vkprobe-call", *args], capture_output=True, text=True, env=env,
                          timeout=30)


def error_of(text):
    """The code and message of an error answer, by the format's own parser; None for none."""
    text = text.strip()
    if text.startswith("<"):
        root = ElementTree.fromstring(text.encode("utf-8"))
        if root.tag != "error":
            return None
        return int(root.findtext("error_code")), root.findtext("error_msg")
    match = re.fullmatch(r"[A-Za-z_$][A-Za-z0-9_$.]*\((.*)\);?", text, re.S)
    answer = json.loads(match.group(1) if match else text)
    if "error" not in answer:
        return None
    return answer["error"]["error_code"], answer["error"]["error_msg"]


def expect_error(result, code):
    check(result.returncode == 2, f"exit status {result.returncode} for error {code}",
          result.stdout, result.stderr)
    got = error_of(result.stdout)
    check(got is not None and got[0] == code, f"not error {code}", result.stdout)
    lines = result.stderr.splitlines()
    check(lines[:1] == [f"service error {code}: {got[1]}"] and len(lines) >= 2,
          "standard error does not name the error and a hint", result.stderr)
    return got


def expect_answer(result):
    check(result.returncode == 0, f"exit status {result.returncode} for an answer",
          result.stdout, result.stderr)
    check(error_of(result.stdout) is None, "an error for an answer", result.stdout)


def png_digits(path):
    """The digits the captcha image shows."""
    with open(path, "rb") as file:
        png = file.read()
    check(png.startswith(b"\x89PNG\r\n\x1a\n"), "not a PNG")
    at, idat, width, height = 8, b"", 0, 0
    while at < len(png):
        length = int.from_bytes(png[at:at + 4], "big")
        kind, data = png[at + 4:at + 8], png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(data[:4], "big"), int.from_bytes(data[4:8], "big")
            check(data[8:10] == b"\x08\x00", "not 8-bit grey")
        elif kind == b"IDAT":
            idat += data
        at += 12 + length
    pixels = zlib.decompress(idat)
    rows = [pixels[y * (width + 1) + 1:(y + 1) * (width + 1)] for y in range(height)]
    dark = [[value < 0x80 for value in row] for row in rows]
    columns = [any(dark[y][x] for y in range(height)) for x in range(width)]
    # Every digit has a dot in its top row: the first dark row is the glyphs' top.
    top = min(y for y in range(height) if any(dark[y]))
    glyph_starts, x = [], 0
    while x < width:
        if columns[x]:
            glyph_starts.append(x)
            x += 5 * 4
        else:
            x += 1
    # Each glyph's dots, 4 pixels square, sampled in their middles; its first dark column is
    # its left edge or a dot or more right of it.
    digits = ""
    for start in glyph_starts:
        best = None
        for shift in range(0, 5):
            left = start - shift * 4
            bits = " ".join(
                "".join("1" if 0 <= left + c * 4 + 2 < width and dark[top + r * 4 + 2][left + c * 4 + 2]
                        else "0" for c in range(5))
                for r in range(7))
            if bits in DIGITS:
                best = DIGITS[bits]
                break
        check(best is not None, f"an unreadable glyph at x={start}")
        digits += best
    return digits


def inside(case):
    with tempfile.TemporaryDirectory() as work:
        inside_in(case, work)


def inside_in(case, work):
    if case.startswith("fail-"):
        code = int(case[5:])
        for extra in ([], ["format=JSON"], ["callback=cb.x"]):
            expect_error(call("method=getServerTime", *extra), code)
        return
    if case == "plain":
        expect_answer(call("method=getProfiles"))
        check(call("method=getProfiles").stdout.startswith("<?xml"), "not XML by default")
        expect_answer(call("method=getProfiles", "format=JSON"))
        expect_error(call("method=nope"), 3)
        expect_error(call("method=getProfiles", env={**os.environ,
                                                     "VKPROBE_APP_SECRET": "0123456789"}), 4)
        expect_error(call("method=getProfiles", env={**os.environ, "VKPROBE_SID": "x"}), 5)
        expect_error(call("method=wall.post"), 100)
        expect_error(call("method=getServerTime", "callback=1x"), 100)
        expect_error(call("method=getProfiles", "uids=x"), 113)
        expect_answer(call("method=wall.post", "message=раз"))
        expect_error(call("method=wall.post", "message=раз", "format=JSON"), 9)
        return
    if case == "rate":
        calls = [subprocess.Popen(["vkprobe-call", "method=getServerTime"], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True) for _ in range(4)]
        results = [c.communicate(timeout=30) for c in calls]
        statuses = sorted(c.returncode for c in calls)
        check(statuses == [0, 0, 0, 2], "not one of four calls refused", statuses, results)
        refused = next(out for out, _ in results if error_of(out))
        check(error_of(refused)[0] == 6, "not error 6", refused)
        return
    if case == "captcha":
        # Three calls a second at most: each call here waits a third of a second and more.
        image = os.path.join(work, "captcha.png")
        first = call("method=wall.post", "message=два", "--captcha-image", image)
        expect_error(first, 14)
        lines = first.stderr.splitlines()
        check(lines[2].startswith("captcha image: http://127.0.0.1:"), "no image address", lines)
        prefix = "repeat with the text of the image: "
        check(lines[3].startswith(prefix) and lines[3].endswith(" --captcha-key TEXT"),
              "no command to repeat", lines)
        command = lines[3][len(prefix):]
        digits = png_digits(image)
        check(4 <= len(digits) <= 6, "not 4 to 6 digits", digits)
        time.sleep(0.4)
        wrong = subprocess.run(["bash", "-c", command.replace(" TEXT", " 0" + digits)],
                               capture_output=True, text=True, timeout=30)
        expect_error(wrong, 14)
        check(wrong.stderr.splitlines()[3] != lines[3], "the same captcha again", wrong.stderr)
        repeat = wrong.stderr.splitlines()[3][len(prefix):]
        time.sleep(0.4)
        again = subprocess.run(["bash", "-c", repeat.replace("--captcha-key TEXT",
                                                             "--captcha-key 0 --captcha-image " +
                                                             image)],
                               capture_output=True, text=True, timeout=30)
        expect_error(again, 14)
        final = again.stderr.splitlines()[3][len(prefix):]
        time.sleep(0.4)
        solved = subprocess.run(["bash", "-c", final.replace(" TEXT", " " + png_digits(image))],
                                capture_output=True, text=True, timeout=30)
        expect_answer(solved)
        check("post_id" in solved.stdout, "no post", solved.stdout)
        return
    raise Failure(f"no case {case}")


def run_in_demo(demo, build, case, switches):
    me = os.path.abspath(__file__)
    result = subprocess.run(
        [demo, "--shell", build, "--", *switches], input=f"python3 {me} --inside {case}\n",
        capture_output=True, text=True, env={**os.environ, "SHELL": "/bin/sh"}, timeout=120)
    if result.returncode != 0:
        raise Failure(f"case {case} {switches}:\n{result.stdout}{result.stderr}")


def main():
    if sys.argv[1] == "--inside":
        try:
            inside(sys.argv[2])
        except Failure as failure:
            print(f"service_errors_test: {sys.argv[2]}: {failure}", file=sys.stderr)
            sys.exit(1)
        return
    demo, build = sys.argv[1], sys.argv[2]
    try:
        for code in FORCIBLE:
            run_in_demo(demo, build, f"fail-{code}", ["--fail", str(code)])
        run_in_demo(demo, build, "plain", ["--rate-limit", "off", "--captcha", "off"])
        run_in_demo(demo, build, "rate", [])
        run_in_demo(demo, build, "captcha", [])
    except Failure as failure:
        print(f"service_errors_test: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    print("service_errors_test: every error in every format, the rate limit and the captcha")


main()
