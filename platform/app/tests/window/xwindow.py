"""Drives a program's real window on a virtual X screen, as a person at a desktop would.

    from xwindow import VirtualScreen
    with VirtualScreen(1920, 1080) as screen:
        proc = subprocess.Popen([...], env=screen.env())
        win = screen.find_window(proc.pid)
        win.geometry()                  # (x, y, width, height) in screen pixels
        win.drag(x0, y0, x1, y1)        # left button, window coordinates, a few motion steps
        win.click(x, y); win.key("Up"); win.resize(900, 700)
        win.screenshot("shot.png")      # the window's pixels as PNG; returns an Image
        win.close()                     # the close button's message (WM_DELETE_WINDOW)
        win.wait_for_picture(problem, "the pause panel")   # polls screenshots until problem() is None

A program on a busy machine takes as long as it takes to draw what an action asks for, so a check
never sleeps a guessed time and looks once: wait_until polls until the condition holds, with a
deadline only as a guard against a hang, whose message says what was awaited and what was seen.

Needs Debian's xvfb (Xvfb), xdotool and x11-apps (xwd). The screen has no window manager: the
keyboard goes to the window under the pointer (X's PointerRoot focus), so key() moves the pointer
into the window first; close() sends the delete-window message a window manager would.
"""
import ctypes
import ctypes.util
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

TOOLS = ("Xvfb", "xdotool", "xwd")

# The guard against a hang in every wait: far longer than anything takes on a loaded machine.
WAIT_SECONDS = 60
# How often a wait looks again.
POLL_SECONDS = 0.15


class WaitTimeout(RuntimeError):
    pass


def wait_until(probe, holds, what, timeout=WAIT_SECONDS, describe=repr, fail=None, every=POLL_SECONDS):
    """The first value of probe() for which holds(value) is true, looked at every `every` seconds.
    Past `timeout` seconds: the message "<what>: not within N s (last seen: <describe(last)>)" goes
    to fail(message) when given (the last value is returned should fail return), else a WaitTimeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if holds(value):
            return value
        if time.monotonic() > deadline:
            message = "%s: not within %g s (last seen: %s)" % (what, timeout, describe(value))
            if fail is None:
                raise WaitTimeout(message)
            fail(message)
            return value
        time.sleep(every)


def missing_tools():
    return [t for t in TOOLS if shutil.which(t) is None]


class Image:
    """RGB pixels, rows from the top."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, width, height):
        rows = []
        for row in range(y, y + height):
            start = (row * self.width + x) * 3
            rows.append(self.rgb[start:start + width * 3])
        return Image(width, height, b"".join(rows))

    def write_png(self, path):
        raw = b"".join(b"\x00" + self.rgb[r * self.width * 3:(r + 1) * self.width * 3] for r in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def read_xwd(data):
    """An X window dump (ZPixmap, 24 or 32 bits per pixel, true colour) as an Image."""
    fields = struct.unpack(">25I", data[:100])
    header_size, _version, pixmap_format, _depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unsupported window dump: format %d, %d bits per pixel" % (pixmap_format, bits_per_pixel))
    start = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    if step == 4 and byte_order == 0 and (red_mask, green_mask, blue_mask) == (0xff0000, 0xff00, 0xff):
        # The usual true-colour dump: bytes B G R X per pixel.
        pixels = bytearray()
        for y in range(height):
            pixels += data[start + y * bytes_per_line:start + y * bytes_per_line + width * 4]
        out = bytearray(width * height * 3)
        out[0::3], out[1::3], out[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
        return Image(width, height, bytes(out))
    out = bytearray(width * height * 3)
    o = 0
    for y in range(height):
        row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        if step == 4:
            values = struct.unpack(order + "%dI" % width, row)
        else:
            values = [int.from_bytes(row[i:i + 3], "little" if byte_order == 0 else "big") for i in range(0, len(row), 3)]
        for v in values:
            out[o] = (v & red_mask) >> rs
            out[o + 1] = (v & green_mask) >> gs
            out[o + 2] = (v & blue_mask) >> bs
            o += 3
    return Image(width, height, bytes(out))


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_delete_window(display_name, window):
    """What a window manager sends when the close button is pressed: WM_PROTOCOLS / WM_DELETE_WINDOW."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display " + display_name)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


class Window:
    def __init__(self, screen, wid):
        self.screen, self.wid = screen, wid

    def _xdo(self, *args):
        return self.screen.xdotool(*args)

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        values = {}
        for line in self._xdo("getwindowgeometry", "--shell", str(self.wid)).splitlines():
            if "=" in line:
                k, v = line.split("=", 1)
                values[k] = int(v)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def move_pointer(self, x, y):
        self._xdo("mousemove", "--window", str(self.wid), str(int(round(x))), str(int(round(y))))

    def drag(self, x0, y0, x1, y1, steps=10, seconds=0.3, hold=0.25):
        """A left-button drag in window coordinates: press, `steps` motions along the line over
        `seconds`, `hold` seconds at the end (a program that reads the pointer once a frame sees
        the drag under way even on a slow machine), release."""
        self.move_pointer(x0, y0)
        time.sleep(0.05)
        self._xdo("mousedown", "1")
        for k in range(1, steps + 1):
            time.sleep(seconds / steps)
            self.move_pointer(x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps)
        time.sleep(hold)
        self._xdo("mouseup", "1")

    def click(self, x, y, hold=0.1):
        self.move_pointer(x, y)
        time.sleep(0.05)
        self._xdo("mousedown", "1")
        time.sleep(hold)
        self._xdo("mouseup", "1")

    def key(self, name):
        """Presses and releases the key (an X keysym name: Up, Escape, Return, space, w)."""
        _, _, w, h = self.geometry()
        self.move_pointer(w // 2, h // 2)
        self._xdo("windowfocus", "--sync", str(self.wid))
        self._xdo("key", name)

    def resize(self, width, height):
        self._xdo("windowsize", "--sync", str(self.wid), str(width), str(height))

    def move(self, x, y):
        self._xdo("windowmove", "--sync", str(self.wid), str(x), str(y))

    def screenshot(self, png_path=None):
        """The window's pixels as shown on the screen (read from the root window)."""
        x, y, w, h = self.geometry()
        image = self.screen.screenshot().crop(max(x, 0), max(y, 0), w, h)
        if png_path:
            image.write_png(png_path)
        return image

    def wait_for_picture(self, problem, what, png_path=None, timeout=WAIT_SECONDS, fail=None, every=POLL_SECONDS):
        """The first screenshot for which problem(image) is None (problem, called once a screenshot,
        names what is not yet as awaited); the last one seen is written to png_path, when given,
        either way."""
        seen = []

        def probe():
            image = self.screenshot()
            seen[:] = [image]
            return image, problem(image)

        try:
            image, _ = wait_until(probe, lambda v: v[1] is None, what, timeout, describe=lambda v: v[1], fail=fail,
                                  every=every)
        finally:
            if png_path and seen:
                seen[0].write_png(png_path)
        return image

    def wait_for_geometry(self, holds, what, timeout=WAIT_SECONDS, fail=None):
        """The window's geometry once holds((x, y, width, height)): what the window manager (or the
        X server) reports after a resize or a move."""
        return wait_until(self.geometry, holds, what, timeout, fail=fail)

    def close(self):
        send_delete_window(self.screen.display, self.wid)


class VirtualScreen:
    """An Xvfb server on a free display number, ended when the block ends."""

    def __init__(self, width=1920, height=1080, depth=24):
        self.width, self.height, self.depth = width, height, depth
        self.display = None
        self._server = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx%d" % (self.width, self.height, self.depth),
             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as f:
            while not number.endswith(b"\n"):
                c = f.read(1)
                if not c:
                    break
                number += c
        if not number.strip():
            self.__exit__(None, None, None)
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        if self._server is not None:
            self._server.terminate()
            try:
                self._server.wait(10)
            except subprocess.TimeoutExpired:
                self._server.kill()
                self._server.wait()
            self._server = None

    def env(self, base=None):
        """The environment for a program on this screen: DISPLAY set, Wayland's unset."""
        env = dict(os.environ if base is None else base)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def xdotool(self, *args):
        done = subprocess.run(["xdotool"] + list(args), env=self.env(), capture_output=True, text=True, timeout=30)
        if done.returncode != 0:
            raise RuntimeError("xdotool %s: %s" % (" ".join(args), done.stderr.strip()))
        return done.stdout

    def find_window(self, pid, timeout=60, name=None):
        """The visible top-level window of process `pid` (or named `name`), waiting for it to show."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            args = ["search", "--onlyvisible"] + (["--name", name] if name else ["--pid", str(pid)])
            done = subprocess.run(["xdotool"] + args, env=self.env(), capture_output=True, text=True, timeout=30)
            ids = [int(v) for v in done.stdout.split()]
            if ids:
                return Window(self, ids[-1])
            time.sleep(0.2)
        raise RuntimeError("no window of process %d showed within %d s" % (pid, timeout))

    def screenshot(self):
        """The whole screen."""
        with tempfile.NamedTemporaryFile(suffix=".xwd") as f:
            subprocess.run(["xwd", "-root", "-silent", "-out", f.name], env=self.env(), check=True, timeout=60)
            with open(f.name, "rb") as r:
                return read_xwd(r.read())
