#!/usr/bin/env python3
"""The shipped vkprobe executable, driven from outside as a person would drive it.

Starts its own X server (Xvfb, with Mesa's OpenGL) and window manager (openbox), the stand-in
service vkprobe-sandbox on a free port, and the program as a process of its own with the
environment a desktop session gives it. Then, with xdotool: presses "Логин вконтакте", logs in
on the page (clicks the fields it sees on the screen, types, presses the button), adds the line
method=getProfiles through the input dialog, presses "Послать запрос", closes the dialog with the
sorted lines, and reads Memo1 through the clipboard (Ctrl+A, Ctrl+C, xclip). The answer must be
the sandbox user's profile, and the program must have printed nothing on standard error from
its start to then. On failure a screenshot of the whole screen is kept.

usage: blackbox_test.py [--sandbox PATH] [--screenshot PATH] [PROGRAM]
"""

import argparse
import ctypes
import os
import secrets
import shutil
import signal
import string
import struct
import subprocess
import sys
import tempfile
import time
from xml.etree import ElementTree

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APP_ID = "270415"
USER = "blackbox@example.com"
USER_ID = "7654321"
FIRST_NAME = "Иван"
PARAMETER = "method=getProfiles"
WAIT_S = 30  # per step: on a busy machine the browser engine's first start takes seconds

# Where the controls of Form1 are, relative to its client area (their centres).
BUTTON1 = (80, 20)  # "Логин вконтакте"
BUTTON2 = (376, 20)  # "Послать запрос"
BUTTON3 = (104, 360)  # "Добавить"
MEMO1 = (332, 252)

MAIN_CAPTION = "Form1"
LOGIN_CAPTION = "Логин"
INPUT_CAPTION = "Добавление параметра"
MESSAGE_CAPTION = "vkprobe"  # the application title, from the executable's name


class Failure(Exception):
    pass


def sandbox_secrets(secret, password):
    """The sandbox's arguments and environment that hand it the secret and the password."""
    return [], {"VKPROBE_SANDBOX_SECRET": secret, "VKPROBE_SANDBOX_PASSWORD": password}


def made_up(length):
    return "".join(secrets.choice(string.ascii_letters + string.digits) for _ in range(length))


def die_with_parent():
    # A test killed by its time limit must not leave an X server or the program behind.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Processes:
    """Everything the test starts; stop() ends it, last started first."""

    def __init__(self):
        self.started = []

    def start(self, argv, env, log, errors=None, **kwargs):
        """Output to the file `log`, errors too unless they have a file of their own."""
        with open(log, "wb") as out, open(errors or os.devnull, "wb") as err:
            process = subprocess.Popen(argv, env=env, stdout=out,
                                       stderr=err if errors else subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, preexec_fn=die_with_parent,
                                       **kwargs)
        self.started.append(process)
        return process

    def stop(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def wait_for(what, probe, watch=None, timeout=WAIT_S):
    """Polls probe() until it gives something true and returns that; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        if watch:
            watch()
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"waited {timeout} s in vain until {what}")
        time.sleep(0.2)


class Screen:
    """One X display: windows by caption, mouse and keyboard through xdotool, screenshots."""

    def __init__(self, display):
        self.env = {"DISPLAY": display, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}

    def run(self, *argv, check=True):
        result = subprocess.run(argv, env=self.env, capture_output=True, timeout=WAIT_S)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout

    def windows(self):
        """The program's visible top-level windows, caption -> window id."""
        ids = self.run("xdotool", "search", "--onlyvisible", "--class", "vkprobe", check=False)
        found = {}
        for window in ids.split():
            name = self.run("xdotool", "getwindowname", window, check=False)
            found[name.decode(errors="replace").strip()] = window.decode()
        return found

    def window(self, caption):
        return self.windows().get(caption)

    def click(self, window, x, y):
        self.run("xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1")

    def activate(self, window):
        self.run("xdotool", "windowactivate", "--sync", window)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "30", text)

    def key(self, *keys):
        self.run("xdotool", "key", "--delay", "50", *keys)

    def clipboard(self):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                                capture_output=True, timeout=WAIT_S)
        return result.stdout.decode("utf-8", errors="replace") if result.returncode == 0 else ""

    def image(self, window):
        return XwdImage(self.run("xwd", "-id", window, "-silent"))

    def save_screenshot(self, path):
        shot = self.run("xwd", "-root", "-silent", check=False)
        if shutil.which("convert"):
            subprocess.run(["convert", "xwd:-", path], input=shot, check=False)
        else:
            path = os.path.splitext(path)[0] + ".xwd"
            with open(path, "wb") as file:
                file.write(shot)
        return path


class XwdImage:
    """A window dump as xwd writes it: a TrueColor Z pixmap of 32 bits per pixel."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, _, pixmap_format, _, self.width, self.height = fields[:6]
        byte_order, bits_per_pixel, self.bytes_per_line = fields[7], fields[11], fields[12]
        colours = fields[19]
        if pixmap_format != 2 or bits_per_pixel != 32:
            raise Failure(f"xwd wrote a format this test does not read ({pixmap_format}, "
                          f"{bits_per_pixel} bits)")
        self.order = "little" if byte_order == 0 else "big"
        self.pixels = data[header_size + 12 * colours:]

    def row(self, y):
        start = y * self.bytes_per_line
        line = self.pixels[start:start + 4 * self.width]
        return [int.from_bytes(line[i:i + 4], self.order) & 0xFFFFFF
                for i in range(0, len(line), 4)]


def dark_runs(image, y, shortest, longest):
    """(first x, last x) of each run of one dark colour in row y, as long as a box's edge."""
    runs = []
    row = image.row(y)
    x = 0
    while x < len(row):
        end = x
        while end + 1 < len(row) and row[end + 1] == row[x]:
            end += 1
        colour = row[x]
        dark = max(colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF) < 160
        if dark and shortest <= end - x + 1 <= longest:
            runs.append((x, end))
        x = end + 1
    return runs


def boxes(image, shortest, longest, below=0):
    """The centres of the boxes whose edges are dark lines of that length, top to bottom."""
    edges = []  # (top row, bottom row, run) of each horizontal edge
    for y in range(below, image.height):
        runs = dark_runs(image, y, shortest, longest)
        if not runs:
            continue
        if edges and edges[-1][1] == y - 1:
            edges[-1] = (edges[-1][0], y, edges[-1][2])
        else:
            edges.append((y, y, runs[0]))
    centres = []
    for top, bottom in zip(edges[::2], edges[1::2]):
        (first, last) = top[2]
        centres.append(((first + last) // 2, (top[1] + bottom[0]) // 2, bottom[1]))
    return centres


def login_form(image):
    """The e-mail field, the password field and the button of the login page, once painted."""
    fields = boxes(image, 100, image.width // 2)
    if len(fields) < 2:
        return None
    buttons = boxes(image, 30, 99, below=fields[1][2] + 1)
    if not buttons:
        return None
    return [(x, y) for x, y, _ in (fields[0], fields[1], buttons[0])]


def log_has(path, text):
    with open(path, encoding="utf-8", errors="replace") as file:
        return text in file.read()


def check_answer(text):
    # The service answers XML unless asked for JSON; Python's own parser reads it.
    try:
        user = ElementTree.fromstring(text.encode("utf-8")).find("user")
        profile = {"uid": user.findtext("uid"), "first_name": user.findtext("first_name")}
    except (ElementTree.ParseError, AttributeError):
        raise Failure(f"Memo1 does not hold the profile answer: {text!r}")
    if str(profile.get("uid")) != USER_ID or profile.get("first_name") != FIRST_NAME:
        raise Failure(f"Memo1's answer is not the profile of user {USER_ID}, {FIRST_NAME}: "
                      f"{text!r}")


def drive(screen, program, sandbox_log, password):
    def still_running():
        if program.poll() is not None:
            raise Failure(f"vkprobe ended with status {program.returncode}")

    def shown(caption):
        return wait_for(f'the window "{caption}" shows', lambda: screen.window(caption),
                        still_running)

    def gone(caption):
        wait_for(f'the window "{caption}" goes', lambda: not screen.window(caption),
                 still_running)

    def logged(what, text):
        wait_for(f"the sandbox logs {what}", lambda: log_has(sandbox_log, text), still_running)

    main = shown(MAIN_CAPTION)
    screen.click(main, *BUTTON1)
    login = shown(LOGIN_CAPTION)
    logged("the login page's request", "GET /login.php 200")
    email_field, password_field, button = wait_for(
        "the login page paints its form", lambda: login_form(screen.image(login)), still_running)
    screen.click(login, *email_field)
    screen.type(USER)
    screen.click(login, *password_field)
    screen.type(password)
    screen.click(login, *button)
    logged("a successful login", "POST /login.php 200 login success")
    logged("the user id lookup with the captured session", "home page of the live session")
    gone(LOGIN_CAPTION)

    screen.click(main, *BUTTON3)
    dialog = shown(INPUT_CAPTION)
    screen.activate(dialog)
    screen.type(PARAMETER)
    screen.key("Return")
    gone(INPUT_CAPTION)

    screen.click(main, *BUTTON2)
    message = shown(MESSAGE_CAPTION)
    screen.activate(message)
    screen.key("Return")
    gone(MESSAGE_CAPTION)
    logged("the signed getProfiles call", "getProfiles answered")

    screen.click(main, *MEMO1)
    screen.key("ctrl+a", "ctrl+c")
    text = wait_for("Memo1's text reaches the clipboard", lambda: screen.clipboard().strip(),
                    still_running)
    check_answer(text)


def start_display(processes, work):
    """Xvfb on a display number it finds free itself, and openbox on it."""
    read_end, write_end = os.pipe()
    processes.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp"], {"PATH": os.environ.get("PATH", "")},
                    os.path.join(work, "xvfb.log"), pass_fds=(write_end,))
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise Failure("Xvfb did not start")
    screen = Screen(":" + number)
    processes.start(["openbox", "--sm-disable"], dict(screen.env, HOME=work),
                    os.path.join(work, "openbox.log"))
    return screen


def start_sandbox(processes, path, work, secret, password):
    arguments, environment = sandbox_secrets(secret, password)
    listening = os.path.join(work, "listening")
    log = os.path.join(work, "sandbox.log")
    process = processes.start(
        [path, "--port", "0", "--app-id", APP_ID, "--user", USER, "--user-id", USER_ID] +
        arguments, dict(environment, PATH=os.environ.get("PATH", "")), listening, log)

    def port():
        if process.poll() is not None:
            raise Failure(f"the sandbox ended with status {process.returncode}")
        with open(listening) as file:
            line = file.readline().strip()
        return line.rsplit(":", 1)[1] if line.startswith("listening on ") else None

    return wait_for("the sandbox says its port", port, timeout=10), log


def desktop_environment(screen, home, runtime, secret, site_root):
    """What a desktop session hands a program it starts, and the program's own settings."""
    return {
        "DISPLAY": screen.env["DISPLAY"],
        "HOME": home,
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "XDG_RUNTIME_DIR": runtime,
        "XDG_SESSION_TYPE": "x11",
        "LANG": "C.UTF-8",
        "USER": os.environ.get("USER", "user"),
        "LOGNAME": os.environ.get("LOGNAME", os.environ.get("USER", "user")),
        "SHELL": os.environ.get("SHELL", "/bin/sh"),
        "VKPROBE_APP_ID": APP_ID,
        "VKPROBE_APP_SECRET": secret,
        "VKPROBE_SITE_ROOT": site_root,
        "VKPROBE_API_ENDPOINT": site_root + "/api.php",
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", nargs="?",
                        default=os.path.join(ROOT, "build/default/src/main/vkprobe"))
    parser.add_argument("--sandbox",
                        default=os.path.join(ROOT, "build/default/sandbox/vkprobe-sandbox"))
    parser.add_argument("--screenshot", default="blackbox-failure.png",
                        help="where the screen goes when a check fails")
    args = parser.parse_args()
    for path in (args.program, args.sandbox):
        if not os.access(path, os.X_OK):
            print(f"blackbox: {path} is missing; build it first", file=sys.stderr)
            return 1

    secret, password = made_up(10), "pw-" + made_up(8)
    work = tempfile.mkdtemp(prefix="vkprobe-blackbox-")
    processes = Processes()
    screen = None
    program_log = os.path.join(work, "vkprobe.log")
    program_errors = os.path.join(work, "vkprobe.stderr")
    try:
        screen = start_display(processes, work)
        port, sandbox_log = start_sandbox(processes, args.sandbox, work, secret, password)
        home, runtime = os.path.join(work, "home"), os.path.join(work, "runtime")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        env = desktop_environment(screen, home, runtime, secret, f"http://127.0.0.1:{port}")
        program = processes.start([os.path.abspath(args.program)], env, program_log,
                                  program_errors, cwd=home)
        drive(screen, program, sandbox_log, password)
        if os.path.getsize(program_errors):
            raise Failure("vkprobe printed on standard error during start-up, login and the call")
    except Failure as failure:
        where = screen.save_screenshot(os.path.abspath(args.screenshot)) if screen else None
        print(f"blackbox: FAILED: {failure}", file=sys.stderr)
        for name in ("vkprobe.stderr", "vkprobe.log", "sandbox.log"):
            path = os.path.join(work, name)
            if os.path.exists(path):
                with open(path, encoding="utf-8", errors="replace") as file:
                    tail = file.read()[-4000:]
                print(f"--- {name} (end)\n{tail}", file=sys.stderr)
        if where:
            print(f"blackbox: the screen at the failure: {where}", file=sys.stderr)
        return 1
    finally:
        processes.stop()
        shutil.rmtree(work, ignore_errors=True)
    print(f"blackbox: {os.path.basename(args.program)} logged in, sent getProfiles and showed "
          f"the answer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
