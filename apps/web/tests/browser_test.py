#!/usr/bin/python3
"""The game in a real browser: Debian's chromium, headless, as a phone (390x844
CSS pixels at pixel ratio 3, touch), on build/web served from this machine.

    /usr/bin/python3 apps/web/tests/browser_test.py [BUILD_WEB_DIR] [--shots DIR] [--only WORD]

Journeys, one after another in one browser (a fresh profile):
  1. title -> activity selection -> spa (the water bottle dragged over the
     water marks by a finger) -> back button -> selection -> dress-up (a dress
     picked); the trace on the console; screenshots;
  2. the make-up played by touch (its driver script, game/tests/scripts),
     in a page whose browser refuses it storage: the game plays on from
     memory and says so once in its log;
  3. a hairstyle's first steps played by touch; the page hidden in the
     middle of a step: the game's clock and its sound stop and go on where
     they were; the browser's back button leaves the hairstyle;
  4. the title held sideways (the picture asking to turn the phone upright)
     and upright again; the exit prompt's "leave": the goodbye picture, whose
     play button starts the game again;
  5. with ?ads=fill, a reward-locked dress unlocked by its video, then the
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


class Player:
    """Plays a driver script (game/tests/scripts) in the page with one finger: `tap`, `press`, `drag` and
    `release` touch the targets' points on the screen, each step in a game frame of its own as in the
    driver; `frames` and `wait` pass on the game's clock (the real one here);
    `until-scene` and `until-log` wait for the trace on the console, `back` is the browser's back button,
    `dump` writes the target's state into the trace."""

    def __init__(self, page):
        self.page = page
        self.b = page.b
        self.finger = None
        self.seen = {"scene": 0, "log": 0}  # how far into the trace until-scene and until-log have looked

    def frames(self, n=1):
        """Waits until the game has run `n` more frames."""
        self.b.evaluate(f"salonTest.afterFrames({n})", await_promise=True)

    def target(self, word):
        if "," in word and not word.startswith("@"):
            x, y = (float(v) for v in word.split(","))
            return self.b.wait_for(lambda: self.b.evaluate(f"salonTest.pointAt({x}, {y})"), 10, f"the point {word}")
        return self.page.point(word)

    def until(self, ev, text, limit):
        key = "name" if ev == "scene" else "msg"

        def found():
            self.page.pump()
            events = [i for i, t in enumerate(self.page.trace) if t.get("ev") == ev]
            for i in events:
                if i >= self.seen[ev] and self.page.trace[i].get(key) == text:
                    self.seen[ev] = i + 1
                    return True
            return False
        # The real clock of a loaded machine runs behind the game's frames: a limit to spare.
        self.b.wait_for(found, 2 * limit + 10, f"{ev} {text}")

    def play(self, file, until_line=None, from_line=None):
        """Plays the script `file` (relative to the repository), from the line `from_line` and up to the
        line `until_line` if given."""
        started = from_line is None
        for raw in open(os.path.join(ROOT, file)):
            line = raw.strip()
            started = started or line == from_line
            if not started:
                continue
            if until_line is not None and line == until_line:
                return
            if not line or line.startswith("#"):
                continue
            word, _, rest = line.partition(" ")
            rest = rest.split(" #")[0].strip()
            self.step(word, rest)

    def step(self, word, rest):
        b = self.b
        args = rest.split()
        if word == "wait":
            time.sleep(float(args[0]))
        elif word == "frames":
            # The driver's frames are a sixtieth of a second of the game's clock each: a loaded
            # machine draws fewer, the animations take as long.
            self.b.evaluate(f"salonTest.afterTime({int(args[0])} / 60)", await_promise=True)
        elif word == "tap":
            p = self.target(rest)
            b.touch("touchStart", *p)
            self.frames()
            b.touch("touchEnd", *p)
            self.frames()
        elif word == "press":
            self.finger = self.target(rest)
            b.touch("touchStart", *self.finger)
            self.frames()
        elif word == "drag":
            frames = 1
            if len(args) > 1 and args[-1].isdigit():
                frames = int(args[-1])
                rest = " ".join(args[:-1])
            end = self.target(rest)
            start = self.finger
            for k in range(1, frames + 1):
                self.finger = (start[0] + (end[0] - start[0]) * k / frames, start[1] + (end[1] - start[1]) * k / frames)
                b.touch("touchMove", *self.finger)
                self.frames()
        elif word == "release":
            b.touch("touchEnd", *self.finger)
            self.frames()
        elif word == "back":
            b.evaluate("history.back()")
            self.frames(int(args[0]) if args else 1)
        elif word in ("until-scene", "until-log"):
            limit = 30.0
            if len(args) > 1:
                try:
                    limit = float(args[-1])
                    rest = " ".join(args[:-1])
                except ValueError:
                    pass
            self.until("scene" if word == "until-scene" else "log", rest, limit)
        elif word == "dump":
            self.page.b.evaluate(f"salonTest.dump({json.dumps(rest)})")
        else:
            raise AssertionError(f"a script command the browser tests do not play: {word} {rest}")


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


# A browser that refuses the page its storage (as a private window may): IndexedDB will not open.
REFUSE_STORAGE = """IDBFactory.prototype.open = function () {
  throw new DOMException("The user denied permission to access the database.", "SecurityError");
};"""
REFUSED_LINE = "store: the browser refuses to keep this page's data"


def states(page, name):
    return [t for t in page.events("state") if t.get("name") == name]


def journey_makeup(browser, base, shots):
    script = browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": REFUSE_STORAGE})["identifier"]
    try:
        page = Page(browser, base, "trace=1&ads=nofill&seed=1&scene=MakeupScene")
        page.wait_scene("MakeupScene", timeout=60)
    finally:
        browser.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script})
    player = Player(page)
    player.play("game/tests/scripts/makeup.txt", until_line="# out through next: the activity selection 2 s later")
    browser.screenshot(os.path.join(shots, "6-makeup-done.png"))
    # Every part painted by the finger is there: the paint's own alpha is up.
    painted = ["blush_l", "blush_r", "eyeshade_l", "eyeshade_r", "liner_l", "liner_r", "maskra_l", "maskra_r", "lips"]
    for name in painted:
        got = states(page, name)
        assert got and got[-1]["color"][3] > 0.99, f"{name} is not painted: {got[-1] if got else 'no state'}"
    assert states(page, "nextbtn")[-1]["active"], "the next button is not shown after the lips"
    player.step("tap", "@next_btn")
    player.step("until-scene", "SelectionScene 3")

    # Played on from memory, said once.
    refused = [t for t in page.events("log") if t.get("level") == "warning" and t["msg"].startswith(REFUSED_LINE)]
    assert len(refused) == 1, f"the refused storage is said {len(refused)} times in the log"
    stores = page.events("store", key="load")
    assert stores, "no store in the trace"
    assert browser.evaluate("salonTest.stored('load')") == stores[-1]["value"], "the store in memory lost its value"
    return page


def journey_hairstyle(browser, base, shots):
    page = Page(browser, base, "trace=1&ads=nofill&seed=1&scene=HairSelectionScene")
    page.wait_scene("HairSelectionScene", timeout=60)
    player = Player(page)
    player.play("game/tests/scripts/hairstyle1.txt", until_line="# step 2")
    # Step 2 by hand: hidden just after the stroke, before the comb's glide ends.
    for word, rest in (("press", "guide_comb"), ("drag", "guide_dot1 3"), ("drag", "guide_dot2 3"),
                       ("drag", "guide_dot3 3"), ("release", "")):
        player.step(word, rest)
    player.until("log", "arrow_count2", 3)
    stroke = page.events("log", msg="arrow_count2")[-1]["t"]
    sound = "Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state"
    assert browser.evaluate(sound) == "running", "the sound does not play after the first touches"
    browser.evaluate(HIDE)
    hidden_at = browser.evaluate("salonTest.clock()")
    glides = len(page.events("log", msg="moveeeess"))
    time.sleep(2.5)
    assert browser.evaluate(sound) == "suspended", "the sound goes on in a hidden page"
    still = browser.evaluate("salonTest.clock()")
    assert abs(still - hidden_at) < 0.05, f"the game's clock ran in a hidden page: {hidden_at} -> {still}"
    assert len(page.events("log", msg="moveeeess")) == glides, "the comb's glide went on in the hidden page"
    browser.evaluate(SHOW)
    player.until("log", "moveeeess", 3)
    assert browser.evaluate(sound) == "running", "the sound did not come back with the page"
    # The glide takes 1.7 s of the game's clock from the stroke, the hidden 2.5 s left out.
    glide = page.events("log", msg="moveeeess")[-1]["t"] - stroke
    assert 1.6 < glide < 2.2, f"the comb's glide took {glide:.2f} s of the game's clock, the hidden time in it?"
    browser.screenshot(os.path.join(shots, "7-hairstyle-step2.png"))
    # The browser's back button leaves the hairstyle for its selection.
    time.sleep(1.0)
    player.step("back", "1")
    player.until("scene", "HairSelectionScene", 5)
    return page


# The page hidden and shown again, as when another tab is chosen and then this one.
HIDE = """Object.defineProperty(document, "hidden", {get: () => true, configurable: true});
Object.defineProperty(document, "visibilityState", {get: () => "hidden", configurable: true});
document.dispatchEvent(new Event("visibilitychange"));"""
SHOW = """delete document.hidden; delete document.visibilityState;
document.dispatchEvent(new Event("visibilitychange"));"""


def journey_goodbye(browser, base, shots):
    page = Page(browser, base, "trace=1&ads=nofill&seed=1")
    page.wait_scene("MainScene", timeout=60)
    time.sleep(1.0)
    turn = "getComputedStyle(document.getElementById('turn')).display"
    size = "[document.getElementById('canvas').width, document.getElementById('canvas').height]"
    assert browser.evaluate(turn) == "none", "the turn picture covers the game held upright"
    upright = browser.evaluate(size)
    # Sideways: the picture asks to turn the phone; the canvas follows the new size.
    browser.emulate(844, 390, 3, angle=90)
    browser.wait_for(lambda: browser.evaluate(turn) != "none", 5, "the turn picture held sideways")
    sideways = browser.wait_for(lambda: (lambda s: s if s != upright else None)(browser.evaluate(size)), 5,
                                "the canvas to follow the rotation")
    assert sideways[0] > sideways[1], f"the canvas is not wide held sideways: {sideways}"
    browser.screenshot(os.path.join(shots, "8-sideways.png"))
    browser.emulate(390, 844, 3)
    browser.wait_for(lambda: browser.evaluate(turn) == "none", 5, "the turn picture to go held upright again")
    browser.wait_for(lambda: browser.evaluate(size) == upright, 5, "the canvas back at its upright size")

    # The exit prompt's "leave": the goodbye picture, then its play button starts again.
    time.sleep(0.5)
    browser.evaluate("history.back()")
    page.point("exit_no")
    time.sleep(0.6)
    page.tap("exit_no")
    page.b.wait_for(lambda: page.events("quit"), 10, "the game to quit")
    goodbye = "!document.getElementById('goodbye').hidden"
    browser.wait_for(lambda: browser.evaluate(goodbye), 5, "the goodbye picture")
    browser.screenshot(os.path.join(shots, "9-goodbye.png"))
    assert browser.evaluate("location.pathname.endsWith('index.html')"), "leaving left the page"
    r = browser.evaluate("(() => { const r = document.getElementById('play-again').getBoundingClientRect();"
                         " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    page.trace.clear()
    browser.tap(*r)
    page.wait_scene("MainScene", timeout=60)
    assert not browser.evaluate(goodbye), "the goodbye picture stays over the game played again"
    return page


def main():
    args = sys.argv[1:]
    shots = tempfile.mkdtemp(prefix="salon-shots-")
    if "--shots" in args:
        i = args.index("--shots")
        shots = os.path.abspath(args[i + 1])
        del args[i:i + 2]
        os.makedirs(shots, exist_ok=True)
    only = None  # --only WORD: the journeys whose name has WORD
    if "--only" in args:
        i = args.index("--only")
        only = args[i + 1]
        del args[i:i + 2]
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
    # One browser for all, one journey after another; the unlock's offline reload comes last.
    journeys = [("play: title, spa, back, dress-up", journey_play),
                ("make-up by touch, storage refused", journey_makeup),
                ("hairstyle by touch, hidden page, back", journey_hairstyle),
                ("sideways and upright, leave, goodbye, play again", journey_goodbye),
                ("unlock survives a reload, offline", journey_unlock)]
    journeys = [(name, journey) for name, journey in journeys if only is None or only in name]
    stage = time.time()
    browser = cdp.Browser(chromium)
    try:
        for name, journey in journeys:
            started = time.time()
            try:
                page = journey(browser, base, shots)
                assert not page.errors, "errors on the console:\n  " + "\n  ".join(page.errors)
                levels = [t for t in page.trace if t.get("ev") == "log" and t.get("level") == "error"]
                assert not levels, f"error lines in the game's log: {levels}"
                passed += 1
                print(f"ok   {name} ({time.time() - started:.1f} s)", flush=True)
            except Exception:
                failed += 1
                print(f"FAIL {name} ({time.time() - started:.1f} s)", flush=True)
                traceback.print_exc()
    finally:
        browser.close()
        server.terminate()
        server.wait()
    print(f"browser tests: {time.time() - stage:.0f} s")
    print(f"browser tests: screenshots in {shots}")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
