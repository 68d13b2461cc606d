"""What the references share: the rules as written down for users, and running the programs.

Each rule here is written from its description in vkprobe-call(1) and the README, not from
the C++ code, so that a reference that agrees with the programs proves something.
"""

import concurrent.futures
import hashlib
import os
import random
import re
import subprocess
import tempfile

import icu

SECRET = b"R3fS3cr3tX"  # a made-up secret of the references' own
APP_ID = b"270415"

# Case-insensitive collation of the root locale (the C locale's choice): letters compared
# without their case, accents and punctuation still counting.
_COLLATOR = icu.Collator.createInstance(icu.Locale.getRoot())
_COLLATOR.setStrength(icu.Collator.SECONDARY)


def collate(a: bytes, b: bytes) -> int:
    """<0, 0 or >0 as line a sorts before, with or after line b."""
    return _COLLATOR.compare(a.decode("utf-8", "replace"), b.decode("utf-8", "replace"))


def in_sort_order(lines):
    """True when no line sorts after the next one (equal lines may stand either way)."""
    return all(collate(lines[i], lines[i + 1]) <= 0 for i in range(len(lines) - 1))


def quick_sort(lines):
    """The signing order: the quick sort over indices L..R, pivot index (L+R)//2 that
    follows its line when swapped, recursion on the left part, loop on the right one."""
    lines = list(lines)

    def sort(left, right):
        while True:
            i, j, p = left, right, (left + right) // 2
            while True:
                while collate(lines[i], lines[p]) < 0:
                    i += 1
                while collate(lines[j], lines[p]) > 0:
                    j -= 1
                if i <= j:
                    lines[i], lines[j] = lines[j], lines[i]
                    if p == i:
                        p = j
                    elif p == j:
                        p = i
                    i += 1
                    j -= 1
                if i > j:
                    break
            if left < j:
                sort(left, j)
            left = i
            if i >= right:
                break

    if len(lines) > 1:
        sort(0, len(lines) - 1)
    return lines


def md5_hex(data: bytes) -> str:
    return hashlib.md5(data).hexdigest()


# The form encoding of a value: bytes 0x21..0x80 go as they are, except * # % < > [ ] & +;
# every other byte as %XX, upper-case hexadecimal.
_KEPT = set(range(0x21, 0x81)) - set(b"*#%<>[]&+")


def encode_value(value: bytes) -> bytes:
    return b"".join(bytes([c]) if c in _KEPT else b"%%%02X" % c for c in value)


def encode_line(line: bytes) -> bytes:
    """A "name=value" line with its value encoded; the name and a line without "=" as is."""
    name, eq, value = line.partition(b"=")
    return name + eq + encode_value(value) if eq else line


def encode_form(lines) -> bytes:
    """The lines encoded, joined by "&", spaces and control bytes cut from both ends."""
    text = b"&".join(encode_line(line) for line in lines)
    return text.strip(bytes(range(0x21)))


# Random parameter lines of the kinds users type: case twins, Cyrillic, "&", "+", "%",
# spaces, "=", empty values, duplicates, lines without "=".
_NAMES = [b"a", b"A", b"b", b"B", b"method", b"Method", b"uids", b"q", b"msg", b"x_y",
          "имя".encode(), "Имя".encode(), b"c1", b"plain"]
_VALUE_PIECES = [b"a", b"A", b"b", b"z", b"1", b"0", b" ", b"&", b"+", b"%", b"%41", b"=",
                 b"*", b"#", b"-", b".", b"_", "ж".encode(), "Ж".encode(), "ё".encode(),
                 "Привет".encode(), b"getProfiles", b"x y"]


def random_value(rng):
    return b"".join(rng.choice(_VALUE_PIECES) for _ in range(rng.randrange(0, 5)))


def twin(line: bytes) -> bytes:
    """The line with the case of its letters swapped."""
    return line.decode().swapcase().encode()


def random_lines(rng, count_max=6):
    lines = []
    for _ in range(rng.randrange(0, count_max + 1)):
        name = rng.choice(_NAMES)
        if name == b"plain":
            lines.append(b"plain")
        else:
            lines.append(name + b"=" + random_value(rng))
    if lines and rng.random() < 0.5:
        lines.append(twin(rng.choice(lines)))
    if lines and rng.random() < 0.3:
        lines.append(rng.choice(lines))
    rng.shuffle(lines)
    return lines


def random_user_id(rng):
    return rng.choice([b"", b"1", b"1234567", str(rng.randrange(10**9)).encode()])


def user_environment(home, **more):
    """A user's environment: the secret in its variable, an empty settings directory."""
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "c"),
           "LANG": "C.UTF-8", "VKPROBE_APP_SECRET": SECRET.decode()}
    env.update(more)
    return env


def run(args, env, stdin=b""):
    return subprocess.run(args, input=stdin, env=env, capture_output=True, timeout=60)


def parallel(function, cases):
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        return list(pool.map(function, cases))


def home_directory():
    return tempfile.mkdtemp(prefix="vkprobe-reference-")


def disagree(what, case, expected, got, earlier):
    """Counts a disagreement; the first one is printed whole."""
    if not earlier:
        print(f"DISAGREE ({what})\n  case: {case!r}\n  reference: {expected!r}\n  program: {got!r}")
    return 1


def seeded(name):
    seed = int(os.environ.get("VKPROBE_REFERENCE_SEED", random.randrange(2**32)))
    print(f"{name}: seed {seed}")
    return random.Random(seed)


def read_request(rfile):
    """A request's head and body as a peer reads them off the socket; None when it closed."""
    head = b""
    while not head.endswith(b"\r\n\r\n"):
        line = rfile.readline()
        if not line:
            return None
        head += line
    length = re.search(rb"(?i)\r\ncontent-length: *(\d+)", head)
    return head, rfile.read(int(length.group(1))) if length else b""
