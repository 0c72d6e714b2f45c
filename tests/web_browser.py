"""Headless Chromium driven over the DevTools protocol, for the web page's browser test and its
pictures: a page is opened, clicked and typed into as a person would, and read back as the
browser shows it.

The protocol runs on a pipe (--remote-debugging-pipe: the browser reads commands from its
descriptor 3 and writes to its descriptor 4, each message JSON ended by a NUL byte), so nothing
listens on any port. The browser runs in a process group of its own with a new, empty profile;
close() ends the group by the browser's pid and removes the profile, also after a failure.
"""

import base64
import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time


def find_chromium():
    """The browser's path: $SONAVEX_CHROMIUM, else chromium (or its other names) on the PATH."""
    named = os.environ.get("SONAVEX_CHROMIUM")
    if named:
        return named if os.access(named, os.X_OK) else None
    for name in ("chromium", "chromium-browser", "google-chrome", "google-chrome-stable"):
        path = shutil.which(name)
        if path:
            return path
    return None


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, chromium, log_path=os.devnull, width=1280, height=900):
        self.profile = tempfile.mkdtemp(prefix="sonavex-chromium-")
        self.events = []
        self.buffer = b""
        self.next_id = 0
        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-pipe", "--hide-scrollbars",
                "--force-color-profile=srgb", "--lang=en-US", "--window-size=%d,%d" % (width, height),
                "about:blank"]
        # The sandbox needs an unprivileged user; as root Chromium refuses to start with it.
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        commands_read, self.commands = os.pipe()
        self.replies, replies_write = os.pipe()

        def descriptors():
            # Through fresh numbers first, so that neither lands on the other's place.
            read_copy, write_copy = os.dup(commands_read), os.dup(replies_write)
            os.dup2(read_copy, 3)
            os.dup2(write_copy, 4)

        log = open(log_path, "ab")
        try:
            self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            pass_fds=(3, 4), preexec_fn=descriptors,
                                            start_new_session=True)
        finally:
            log.close()
            os.close(commands_read)
            os.close(replies_write)

    def close(self):
        try:
            if self.process.poll() is None:
                try:
                    self.send("Browser.close")
                except (OSError, BrowserError):
                    pass
                try:
                    self.process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    pass
            # Its renderers and helpers are in its group.
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
            self.process.wait()
        finally:
            for fd in (self.commands, self.replies):
                try:
                    os.close(fd)
                except OSError:
                    pass
            shutil.rmtree(self.profile, ignore_errors=True)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self.commands, data):]
        return self.next_id

    def receive(self, timeout):
        """The next message, or None when none came within timeout seconds."""
        deadline = time.monotonic() + timeout
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.replies], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.replies, 1 << 20)
            if not chunk:
                raise BrowserError("the browser closed its pipe (exit code %s)" % self.process.poll())
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None, timeout=30):
        number = self.send(method, params, session)
        deadline = time.monotonic() + timeout
        while True:
            message = self.receive(max(0, deadline - time.monotonic()))
            if message is None:
                raise BrowserError("no answer to %s in %d s" % (method, timeout))
            if message.get("id") == number:
                if "error" in message:
                    raise BrowserError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.keep(message)

    def keep(self, event):
        self.events.append(event)
        # A dialog (alert) would hold the page until answered: it is kept, for the test to see,
        # and dismissed.
        if event["method"] == "Page.javascriptDialogOpening":
            self.send("Page.handleJavaScriptDialog", {"accept": False}, event.get("sessionId"))

    def pump(self, seconds):
        """Takes the events that arrive within seconds."""
        deadline = time.monotonic() + seconds
        while True:
            message = self.receive(max(0, deadline - time.monotonic()))
            if message is None:
                return
            if "method" in message:
                self.keep(message)

    def new_page(self):
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})
        return Page(self, session["sessionId"])


class Page:
    """One tab: every event of its session is kept in events, in order."""

    def __init__(self, browser, session):
        self.browser = browser
        self.session = session
        for domain in ("Page", "Runtime", "Network", "Log"):
            self.call(domain + ".enable")
        self.call("Emulation.setEmulatedMedia",
                  {"features": [{"name": "prefers-color-scheme", "value": "light"}]})

    def call(self, method, params=None, timeout=30):
        return self.browser.call(method, params, self.session, timeout)

    @property
    def events(self):
        return [e for e in self.browser.events if e.get("sessionId") == self.session]

    def event_names(self, method):
        return [e["params"] for e in self.events if e["method"] == method]

    def navigate(self, url, timeout=30):
        """Loads url afresh: by way of a blank page, so that a new fragment is a new load too."""
        for address in ("about:blank", url):
            loads = len(self.event_names("Page.loadEventFired"))
            self.call("Page.navigate", {"url": address})
            self.wait_for(lambda: len(self.event_names("Page.loadEventFired")) > loads, timeout,
                          "the page %s did not load" % address)

    def reload(self, timeout=30):
        loads = len(self.event_names("Page.loadEventFired"))
        self.call("Page.reload", {"ignoreCache": True})
        self.wait_for(lambda: len(self.event_names("Page.loadEventFired")) > loads, timeout,
                      "the page did not load again")

    def wait_for(self, condition, timeout, what):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise BrowserError(what)
            self.browser.pump(0.05)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_until(self, expression, timeout=10):
        """Waits until the expression is true in the page; gives its last value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value or time.monotonic() > deadline:
                return value
            self.browser.pump(0.05)

    def click(self, selector):
        """A mouse click in the middle of the element, as a person's."""
        box = self.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                            " return [r.x + r.width / 2, r.y + r.height / 2]; })()"
                            % json.dumps(selector))
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                   "button": "left", "clickCount": 1})

    def type_text(self, text):
        self.call("Input.insertText", {"text": text})

    def key(self, key, code, virtual_key, text=None, commands=None):
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": virtual_key}
        if text:
            down["text"] = text
        if commands:
            down["commands"] = commands
        self.call("Input.dispatchKeyEvent", down)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code,
                                             "windowsVirtualKeyCode": virtual_key})

    def select_all(self):
        self.key("a", "KeyA", 65, commands=["selectAll"])

    def screenshot(self, path, full_page=False):
        params = {"format": "png", "captureBeyondViewport": full_page}
        if full_page:
            size = self.evaluate("[document.documentElement.scrollWidth,"
                                 " document.documentElement.scrollHeight]")
            params["clip"] = {"x": 0, "y": 0, "width": size[0], "height": size[1], "scale": 1}
        data = base64.b64decode(self.call("Page.captureScreenshot", params)["data"])
        with open(path, "wb") as out:
            out.write(data)
        return data

    def set_viewport(self, width, height, mobile=False, scale=1):
        self.call("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                         "deviceScaleFactor": scale,
                                                         "mobile": mobile})
