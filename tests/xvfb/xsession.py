"""A private X server (Xvfb) and a person at it (xdotool), for tests that use qxhost's
windows as people do.

XServer starts Xvfb on a display number it chooses itself (-displayfd: other programs
may run X servers on this machine at the same time), waits for its socket and stops it
by its pid. Desktop finds windows by their titles, waits for them to take the keyboard,
types and presses keys, and takes screenshots of what the screen shows. The server runs
no window manager: where one would give the keyboard back to a window whose dialog
closed, Desktop.closed does it.
"""
import ctypes
import os
import re
import select
import subprocess
import time


class Failure(Exception):
    """A step of a journey did not happen as a person would see it happen."""


def stop(process):
    """Ends a process this suite started (by its pid), killing it when it does not end."""
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class XServer:
    def __init__(self, width=1280, height=900):
        self.width = width
        self.height = height
        self.process = None
        self.display = None

    def __enter__(self):
        read, write = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-noreset", "-dpi", "96",
                 "-screen", "0", "%dx%dx24" % (self.width, self.height)],
                pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        except FileNotFoundError:
            os.close(read)
            os.close(write)
            raise Failure("Xvfb is not installed (scripts/setup installs xvfb and xdotool)")
        os.close(write)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None:
                os.close(read)
                self.stop()
                raise Failure("Xvfb did not start: " + self.error())
            ready, _, _ = select.select([read], [], [], left)
            if ready:
                chunk = os.read(read, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        socket = "/tmp/.X11-unix/X" + number.decode().strip()
        while not os.path.exists(socket):
            if time.monotonic() > deadline:
                self.stop()
                raise Failure("Xvfb gave display %s but no socket %s" % (self.display, socket))
            time.sleep(0.02)
        return self

    def error(self):
        if self.process and self.process.stderr and self.process.poll() is not None:
            return self.process.stderr.read().decode(errors="replace").strip()
        return ""

    def stop(self):
        stop(self.process)
        if self.process and self.process.stderr:
            self.process.stderr.close()

    def __exit__(self, *exc):
        self.stop()


# Keysyms a journey presses by name or types as ASCII: their keys stay as they are.
def _kept(keysym):
    return (0x20 <= keysym <= 0x7E or keysym in (0xFF08, 0xFF09, 0xFF0D, 0xFF1B, 0xFFFF, 0xFF67, 0xFF7E,
                                                 0xFF8D, 0xFE03) or 0xFF50 <= keysym <= 0xFF58
            or 0xFFE1 <= keysym <= 0xFFEE)


# Keypad and ISO keys have key types of their own (levels chosen by Num Lock, dead keys):
# a character bound there does not type as itself.
def _special(keysym):
    return 0xFF80 <= keysym <= 0xFFBD or 0xFE00 <= keysym <= 0xFEFF


def bind_characters(display, characters):
    """Gives every character a key of its own before the program starts (the same with
    Shift and without), on keys the journeys never press. xdotool would otherwise bind
    a spare key for each character while typing, and a program that is opening a popup
    at that moment can read the key before it learns the new binding: the character is
    lost. Characters left over are bound by xdotool as usual."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise Failure("cannot connect to the X server %s" % display)
    try:
        low, high, width = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(ctypes.c_void_p(connection), ctypes.byref(low), ctypes.byref(high))
        count = high.value - low.value + 1
        mapping = x11.XGetKeyboardMapping(ctypes.c_void_p(connection), ctypes.c_ubyte(low.value), count,
                                          ctypes.byref(width))
        keys = []
        for index in range(count):
            syms = [mapping[index * width.value + level] for level in range(width.value)]
            if any(syms) and not any(_kept(sym) or _special(sym) for sym in syms):
                keys.append(low.value + index)
        x11.XFree(mapping)
        wanted = sorted(set(c for c in characters if ord(c) > 0x7E))
        for key, character in zip(keys, wanted):
            sym = ord(character) if ord(character) <= 0xFF else 0x1000000 + ord(character)
            array = (ctypes.c_ulong * 2)(sym, sym)
            x11.XChangeKeyboardMapping(ctypes.c_void_p(connection), key, 2, array, 1)
        x11.XSync(ctypes.c_void_p(connection), 0)
    finally:
        x11.XCloseDisplay(ctypes.c_void_p(connection))


class _XSelectionEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xselection", _XSelectionEvent), ("pad", ctypes.c_long * 24)]


def read_clipboard(display, timeout=5):
    """The text the program put on the clipboard (CLIPBOARD as UTF8_STRING), read as another
    X client reads it: a window of its own asks the owner to convert it into a property."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise Failure("cannot connect to the X server %s" % display)
    c = ctypes.c_void_p(connection)
    try:
        root = x11.XDefaultRootWindow(c)
        window = x11.XCreateSimpleWindow(c, ctypes.c_ulong(root), 0, 0, 1, 1, 0, 0, 0)
        clipboard = x11.XInternAtom(c, b"CLIPBOARD", 0)
        utf8 = x11.XInternAtom(c, b"UTF8_STRING", 0)
        target = x11.XInternAtom(c, b"QX_CLIPBOARD", 0)
        x11.XConvertSelection(c, ctypes.c_ulong(clipboard), ctypes.c_ulong(utf8), ctypes.c_ulong(target),
                              ctypes.c_ulong(window), 0)
        x11.XFlush(c)
        event = _XEvent()
        deadline = time.monotonic() + timeout
        while True:
            if x11.XPending(c):
                x11.XNextEvent(c, ctypes.byref(event))
                if event.type == 31:  # SelectionNotify
                    break
            elif time.monotonic() > deadline:
                raise Failure("nobody answered for the clipboard")
            else:
                time.sleep(0.02)
        if event.xselection.property == 0:
            return ""
        kind, size = ctypes.c_ulong(), ctypes.c_int()
        items, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        x11.XGetWindowProperty(c, ctypes.c_ulong(window), ctypes.c_ulong(target), 0, 1 << 20, 1, 0,
                               ctypes.byref(kind), ctypes.byref(size), ctypes.byref(items), ctypes.byref(after),
                               ctypes.byref(data))
        text = bytes(data[:items.value]).decode("utf-8", errors="replace") if data else ""
        if data:
            x11.XFree(data)
        x11.XDestroyWindow(c, ctypes.c_ulong(window))
        return text
    finally:
        x11.XCloseDisplay(c)


class Desktop:
    """xdotool on one display. Windows are X window ids (text)."""

    def __init__(self, display):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display)

    def xdotool(self, *args, check=True):
        try:
            result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("xdotool %s did not answer" % " ".join(args))
        if check and result.returncode != 0 and result.stderr.strip():
            raise Failure("xdotool %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout.strip()

    def windows(self, title):
        """The shown windows whose whole title is `title`."""
        found = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(title), check=False)
        return [w for w in found.split() if w]

    def title(self, window):
        return self.xdotool("getwindowname", window, check=False)

    def focused(self):
        return self.xdotool("getwindowfocus", check=False)

    def wait(self, what, test, timeout):
        deadline = time.monotonic() + timeout
        while True:
            value = test()
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure("waited %.0f s for %s" % (timeout, what))
            time.sleep(0.05)

    def wait_window(self, title, timeout=30, besides=()):
        """A shown window titled `title` other than those in `besides`, once it has the
        keyboard (a modal window takes it when it opens)."""
        def new_one():
            for window in self.windows(title):
                if window not in besides:
                    return window
            return None
        window = self.wait("a window “%s”" % title, new_one, timeout)
        self.has_keyboard(window)
        return window

    def has_keyboard(self, window, timeout=10):
        """Waits until the window has kept the keyboard for a moment: the program may still
        be handing it from one of its windows to another."""
        since = [None]

        def steady():
            if self.focused() != window:
                since[0] = None
                return False
            since[0] = since[0] or time.monotonic()
            return time.monotonic() - since[0] >= 0.15
        self.wait("“%s” to have the keyboard" % self.title(window), steady, timeout)

    def wait_gone(self, window, timeout=30):
        self.wait("window %s to close" % window, lambda: not self.is_shown(window), timeout)

    def closed(self, window, owner, timeout=30):
        """Waits for a modal window to close, and gives the keyboard back to the window it
        belonged to, as a window manager does (the server has none: without one the X
        keyboard focus would stay nowhere)."""
        self.wait_gone(window, timeout)
        if self.focused() != owner:
            self.xdotool("windowfocus", "--sync", owner, check=False)
        self.has_keyboard(owner)

    def is_shown(self, window):
        return window in self.xdotool("search", "--onlyvisible", "--name", ".", check=False).split()

    def key(self, *keys):
        for key in keys:
            self.xdotool("key", "--delay", "30", key)

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)

    def replace_text(self, text):
        """The focused field's text replaced by `text`."""
        self.key("ctrl+a", "BackSpace")
        self.type(text)

    def copied(self):
        """What the focused field holds: all of it selected and copied, read from the clipboard."""
        self.key("ctrl+a", "ctrl+c")
        time.sleep(0.2)
        return read_clipboard(self.display)

    def click(self, window, x, y):
        """A click of the left button at a point of the window (pixels from its top left)."""
        self.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

    def pick(self, text):
        """In the focused drop-down list: open it, find the item by typing its text, take it."""
        self.key("alt+Down")
        time.sleep(0.15)
        self.type(text)
        self.key("Return")

    def screenshot(self, path, window="root"):
        # import waits for a window that is not there.
        if window != "root" and not self.is_shown(window):
            raise Failure("no window %s to take a picture of" % window)
        # A window's picture is cut from the screen, not read from the window: a popup
        # over it (the file name's completion list, an open drop-down) is another window,
        # which the window's own contents show as black.
        crop = []
        if window != "root":
            geometry = dict(line.split("=", 1) for line in
                            self.xdotool("getwindowgeometry", "--shell", window).split())
            crop = ["-crop", "%sx%s+%s+%s" % (geometry["WIDTH"], geometry["HEIGHT"], geometry["X"], geometry["Y"]),
                    "+repage"]
        try:
            subprocess.run(["import", "-window", "root"] + crop + [path], env=self.env, check=True, timeout=20,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except (subprocess.TimeoutExpired, subprocess.CalledProcessError):
            raise Failure("no screenshot of window %s" % window)
        return path
