#!/usr/bin/python3
"""Finds controls of a running application through AT-SPI, as a screen reader would: usage
atspi_locate.py APPLICATION NAME [NAME...]. For each name, waits until a showing button, check
box or tab of that name is on the bus and prints "NAME<TAB>x y w h", its frame in screen
pixels; a name written NAME=checked waits until that control is also checked. Exits non-zero,
naming it, when one does not appear."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

LIMIT = 90  # seconds for anything to appear; checked as conditions, never slept out
ROLES = (
    Atspi.Role.PUSH_BUTTON,
    Atspi.Role.TOGGLE_BUTTON,
    Atspi.Role.CHECK_BOX,
    Atspi.Role.RADIO_BUTTON,
    Atspi.Role.PAGE_TAB,
)


def until(condition, limit=LIMIT):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return None


def applications(name):
    desktop = Atspi.get_desktop(0)
    found = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            found.append(app)
    return found


def find(node, name, depth=0):
    if node is None or depth > 40:
        return None
    try:
        states = node.get_state_set()
        if depth > 0 and not states.contains(Atspi.StateType.SHOWING):
            return None
        if node.get_name() == name and node.get_role() in ROLES:
            return node
        for i in range(node.get_child_count()):
            found = find(node.get_child_at_index(i), name, depth + 1)
            if found is not None:
                return found
    except gi.repository.GLib.Error:
        return None
    return None


def located(application, name, checked=False):
    for app in applications(application):
        node = find(app, name)
        if node is None:
            continue
        try:
            if checked and not node.get_state_set().contains(Atspi.StateType.CHECKED):
                continue
        except gi.repository.GLib.Error:
            continue
        try:
            frame = node.get_extents(Atspi.CoordType.SCREEN)
        except gi.repository.GLib.Error:
            continue
        if frame.width > 0 and frame.height > 0:
            return frame
    return None


def main():
    if len(sys.argv) < 3:
        print("usage: atspi_locate.py APPLICATION NAME [NAME...]")
        return 2
    application = sys.argv[1]
    for asked in sys.argv[2:]:
        checked = asked.endswith("=checked")
        name = asked[: -len("=checked")] if checked else asked
        frame = until(lambda: located(application, name, checked))
        if frame is None:
            print(f"no showing control named {name!r} in {application!r}" + (", checked" if checked else ""))
            return 1
        print(f"{asked}\t{frame.x} {frame.y} {frame.width} {frame.height}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
