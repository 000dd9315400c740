#!/usr/bin/python3
"""Reads LinkDex from outside through the desktop's accessibility bus, as a
screen reader does, and drives it with real X keys: the toolbar's buttons by
name, the message line's texts and the events that announce them, a box's
text, the entry dialog's fields by label, a choice list as a menu, and the
lines of the index listing in the list viewer.

Run with DISPLAY and DBUS_SESSION_BUS_ADDRESS of the program's session.
Every wait polls with a generous bound; a failure says what was missing."""

import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The bindings call the interface getters Qt's bridge still answers deprecated.
warnings.simplefilter("ignore", DeprecationWarning)
BOUND_SECONDS = 30
TOOLBAR = [
    "URL", "Read", "Write", "View", "Print", "Size", "Clear", "Input", "Modify",
    "Find", "Sort", "Utils", "About", "DOS", "to Clipboard", "from Clipboard",
    "Help", "ASCII", "Exit",
]
passed = 0


def fail(message):
    print(f"screen reader: {message}", file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    global passed
    if not condition:
        fail(message)
    passed += 1


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def pump(seconds=0.05):
    """Lets the bus deliver events for a moment."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def wait_until(what, find):
    """Polls find() until it gives something, within the bound."""
    end = time.monotonic() + BOUND_SECONDS
    while time.monotonic() < end:
        try:
            found = find()
        except GLib.Error:
            found = None  # an object that went away while it was read
        if found:
            return found
        pump(0.1)
    fail(f"never saw {what}")


def children(node):
    out = []
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            out.append(child)
    return out


def walk(node, depth=0, limit=12):
    yield node
    if depth < limit:
        for child in children(node):
            yield from walk(child, depth + 1, limit)


def application():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app.get_name() == "LinkDex":
            return app
    return None


def window_named(title):
    app = application()
    if app is None:
        return None
    for frame in children(app):
        if frame.get_name() == title:
            return frame
    return None


def role(node):
    return node.get_role_name()


def first(node, test):
    for n in walk(node):
        if test(n):
            return n
    return None


def wait_active(what):
    """A bare X server has no window manager to give the keys back to the
    window under a closed one: do its part, and wait until it is done."""
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{what}$",
                    "windowfocus", "--sync"], check=True, capture_output=True, timeout=BOUND_SECONDS)


def press(button):
    names = [button.get_action_name(i) for i in range(button.get_n_actions())]
    for i, name in enumerate(names):
        if name.lower() in ("press", "click"):
            button.do_action(i)
            return
    fail(f"the button {button.get_name()!r} cannot be pressed, only {names}")


class Heard:
    """The name changes and alerts the program announced."""

    def __init__(self):
        self.events = []
        self.listener = Atspi.EventListener.new(self.on_event)
        for kind in ("object:", "window:"):
            self.listener.register(kind)

    def on_event(self, event):
        # Qt sends the changed object, not its new name: read the name now,
        # while the message stands, as a reader does.
        try:
            description = event.source.get_description()
            name = event.source.get_name()
            kind = role(event.source)
        except GLib.Error:
            description, name, kind = "", "", ""
        self.events.append((event.type, description, name, kind, event.source))

    def wait_for(self, what, test):
        end = time.monotonic() + BOUND_SECONDS
        while time.monotonic() < end:
            found = next((e for e in self.events if test(e)), None)
            if found:
                return found
            pump(0.1)
        fail(f"never heard {what}; heard {self.events[-20:]}")


def main():
    heard = Heard()
    frame = wait_until("the main window on the bus", lambda: window_named("LinkDex v3.3"))
    check(role(frame) == "frame", f"the main window reads as a {role(frame)}")

    # The 19 toolbar buttons, in their order, by name and help.
    bar = wait_until("the toolbar", lambda: first(frame, lambda n: role(n) == "tool bar"))
    buttons = [b for b in children(bar) if role(b) == "push button" and b.get_name() != "More buttons"]
    names = [b.get_name() for b in buttons]
    check(names == TOOLBAR, f"the toolbar buttons read {names}")
    check(buttons[5].get_description() == "Size of index file in memory",
          f"Size is described as {buttons[5].get_description()!r}")

    # The status strip's three panels.
    strip = wait_until("the status bar", lambda: first(frame, lambda n: role(n) == "status bar"))
    panels = [p.get_description() for p in children(strip)]
    check(panels == ["Message line", "Date", "Time"], f"the status panels are {panels}")
    time_panel = children(strip)[2]
    check(len(time_panel.get_name()) == 8 and time_panel.get_name()[2] == ":",
          f"the time panel reads {time_panel.get_name()!r}")

    # A command pressed as a reader presses it: its message is announced.
    press(buttons[5])
    said = heard.wait_for("Size's message announced", lambda e: e[0].endswith("accessible-name")
                          and e[2].startswith("Web Files in memory: 60  Room left: "))
    check(said[1] == "Message line", f"the message came from {said[1]!r}")
    print(f"screen reader: heard {said[2]!r}")

    # A red message by keys: an empty e-mail index.
    key("e")
    wait_until("the first button named Email", lambda: buttons[0].get_name() == "Email")
    key("z")
    heard.wait_for("the red message announced", lambda e: e[0].endswith("accessible-name")
                   and e[2] == "Size - No E-MAIL data in Memory!")
    key("u")
    wait_until("the first button named URL again", lambda: buttons[0].get_name() == "URL")

    # A box's text and its buttons; No leaves everything as it was.
    key("k")
    box = wait_until("the Klear box", lambda: window_named("LinkDex v3.3 - Klear"))
    texts = [n.get_name() for n in walk(box) if role(n) == "label" and n.get_name()]
    check("Klear WEB.IDX from Memory?" in texts, f"the box reads {texts}")
    box_buttons = [n for n in walk(box) if role(n) == "push button"]
    check(sorted(b.get_name() for b in box_buttons) == ["No", "Yes"],
          f"the box's buttons are {[b.get_name() for b in box_buttons]}")
    press(next(b for b in box_buttons if b.get_name() == "No"))
    wait_until("the box to close", lambda: window_named("LinkDex v3.3 - Klear") is None)
    wait_active("LinkDex v3.3")

    # The entry dialog's fields by their labels, with their limits.
    key("i")
    dialog = wait_until("the entry dialog",
                        lambda: window_named("LinkDex v3.3 - INPUT [Web Sites]"))
    check(role(dialog) == "dialog", f"the entry dialog reads as a {role(dialog)}")
    fields = [n for n in walk(dialog) if role(n) == "text"]
    labels = [f.get_name() for f in fields]
    check(labels == ["Name", "Address", "What?"], f"the entry fields are named {labels}")
    limits = [f.get_description() for f in fields]
    check(all(d.startswith("At most ") and d.endswith(" characters") for d in limits),
          f"the fields' limits read {limits}")
    cancel = next((n for n in walk(dialog) if role(n) == "push button" and n.get_name() == "Cancel"), None)
    check(cancel is not None, "the entry dialog has no Cancel button by name")
    key("alt+c")
    wait_until("the entry dialog to close",
               lambda: window_named("LinkDex v3.3 - INPUT [Web Sites]") is None)
    wait_active("LinkDex v3.3")

    # The View choice list as a menu with its lines, then the index listing.
    # Popups are no children of the application: a reader meets the
    # choice list when it is shown.
    heard.events.clear()
    key("v")
    shown = heard.wait_for("the View choice list shown", lambda e: e[0] == "object:state-changed:showing"
                           and e[3] == "popup menu")
    menu = shown[4]
    lines = [c.get_name() for c in children(menu) if role(c) == "menu item"]
    check("IndeX" in lines and "Item" in lines, f"the View list reads {lines}")
    key("x")
    document = wait_until("the index listing", lambda: first(
        application(), lambda n: role(n) == "document frame" and n.get_text_iface() is not None))
    text = document.get_text_iface()
    shown = text.get_text(0, -1).split("\n")
    check(len(shown) >= 5, f"the listing shows {shown}")
    check(shown[0].split() == ["1", "Site", "1", "https://site1.example/", "Entry", "number", "1"],
          f"the listing's lines are {shown[:5]}")
    check(document.get_name() == "LINKDEX.TMP", f"the listing is named {document.get_name()!r}")
    caret = text.get_caret_offset()
    current = text.get_text_at_offset(caret, Atspi.TextBoundaryType.LINE_START).content.rstrip("\n")
    check(current == shown[0], f"the caret's line reads {current!r}, the top {shown[0]!r}")
    print(f"screen reader: listing line {current!r}")
    heard.events.clear()
    key("Down")
    heard.wait_for("the next line announced", lambda e: e[0] == "object:text-caret-moved")
    wait_until("the second line on top",
               lambda: text.get_text(0, -1).split("\n")[0] == shown[1])
    key("Escape")
    wait_until("the listing to close", lambda: first(
        application(), lambda n: role(n) == "document frame") is None)

    print(f"screen reader: {passed} checks passed")


if __name__ == "__main__":
    main()
