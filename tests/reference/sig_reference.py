#!/usr/bin/python3
"""The signature and its check, from their rules, against vkprobe-call and the stand-in.

  sign:      --dry-run prints the lines sid, api_id and the user's, in the quick sort's
             order, then sig = md5(user id + lines run together + secret).
  check:     a captured body's sig is right when its lines, as received, are in an order the
             sort can produce and the digest of user id, those lines and the secret is the
             sig; otherwise the first cause, in the documented order, whose digest gives the
             sig, and two causes of different kinds together after all single ones.
  stand-in:  accepts exactly the bodies the check calls right.

Usage: sig_reference.py VKPROBE_CALL VKPROBE_SANDBOX [CASES]
"""

import http.client
import itertools
import re
import threading
import subprocess
import sys
import time

from reflib import (APP_ID, SECRET, collate, disagree, encode_form, encode_line, home_directory,
                    in_sort_order, md5_hex, parallel, quick_sort, random_lines, random_user_id,
                    run, seeded, user_environment)


def sign_case(rng):
    return {"sid": rng.choice([b"", b"abc", b"SID", b"sid"]), "uid": random_user_id(rng),
            "lines": random_lines(rng)}


def expected_dry_run(case):
    ordered = quick_sort([b"sid=" + case["sid"], b"api_id=" + APP_ID] + case["lines"])
    sig = md5_hex(case["uid"] + b"".join(ordered) + SECRET)
    return ordered + [b"sig=" + sig.encode()]


# ---- the check's causes, in their documented order -------------------------------------
# Each cause is one kind of mistake; two causes of different kinds may come together.
# (name, kind)
CAUSES = [
    ("the lines were sent in another order than signed", "order"),
    ("the lines were sorted in byte order", "order"),
    ("the lines were not sorted before signing", "order"),
    ("the values were signed percent-encoded", "values"),
    ("the values were signed in cp1251, sent in UTF-8", "values"),
    ("sid was left out", "sid"),
    ("the user id was left out", "uid"),
    ("the secret was left out", "secret"),
    ("the secret was put first", "secret"),
    ("the sig line itself was signed", "sigline"),
    ("the lines were joined with &", "join"),
    ("the lines were joined with line breaks", "join"),
    ("the hex digits are upper case", "hex"),
]


def decode_component(text: bytes) -> bytes:
    """A form field's part as a server reads it: "+" a space, "%XX" that byte."""
    out, i = bytearray(), 0
    while i < len(text):
        c = text[i]
        if c == ord("+"):
            out.append(0x20)
        elif c == ord("%") and i + 2 < len(text) + 0 and re.fullmatch(rb"[0-9A-Fa-f]{2}", text[i + 1:i + 3]):
            out.append(int(text[i + 1:i + 3], 16))
            i += 2
        else:
            out.append(c)
        i += 1
    return bytes(out)


def read_body(body: bytes):
    """The (line, wire field) pairs in arrival order, sig taken out, and the sig."""
    pairs, sig = [], None
    for field in body.split(b"&"):
        if not field:
            continue
        name, eq, value = field.partition(b"=")
        name, value = decode_component(name), decode_component(value)
        if name == b"sig":
            sig = value
            continue
        pairs.append((name + eq + value, field))
    return pairs, sig


def cp1251(line: bytes):
    try:
        return line.decode("utf-8").encode("cp1251")
    except (UnicodeDecodeError, UnicodeEncodeError):
        return None


def variant_sig(pairs, uid, causes):
    """The sigs a client making these mistakes would have sent (two for line breaks: LF and
    CR LF), or None when a mistake would change nothing in these lines (no cause is named
    that did not shape the sig), or when the lines came in an order the sort cannot give
    and no mistake of order is among them."""
    names = set(causes)
    received = [line for line, _ in pairs]
    ordered = in_sort_order(received)
    order_names = {c for c, kind in CAUSES if kind == "order"} & names
    if ordered and "the lines were sent in another order than signed" in names:
        return None
    if not ordered and not order_names:
        return None
    right_order = received if ordered else quick_sort(received)
    keyed = right_order
    if "the lines were not sorted before signing" in names:
        if ordered:
            return None
        keyed = received
    if "the lines were sorted in byte order" in names:
        keyed = sorted(received)
        if keyed == right_order:
            return None
    used, order = set(), []
    for line in keyed:
        k = next(k for k in range(len(pairs)) if k not in used and received[k] == line)
        used.add(k)
        order.append(k)
    lines, changed, dropped = [], False, False
    for k in order:
        line, wire = pairs[k]
        if "sid was left out" in names and line.partition(b"=")[0] == b"sid":
            dropped = True
            continue
        if "the values were signed percent-encoded" in names:
            changed |= wire != line
            line = wire
        if "the values were signed in cp1251, sent in UTF-8" in names:
            converted = cp1251(line)
            if converted is None:
                return None
            changed |= converted != line
            line = converted
        lines.append(line)
    if ({"the values were signed percent-encoded",
         "the values were signed in cp1251, sent in UTF-8"} & names) and not changed:
        return None
    if "sid was left out" in names and not dropped:
        return None
    if "the user id was left out" in names and not uid:
        return None
    if "the sig line itself was signed" in names:
        if "the lines were sorted in byte order" in names:
            at = sum(1 for line in lines if line <= b"sig=")
        elif "the lines were not sorted before signing" in names:
            at = len(lines)
        else:
            at = sum(1 for line in lines if collate(line, b"sig=") <= 0)
        lines.insert(at, b"sig=")
    joiners = [b""]
    if "the lines were joined with &" in names:
        joiners = [b"&"]
    if "the lines were joined with line breaks" in names:
        joiners = [b"\n", b"\r\n"]
    if joiners != [b""] and len(lines) < 2:
        return None
    sigs = []
    for joiner in joiners:
        text_run = joiner.join(lines)
        user = b"" if "the user id was left out" in names else uid
        if "the secret was left out" in names:
            text = user + text_run
        elif "the secret was put first" in names:
            text = SECRET + user + text_run
        else:
            text = user + text_run + SECRET
        sig = md5_hex(text)
        sigs.append(sig.upper() if "the hex digits are upper case" in names else sig)
    return sigs


def expected_check(body: bytes, uid: bytes):
    pairs, sig = read_body(body)
    received = [line for line, _ in pairs]
    sig = sig.decode("latin-1")
    if in_sort_order(received) and md5_hex(uid + b"".join(received) + SECRET) == sig:
        return "sig matches"
    singles = [(c,) for c, _ in CAUSES]
    doubles = [(a, b) for (a, ka), (b, kb) in itertools.combinations(CAUSES, 2) if ka != kb]
    for causes in singles + doubles:
        sigs = variant_sig(pairs, uid, causes)
        if sigs and sig in sigs:
            return "likely cause: " + ", and ".join(causes)
    return "likely cause: none of the common mistakes"


def check_case(rng):
    """A body as a client would post it, made with up to two of the mistakes or none."""
    uid = random_user_id(rng)
    lines = [b"sid=" + rng.choice([b"abc", b"SID"]), b"api_id=" + APP_ID] + random_lines(rng)
    mistakes = rng.choice([(), (), ()] + [(c,) for c, _ in CAUSES] +
                          [tuple(rng.sample([c for c, _ in CAUSES], 2))])
    sent = quick_sort(lines)
    if rng.random() < 0.3:
        sent = list(lines)  # sent, and signed, in the order typed
    elif rng.random() < 0.3:
        # Lines that compare equal, swapped: still an order the sort can produce.
        for i in range(len(sent) - 1):
            if collate(sent[i], sent[i + 1]) == 0 and rng.random() < 0.5:
                sent[i], sent[i + 1] = sent[i + 1], sent[i]
    if "the lines were sorted in byte order" in mistakes:
        sent = sorted(lines)
    pairs = [(line, encode_line(line)) for line in sent]
    others = tuple(m for m in mistakes if m != "the lines were sent in another order than signed")
    sigs = (variant_sig(pairs, uid, others) or
            [md5_hex(uid + b"".join(sent) + SECRET)])
    if others != mistakes:
        rng.shuffle(sent)
    body = encode_form(sent + [b"sig=" + rng.choice(sigs).encode()])
    if rng.random() < 0.05:
        body = encode_form(sent + [b"sig=" + md5_hex(b"another").encode()])
    return {"uid": uid, "body": body}


def main():
    call, sandbox = sys.argv[1], sys.argv[2]
    cases = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    rng = seeded("sig_reference")
    home = home_directory()
    env = user_environment(home)
    failures = 0

    # 1. signing, through --dry-run
    sign_cases = [sign_case(rng) for _ in range(cases)]

    def dry_run(case):
        args = [call, "--dry-run", "--sid", case["sid"], "--uid", case["uid"], "--"] + case["lines"]
        result = run(args, env)
        return result.stdout.split(b"\n\n")[0].split(b"\n") if result.returncode == 0 else result

    for case, got in zip(sign_cases, parallel(dry_run, sign_cases)):
        if got != expected_dry_run(case):
            failures += disagree("sign", case, expected_dry_run(case), got, failures)

    counts = [failures]
    # 2. the check, through --check-sig
    check_cases = [check_case(rng) for _ in range(cases)]

    def check(case):
        result = run([call, "--check-sig", "-", "--uid", case["uid"]], env, case["body"])
        lines = result.stdout.decode("utf-8", "replace").split("\n")
        return lines[0] if lines[0] == "sig matches" else (lines[1] if len(lines) > 1 else
                                                            result.stderr.decode())

    for case, got in zip(check_cases, parallel(check, check_cases)):
        expected = expected_check(case["body"], case["uid"])
        if got != expected:
            failures += disagree("check", case, expected, got, failures)

    counts.append(failures - counts[0])
    # 3. the stand-in, over a socket, on the same kind of bodies with its live session
    counts.append(stand_in(sandbox, home, rng, cases))
    failures = sum(counts)
    print(f"sig_reference: {cases} cases each; disagreements: sign {counts[0]}, "
          f"check {counts[1]}, stand-in {counts[2]}")
    return 1 if failures else 0


def stand_in(sandbox, home, rng, cases):
    uid = b"1234567"
    server = subprocess.Popen(
        [sandbox, "--app-id", APP_ID.decode(), "--user", "u", "--user-id", uid.decode()],
        env={"PATH": "/usr/bin:/bin", "HOME": home, "VKPROBE_SANDBOX_SECRET": SECRET.decode(),
             "VKPROBE_SANDBOX_PASSWORD": "pw"},
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        port = int(server.stdout.readline().decode().rsplit(":", 1)[1])
        local = threading.local()

        def post(path, body):
            # A connection per thread: the answers come a delayed ACK apart on one.
            if not hasattr(local, "connection"):
                local.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            local.connection.request("POST", path, body, {
                "Content-Type": "application/x-www-form-urlencoded"})
            answer = local.connection.getresponse()
            return answer, answer.read()

        answer, _ = post("/login.php", b"app=" + APP_ID + b"&email=u&pass=pw")
        sid = re.search(r"remixsid=([^;]+)", answer.getheader("Set-Cookie")).group(1).encode()
        posts = []
        for _ in range(cases):
            body = check_case(rng)["body"]
            body = body.replace(b"sid=abc", b"sid=" + sid).replace(b"sid=SID", b"sid=" + sid)
            if rng.random() < 0.5:
                # Signed again for the live session, in the order the lines stand.
                lines = [line for line, _ in read_body(body)[0]]
                right = md5_hex(uid + b"".join(lines) + SECRET).encode()
                body = encode_form(lines + [b"sig=" + right])
            posts.append({"uid": uid, "body": body})

        def verdict(case):
            # The answer is XML unless the body asks for JSON.
            answer = post("/api.php", case["body"])[1]
            return b'"error_code":4,' not in answer and b"<error_code>4</error_code>" not in answer

        failures = 0
        for case, accepted in zip(posts, parallel(verdict, posts)):
            expected = expected_check(case["body"], uid)
            if accepted != (expected == "sig matches"):
                failures += disagree("stand-in", case, expected,
                                     "accepted" if accepted else "error 4", failures)
        return failures
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    start = time.monotonic()
    status = main()
    print(f"sig_reference: {time.monotonic() - start:.1f} s")
    sys.exit(status)
