"""A small client of the browser's DevTools protocol, for the browser tests:
Debian's chromium, headless, started with a fresh profile and driven over
its WebSocket (Debian's python3-websocket, so run with /usr/bin/python3)."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

import websocket


def find_chromium():
    for name in (os.environ.get("SALON_CHROMIUM"), "chromium", "chromium-browser"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


class Browser:
    """One headless browser with one page; events are collected as they come."""

    def __init__(self, executable, width=390, height=844, scale=3, timeout=60):
        self.profile = tempfile.mkdtemp(prefix="salon-browser-")
        args = [executable, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-default-apps", "--enable-unsafe-swiftshader", "--mute-audio", "--autoplay-policy=user-gesture-required",
                "--remote-debugging-port=0", f"--user-data-dir={self.profile}", "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # chromium will not start as root without it
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        url = None
        deadline = time.time() + timeout
        while time.time() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            m = re.search(r"DevTools listening on (ws://\S+)", line)
            if m:
                url = m.group(1)
                break
        if url is None:
            self.close()
            raise RuntimeError("chromium did not start")
        threading.Thread(target=self._drain, daemon=True).start()
        self.ws = websocket.create_connection(url, timeout=timeout, suppress_origin=True)
        self.next_id = 0
        self.lock = threading.Lock()
        self.replies = {}
        self.events = []
        self.cond = threading.Condition(self.lock)
        threading.Thread(target=self._read, daemon=True).start()
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable")
        self.emulate(width, height, scale)

    def _drain(self):
        for _ in self.process.stderr:
            pass

    def _read(self):
        while True:
            try:
                message = json.loads(self.ws.recv())
            except Exception:
                with self.cond:
                    self.cond.notify_all()
                return
            with self.cond:
                if "id" in message:
                    self.replies[message["id"]] = message
                else:
                    self.events.append(message)
                self.cond.notify_all()

    def call(self, method, params=None, session=True, timeout=60):
        with self.cond:
            self.next_id += 1
            ident = self.next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        self.ws.send(json.dumps(message))
        deadline = time.time() + timeout
        with self.cond:
            while ident not in self.replies:
                left = deadline - time.time()
                if left <= 0:
                    raise TimeoutError(method)
                self.cond.wait(left)
            reply = self.replies.pop(ident)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']}")
        return reply.get("result", {})

    def emulate(self, width, height, scale, angle=0):
        """A phone of width x height CSS pixels at pixel ratio `scale`, held at `angle` (0 upright, 90 sideways)."""
        orientation = {"type": "portraitPrimary" if angle == 0 else "landscapePrimary", "angle": angle}
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": True,
                   "screenOrientation": orientation})
        self.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": await_promise})
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def navigate(self, url):
        self.take_events()  # what the page before said is no part of this one
        self.call("Page.navigate", {"url": url})

    def reload(self):
        self.call("Page.reload", {"ignoreCache": False})

    def wait_for(self, predicate, timeout, what):
        """Polls predicate() until it gives something true; that, or AssertionError after `timeout` s."""
        deadline = time.time() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.time() > deadline:
                raise AssertionError(f"timed out after {timeout} s waiting for {what}")
            time.sleep(0.05)

    def take_events(self):
        with self.cond:
            events, self.events = self.events, []
        return events

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap(self, x, y):
        self.touch("touchStart", x, y)
        time.sleep(0.1)
        self.touch("touchEnd", x, y)

    def drag(self, path, step_seconds=0.034):
        """One finger down at path[0], through every point, lifted at the last."""
        self.touch("touchStart", *path[0])
        for p in path[1:]:
            time.sleep(step_seconds)
            self.touch("touchMove", *p)
        time.sleep(step_seconds)
        self.touch("touchEnd", *path[-1])

    def screenshot(self, file):
        import base64
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(file, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
