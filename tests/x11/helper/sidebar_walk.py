#!/usr/bin/python3
"""Walks Kelvoran's sidebar through AT-SPI as a screen reader would: finds each page by its
name, runs its default action and checks that the page opened (the button then says it is the
current page). Prints what it found; exits non-zero on the first page that does not open."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

PAGES = ["Library", "Step guides", "Favorites", "New capture"]
LIMIT = 60  # seconds for anything to appear; checked as conditions, never slept out


def until(condition, limit=LIMIT):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return None


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Kelvoran":
            return app
    return None


def find(node, name, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if node.get_name() == name and node.get_role() in (
            Atspi.Role.PUSH_BUTTON,
            Atspi.Role.TOGGLE_BUTTON,
            Atspi.Role.CHECK_BOX,
            Atspi.Role.PAGE_TAB,
        ):
            return node
        for i in range(node.get_child_count()):
            found = find(node.get_child_at_index(i), name, depth + 1)
            if found is not None:
                return found
    except gi.repository.GLib.Error:
        return None
    return None


def main():
    app = until(application)
    if app is None:
        print("Kelvoran is not on the accessibility bus")
        return 1
    for page in PAGES:
        button = until(lambda: find(app, page))
        if button is None:
            print(f"no page named {page!r}")
            return 1
        role = button.get_role()
        if role not in (Atspi.Role.PUSH_BUTTON, Atspi.Role.PAGE_TAB):
            print(f"{page!r} is a {role.value_nick}, not a button or page tab")
            return 1
        action = button.get_action_iface()
        if action is None or action.get_n_actions() == 0:
            print(f"{page!r} offers no action")
            return 1
        name = action.get_action_name(0)
        action.do_action(0)
        if not until(lambda: button.get_description() == "Current page", 10):
            print(f"{page!r}: its action {name!r} did not open the page")
            return 1
        print(f"{page!r}: {role.value_nick}, {name!r} opened it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
