#!/usr/bin/env python3
"""The main window on screen after start: the time from starting the program in a program
folder until the X server maps its main window, median of several starts. Needs an X
display (Xvfb); watches the root window for the mapping, so nothing polls.

    DISPLAY=:71 bench/window_start.py PROGRAM FOLDER [RUNS]
"""
import ctypes
import select
import statistics
import subprocess
import sys
import time

x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
for name in ("XDefaultRootWindow", "XConnectionNumber", "XPending", "XFlush"):
    getattr(x, name).argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY = 1 << 19
TITLE = "Фактические расходы"


def one_start(display, program, folder):
    """Milliseconds until the window titled TITLE was mapped."""
    root = x.XDefaultRootWindow(display)
    x.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY)
    x.XFlush(display)
    event = (ctypes.c_long * 24)()
    maps = {}
    t0 = time.perf_counter()
    p = subprocess.Popen([program], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.perf_counter() - t0 < 5:
            if not x.XPending(display):
                select.select([x.XConnectionNumber(display)], [], [], 0.02)
                # The title is set by then; the window is the one mapped first with it.
                if maps and any(TITLE in title(w) for w in maps):
                    break
                continue
            x.XNextEvent(display, event)
            if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] == MAP_NOTIFY:
                maps.setdefault(event[5], (time.perf_counter() - t0) * 1e3)  # XMapEvent.window
        shown = [ms for w, ms in maps.items() if TITLE in title(w)]
        if not shown:
            sys.exit("the main window was not shown")
        return shown[0]
    finally:
        p.kill()
        p.wait()


def title(window):
    r = subprocess.run(["xdotool", "getwindowname", str(window)], capture_output=True, text=True)
    return r.stdout.strip()


def main():
    program, folder = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    one_start(display, program, folder)  # the libraries and the folder in the page cache
    times = [one_start(display, program, folder) for _ in range(runs)]
    print(f"main window mapped after start: median {statistics.median(times):.1f} ms, "
          f"min {min(times):.1f}, max {max(times):.1f} ({runs} starts)")


main()
