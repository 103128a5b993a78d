"""Drives the real window as assistive technology does: through the desktop's accessibility bus
(AT-SPI), which the web view fills with the page's roles and names. Reads one JSON request a line
on standard input and answers one JSON line each on standard output:

  {"op": "press", "name": N, "role": R?}  runs the default action of the element named N
  {"op": "focus", "name": N, "role": R?}  gives it the keyboard focus
  {"op": "find", "name": N, "role": R?}   whether it is there
  {"op": "names"}                          every named element as [role, name]

An element not found answers {"ok": false}; the caller waits for the state it needs and asks
again. Run with Debian's python3 and its Atspi bindings (python3-gi, gir1.2-atspi-2.0)."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

APPLICATION = sys.argv[1] if len(sys.argv) > 1 else "mentorvale"


def elements():
    desktop = Atspi.get_desktop(0)
    found = []

    def walk(node, depth):
        found.append(node)
        if depth > 80:
            return
        try:
            count = node.get_child_count()
        except Exception:
            return
        for index in range(count):
            child = node.get_child_at_index(index)
            if child is not None:
                walk(child, depth + 1)

    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_name() == APPLICATION:
            walk(application, 0)
    return found


def describe(node):
    try:
        return node.get_role_name(), node.get_name()
    except Exception:
        return None, None


def matching(request):
    for node in elements():
        role, name = describe(node)
        if name == request["name"] and request.get("role") in (None, role):
            yield node


def answer(request):
    op = request["op"]
    if op == "names":
        return {"ok": True, "value": [list(describe(node)) for node in elements() if describe(node)[1]]}
    for node in matching(request):
        if op == "find":
            return {"ok": True}
        if op == "press" and node.get_n_actions() > 0:
            return {"ok": bool(node.do_action(0))}
        if op == "focus":
            return {"ok": bool(Atspi.Component.grab_focus(node))}
    return {"ok": False}


for line in sys.stdin:
    try:
        reply = answer(json.loads(line))
    except Exception as error:  # a node gone while it was read: the caller asks again
        reply = {"ok": False, "error": str(error)}
    sys.stdout.write(json.dumps(reply) + "\n")
    sys.stdout.flush()
