#!/usr/bin/env python3
"""Gives a window the keyboard focus and types into it with the XTEST extension, as a person at the keyboard.

usage: x11_type.py WINDOW_ID TEXT   (DISPLAY names the X server; TEXT is typed, then Return is pressed)
Characters that need Shift on the server's keymap are typed with Shift held.
"""
import ctypes
import sys
import time

RevertToParent = 2
CurrentTime = 0


def main() -> int:
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XKeycodeToKeysym.restype = ctypes.c_ulong
    x11.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    if not display:
        print("cannot open the display", file=sys.stderr)
        return 1
    x11.XSetInputFocus(display, int(sys.argv[1], 16), RevertToParent, CurrentTime)
    x11.XFlush(display)
    time.sleep(0.3)
    shift = x11.XKeysymToKeycode(display, x11.XStringToKeysym(b"Shift_L"))

    def press(keysym: int) -> None:
        code = x11.XKeysymToKeycode(display, keysym)
        shifted = x11.XKeycodeToKeysym(display, code, 0) != keysym
        if shifted:
            xtst.XTestFakeKeyEvent(display, shift, 1, 0)
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
        if shifted:
            xtst.XTestFakeKeyEvent(display, shift, 0, 0)
        x11.XFlush(display)
        time.sleep(0.05)

    for char in sys.argv[2]:
        # Latin-1 characters have their code point as key symbol.
        press(ord(char))
    time.sleep(0.5)  # the location entry completes the typed path as it goes
    press(x11.XStringToKeysym(b"Return"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
