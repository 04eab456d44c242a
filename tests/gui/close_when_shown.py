#!/usr/bin/env python3
"""Runs a program on the X display in DISPLAY, waits for its window, asks
the window to close as a window manager's close button does (a
WM_DELETE_WINDOW message), and ends with the program's exit status: 0 only
when the window showed, closed when asked and the program ended well.

    close_when_shown.py [--show-within S] [--close-within S] COMMAND [ARGS...]

The window is the program's by its _NET_WM_PID, so the command must become
the program (exec), as ./run.sh does. Only the standard library: libX11 is
called through ctypes.
"""
import argparse
import ctypes
import ctypes.util
import subprocess
import sys
import time

X = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
Window = Atom = ctypes.c_ulong
IS_VIEWABLE = 2
CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]


class WindowAttributes(ctypes.Structure):
    # Of XWindowAttributes only what comes before map_state is needed to
    # reach it; the rest is room.
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("rest", ctypes.c_long * 16)]


X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = Window
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XInternAtom.restype = Atom
X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
X.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                         ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
X.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
                                 ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
X.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(WindowAttributes)]
X.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
X.XFree.argtypes = [ctypes.c_void_p]
X.XFlush.argtypes = [ctypes.c_void_p]
X.XCloseDisplay.argtypes = [ctypes.c_void_p]


def pid_of(display, window, net_wm_pid):
    actual_type, actual_format = Atom(), ctypes.c_int()
    items, after = ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.POINTER(ctypes.c_ubyte)()
    cardinal = 6  # XA_CARDINAL
    if X.XGetWindowProperty(display, window, net_wm_pid, 0, 1, 0, cardinal, ctypes.byref(actual_type),
                            ctypes.byref(actual_format), ctypes.byref(items), ctypes.byref(after),
                            ctypes.byref(data)) != 0 or not data:
        return None
    try:
        return ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[0] if items.value == 1 else None
    finally:
        X.XFree(data)


def shown_windows_of(display, pid, net_wm_pid):
    """The viewable top-level windows of process pid (no window manager:
    they are the root's children)."""
    root, parent = Window(), Window()
    children = ctypes.POINTER(Window)()
    count = ctypes.c_uint()
    if not X.XQueryTree(display, X.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                        ctypes.byref(children), ctypes.byref(count)):
        return []
    found = []
    try:
        for i in range(count.value):
            window = children[i]
            attributes = WindowAttributes()
            if not X.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
                continue
            if attributes.map_state == IS_VIEWABLE and pid_of(display, window, net_wm_pid) == pid:
                found.append(window)
    finally:
        if children:
            X.XFree(children)
    return found


def ask_to_close(display, window):
    event = Event()
    event.message.type = CLIENT_MESSAGE
    event.message.window = window
    event.message.message_type = X.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.message.format = 32
    event.message.data[0] = X.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.message.data[1] = 0  # CurrentTime
    X.XSendEvent(display, window, 0, NO_EVENT_MASK, ctypes.byref(event))
    X.XFlush(display)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--show-within", type=float, default=120.0)
    parser.add_argument("--close-within", type=float, default=20.0)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    if not options.command:
        parser.error("no command")
    display = X.XOpenDisplay(None)
    if not display:
        print("close_when_shown.py: cannot open the display", file=sys.stderr)
        return 1
    net_wm_pid = X.XInternAtom(display, b"_NET_WM_PID", 0)
    program = subprocess.Popen(options.command)
    try:
        end = time.monotonic() + options.show_within
        windows = []
        while not windows:
            if program.poll() is not None:
                print(f"close_when_shown.py: ended with status {program.returncode} before its window showed",
                      file=sys.stderr)
                return program.returncode or 1
            if time.monotonic() > end:
                print(f"close_when_shown.py: no window within {options.show_within:g} s", file=sys.stderr)
                return 1
            time.sleep(0.1)
            windows = shown_windows_of(display, program.pid, net_wm_pid)
        # The window takes its first events once it is up: a moment more.
        time.sleep(1.0)
        for window in windows:
            ask_to_close(display, window)
        try:
            status = program.wait(timeout=options.close_within)
        except subprocess.TimeoutExpired:
            print(f"close_when_shown.py: the window did not close within {options.close_within:g} s of being asked",
                  file=sys.stderr)
            return 1
        if status != 0:
            print(f"close_when_shown.py: closed, but ended with status {status}", file=sys.stderr)
        return status
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        X.XCloseDisplay(display)


if __name__ == "__main__":
    sys.exit(main())
