#!/usr/bin/python3
"""vkprobe-demo under a Wayland compositor without Xwayland, driven through accessibility.

Starts weston's headless backend (no Xwayland, so only Qt's Wayland plugin can show a window),
a D-Bus session with accessibility turned on, as a desktop with a screen reader has it, and
vkprobe-demo in it. Weston's headless backend has no seat, so the controls are worked through
AT-SPI, as a screen reader works them: presses "Логин вконтакте" and waits for the login page
in the window "Логин", reads its heading, fields and button as a screen reader does, adds the
line method=getServerTime in the input dialog, presses "Послать запрос" and OK on the box of
signed lines, and reads the answer from Memo1. The
page's fields take no text through accessibility, so the call goes out without a login and the
service's answer is its error object. Standard error must hold the stand-in's request log and
nothing else.

usage: wayland_test.py [--demo PATH [BUILD_DIR]]   (run it inside dbus-run-session)
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from xml.etree import ElementTree

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

WAIT_S = 60  # per step: the browser engine's first start in a fresh root takes seconds
LOG_LINE = re.compile(r"^(GET|POST) /\S* \d{3} .+$")  # the stand-in's request log


class Failure(Exception):
    pass


demo = None  # the running vkprobe-demo: a wait ends when it has ended


def wait_for(what, probe, timeout=WAIT_S):
    deadline = time.monotonic() + timeout
    while True:
        if demo and demo.poll() is not None:
            raise Failure(f"vkprobe-demo ended with status {demo.returncode}")
        try:
            value = probe()
        except GLib.Error:  # a window that went away while it was read
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"waited {timeout} s in vain until {what}")
        time.sleep(0.2)


def nodes(node):
    node.clear_cache()
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child:
            yield from nodes(child)


def program():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app and app.get_name() == "vkprobe":
            return app
    return None


def window(caption):
    app = program()
    for i in range(app.get_child_count() if app else 0):
        child = app.get_child_at_index(i)
        if child and child.get_name() == caption:
            return child
    return None


def control(root, role, name=None):
    for node in nodes(root):
        if node.get_role_name() == role and (name is None or node.get_name() == name):
            return node
    return None


def press(root, name):
    button = wait_for(f'the button "{name}"', lambda: control(root, "push button", name))
    button.do_action(0)


def enable_accessibility():
    """As the desktop's accessibility switch does: the bus's IsEnabled property."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, -1)


def drive(log):
    def logged(text):
        wait_for(f"the stand-in logs {text}", lambda: text in open(log, errors="replace").read())

    main = wait_for('the window "Form1" shows', lambda: window("Form1"))
    press(main, "Логин вконтакте")
    wait_for('the window "Логин" shows', lambda: window("Логин"))
    logged("GET /login.php 200")
    # A screen reader reads the page: the program turns the engine's accessibility on when the
    # desktop's is on.
    login = window("Логин")
    for role, name in (("heading", "Вход ВКонтакте"), ("text", "Телефон или e-mail"),
                       ("password text", "Пароль"), ("push button", "Войти")):
        wait_for(f'the login page\'s {role} "{name}" is read', lambda: control(login, role, name))

    press(main, "Добавить")
    dialog = wait_for('the dialog "Добавление параметра"', lambda: window("Добавление параметра"))
    field = wait_for("its text field", lambda: control(dialog, "text"))
    field.set_text_contents("method=getServerTime")
    press(dialog, "OK")
    wait_for("the dialog goes", lambda: not window("Добавление параметра"))

    press(main, "Послать запрос")
    box = wait_for('the box "vkprobe" shows the signed lines', lambda: window("vkprobe"))
    press(box, "OK")
    logged("POST /api.php 200")
    memo = control(main, "text", "Ответ от вк")
    text = wait_for("Memo1 shows the answer", lambda: memo.get_text(0, -1).strip())
    # The service answers XML by default; the text interface ends paragraphs with U+2028.
    try:
        answer = ElementTree.fromstring(text.replace("\u2028", "\n").encode())
    except ElementTree.ParseError:
        raise Failure(f"Memo1 holds no XML: {text!r}")
    if answer.tag != "error" or answer.findtext("error_code") != "5":
        raise Failure(f"the call without a login did not get the error object: {text!r}")


def main():
    global demo
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--demo", default="/usr/bin/vkprobe-demo")
    parser.add_argument("build", nargs="?", help="the build tree that scripts/demo runs")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="vkprobe-wayland-")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    home = os.path.join(work, "home")
    os.mkdir(home)
    started = []
    errors = os.path.join(work, "demo.stderr")
    try:
        with open(os.path.join(work, "weston.log"), "wb") as out:
            started.append(subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--socket=wayland-0", "--width=1280",
                 "--height=1024", "--idle-time=0"], env={"XDG_RUNTIME_DIR": runtime,
                                                         "PATH": os.environ["PATH"]},
                stdout=out, stderr=subprocess.STDOUT))
        wait_for("weston listens", lambda: os.path.exists(os.path.join(runtime, "wayland-0")), 10)
        enable_accessibility()
        env = {"WAYLAND_DISPLAY": "wayland-0", "XDG_RUNTIME_DIR": runtime,
               "XDG_SESSION_TYPE": "wayland", "HOME": home, "LANG": "C.UTF-8",
               "PATH": os.environ["PATH"], "SHELL": "/bin/sh",
               "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]}
        with open(os.path.join(work, "demo.stdout"), "wb") as out, open(errors, "wb") as err:
            demo = subprocess.Popen([args.demo] + ([args.build] if args.build else []), env=env, stdout=out, stderr=err,
                                    stdin=subprocess.DEVNULL, cwd=home, start_new_session=True)
            started.append(demo)
        drive(errors)
        with open(errors, encoding="utf-8", errors="replace") as file:
            foreign = [line for line in file.read().splitlines() if not LOG_LINE.match(line)]
        if foreign:
            raise Failure("standard error holds more than the stand-in's log: " +
                          "\n".join(foreign))
    except Failure as failure:
        print(f"wayland: FAILED: {failure}", file=sys.stderr)
        for name in ("demo.stderr", "demo.stdout", "weston.log"):
            path = os.path.join(work, name)
            if os.path.exists(path):
                with open(path, encoding="utf-8", errors="replace") as file:
                    print(f"--- {name} (end)\n{file.read()[-4000:]}", file=sys.stderr)
        return 1
    finally:
        # The demo, the program and the stand-in are one process group; then the compositor.
        for process in reversed(started):
            if process.poll() is None:
                if process is started[-1] and len(started) > 1:
                    os.killpg(process.pid, signal.SIGTERM)
                else:
                    process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("wayland: vkprobe-demo showed its windows, loaded the login page and sent a call, "
          "standard error holding only the stand-in's log")
    return 0


if __name__ == "__main__":
    sys.exit(main())
