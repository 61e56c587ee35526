#!/usr/bin/python3
"""The game in a real browser: Debian's chromium, headless, as a phone (390x844
CSS pixels at pixel ratio 3, touch), on build/web served from this machine.

    /usr/bin/python3 apps/web/tests/browser_test.py [BUILD_WEB_DIR] [--shots DIR]

Journeys, each in a fresh browser profile:
  1. title -> activity selection -> spa (the water bottle dragged over the
     water marks by a finger) -> back button -> selection -> dress-up (a dress
     picked); the trace on the console; screenshots;
  2. with ?ads=fill, a reward-locked dress unlocked by its video, then the
     page reloaded without a network (the service worker's copy): still
     unlocked (the store in the browser's storage).
No console error in any of them. Prints 'N passed, N failed'.
"""
import json
import os
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "../../.."))


class Page:
    """One page of the game in its own browser, with what reached its console."""

    def __init__(self, browser, base, query):
        self.b = browser
        self.base = base
        self.trace = []
        self.errors = []
        self.console = []
        self.raw_events = []
        self.b.navigate(f"{base}index.html?{query}")

    def pump(self):
        for e in self.b.take_events():
            self.raw_events.append(e)
            method, p = e.get("method"), e.get("params", {})
            if method == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
                self.console.append((p["type"], text))
                if p["type"] == "error":
                    self.errors.append("console.error: " + text)
                elif p["type"] == "log" and text.startswith("{"):
                    try:
                        self.trace.append(json.loads(text))
                    except ValueError:
                        pass
            elif method == "Runtime.exceptionThrown":
                d = p.get("exceptionDetails", {})
                self.errors.append("exception: " + str(d.get("exception", {}).get("description", d.get("text"))))
            elif method == "Log.entryAdded" and p["entry"].get("level") == "error":
                # The browser's own notes on how it handled an event
                # ("intervention": a synthetic touch it would not let be
                # cancelled) are no error of the page's.
                if p["entry"].get("source") != "intervention":
                    self.errors.append("browser: " + p["entry"].get("text", ""))

    def events(self, ev, **fields):
        self.pump()
        return [t for t in self.trace if t.get("ev") == ev and all(t.get(k) == v for k, v in fields.items())]

    def wait_scene(self, name, timeout=30):
        self.b.wait_for(lambda: self.events("scene", name=name), timeout, f"scene {name}")
        time.sleep(0.3)

    def point(self, name, timeout=10):
        return self.b.wait_for(lambda: self.b.evaluate(f"window.salonTest && salonTest.pointOf({json.dumps(name)})"),
                               timeout, f"object {name} on the screen")

    def tap(self, name):
        x, y = self.point(name)
        self.b.tap(x, y)

    def settle(self, quiet=1.5, limit=30):
        """Closes full-screen test adverts until none has been up for `quiet` seconds."""
        end = time.time() + limit
        calm = time.time()
        while time.time() < end:
            p = self.b.evaluate("window.salonTest && salonTest.closeButton()")
            if p:
                self.b.tap(*p)
                time.sleep(0.3)
                calm = time.time()
            elif time.time() - calm >= quiet:
                return
            time.sleep(0.1)
        raise AssertionError(f"adverts still up after {limit} s")

    def close_adverts(self, seconds):
        """Taps the close button of every full-screen test advert shown within `seconds`."""
        end = time.time() + seconds
        closed = 0
        while time.time() < end:
            p = self.b.evaluate("window.salonTest && salonTest.closeButton()")
            if p:
                self.b.tap(*p)
                closed += 1
                time.sleep(0.3)
            time.sleep(0.1)
        return closed


def segment(a, b, steps=6):
    return [(a[0] + (b[0] - a[0]) * i / steps, a[1] + (b[1] - a[1]) * i / steps) for i in range(1, steps + 1)]


def journey_play(browser, base, shots):
    page = Page(browser, base, "trace=1&ads=nofill&seed=1")
    page.wait_scene("MainScene", timeout=60)
    browser.wait_for(lambda: browser.evaluate("document.getElementById('loading').classList.contains('done')"), 10,
                     "the loading picture to go")
    time.sleep(1.0)
    browser.screenshot(os.path.join(shots, "1-title.png"))
    page.tap("playbtn")
    page.wait_scene("SelectionScene")
    time.sleep(1.5)
    browser.screenshot(os.path.join(shots, "2-selection.png"))

    page.tap("spa_btn")
    page.wait_scene("SpaScene")
    time.sleep(2.0)
    bottle = page.point("waterbotle")
    marks = [page.point(f"drp{k}") for k in range(1, 7)]
    away = page.point("colorbtn")
    before = len(page.events("sound")) + len(page.events("particles"))
    path = [bottle]
    for m in marks:  # each mark takes two sprays: on it, off it, on it again
        path += segment(path[-1], m) + segment(m, away, 3) + segment(away, m, 3) + segment(m, away, 3)
    browser.drag(path)
    time.sleep(0.5)
    browser.screenshot(os.path.join(shots, "3-spa-sprayed.png"))
    after = len(page.events("sound")) + len(page.events("particles"))
    assert after > before, "spraying the water marks made no sound nor particles in the trace"
    back_at = page.point("waterbotle")
    assert abs(back_at[0] - bottle[0]) < 2 and abs(back_at[1] - bottle[1]) < 2, \
        f"the bottle did not go back to its place when let go: {bottle} -> {back_at}"

    # The browser's back button is the game's back key: the spa goes back to the selection.
    browser.evaluate("history.back()")
    page.wait_scene("SelectionScene", timeout=60)
    assert len(page.events("scene", name="SelectionScene")) == 2
    assert browser.evaluate("location.pathname.endsWith('index.html')"), "back left the page"
    time.sleep(1.5)
    page.tap("dressup_btn")
    page.wait_scene("DressupScene")
    time.sleep(1.5)
    page.tap("dressbtn")
    time.sleep(1.3)
    page.tap("d_choice3")
    time.sleep(0.6)
    browser.screenshot(os.path.join(shots, "4-dressup-dress.png"))
    dress = browser.evaluate("salonTest.pointOf('dress3')")
    assert dress, "the third dress is not worn after picking it"
    page.pump()
    return page


def journey_unlock(browser, base, shots):
    page = Page(browser, base, "trace=1&ads=fill&seed=1")
    page.wait_scene("MainScene", timeout=60)
    time.sleep(1.0)
    page.settle()
    page.tap("playbtn")
    page.wait_scene("SelectionScene")
    page.settle()
    page.tap("dressup_btn")
    page.wait_scene("DressupScene")
    page.settle()
    page.tap("dressbtn")
    time.sleep(1.3)
    page.tap("dressnext")
    time.sleep(1.0)
    page.tap("d_choice12")
    # The rewarded video counts down (5 s), then its close button pays out.
    browser.wait_for(lambda: page.close_adverts(0.5) > 0, 15, "the video's close button")
    unlocks = browser.wait_for(lambda: [s for s in page.events("store") if s["key"] != "load" and s["value"] == 1],
                               10, "an unlock in the store")
    key = unlocks[0]["key"]
    time.sleep(1.0)  # the write reaches IndexedDB in the background
    browser.screenshot(os.path.join(shots, "5-unlocked.png"))

    # Reloaded without a network: the offline copy starts the game.
    assert browser.evaluate("navigator.serviceWorker.ready.then(r => !!r.active)", await_promise=True)
    browser.call("Network.enable")
    browser.call("Network.emulateNetworkConditions",
                 {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
    browser.reload()
    page.trace.clear()
    page.wait_scene("MainScene", timeout=60)
    stored = browser.evaluate(f"salonTest.stored({json.dumps(key)})")
    assert stored == 1, f"the unlock {key} did not survive the reload (reads {stored})"
    page.pump()
    return page


def main():
    args = sys.argv[1:]
    shots = tempfile.mkdtemp(prefix="salon-shots-")
    if "--shots" in args:
        i = args.index("--shots")
        shots = os.path.abspath(args[i + 1])
        del args[i:i + 2]
        os.makedirs(shots, exist_ok=True)
    site = os.path.abspath(args[0]) if args else os.path.join(ROOT, "build/web")
    chromium = cdp.find_chromium()
    if chromium is None:
        print("browser tests: no chromium (scripts/install-deps --web)")
        print("0 passed, 1 failed")
        return 1
    server = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "apps/web/serve.py"), "--port", "0", site],
                              stdout=subprocess.PIPE, text=True)
    base = server.stdout.readline().strip()
    passed = failed = 0
    try:
        for name, journey in (("play: title, spa, back, dress-up", journey_play),
                              ("unlock survives a reload, offline", journey_unlock)):
            started = time.time()
            browser = cdp.Browser(chromium)
            try:
                page = journey(browser, base, shots)
                assert not page.errors, "errors on the console:\n  " + "\n  ".join(page.errors)
                levels = [t for t in page.trace if t.get("ev") == "log" and t.get("level") == "error"]
                assert not levels, f"error lines in the game's log: {levels}"
                passed += 1
                print(f"ok   {name} ({time.time() - started:.1f} s)")
            except Exception:
                failed += 1
                print(f"FAIL {name} ({time.time() - started:.1f} s)")
                traceback.print_exc()
            finally:
                browser.close()
    finally:
        server.terminate()
        server.wait()
    print(f"browser tests: screenshots in {shots}")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
