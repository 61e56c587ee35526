#!/usr/bin/python3
"""Measures the browser version in headless chromium as a phone (390x844 at
pixel ratio 3, touch), on build/web served compressed from this machine:

    /usr/bin/python3 apps/web/bench/measure.py [BUILD_WEB_DIR]

- bytes over the wire on a first visit (what the page loads, compressed as the
  local server sends it; and what the service worker then keeps);
- the time from opening the page to the title's first frame;
- the main thread's work per steady frame (a game frame and its drawing) in
  the title, the spa's shower (the spa played by touch from its driver
  script) and the dress-up with its dress grid open;
- memory: the game's WebAssembly memory and the page's JavaScript heap.
A benchmark, not a test: it prints what it measured and asserts nothing."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests"))
import cdp  # noqa: E402
from browser_test import Page, Player  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "../../.."))
SPA = "game/tests/scripts/spa.txt"
SHOWER = "# 4 shower: it opens 3 s later. Its particles spray down and to the left from"
CONDITIONER = "# 5 conditioner: one frame on the hair starts its sequence; 5 s later it is"


def frame_work(b, seconds):
    b.evaluate("Module._salon_frame_work_reset()")
    time.sleep(seconds)
    return b.evaluate("(() => { const p = Module._salon_frame_work() >> 2; const h = Module.HEAPF32;"
                      " return [h[p], h[p + 1], h[p + 2], h[p + 3]]; })()")


def opening_steps(base, times=5):
    """When each step of the start was done (the page's salonTimes), for `times` first visits, each in a
    browser of its own (a browser that has run the page keeps its compiled code)."""
    steps = []
    for _ in range(times):
        b = cdp.Browser(cdp.find_chromium())
        try:
            b.navigate(f"{base}index.html?ads=nofill&seed=1&offline=0")
            b.wait_for(lambda: b.evaluate("window.salonFirstFrameAt"), 30, "the first frame")
            steps.append(b.evaluate("window.salonTimes || {'first frame': Math.round(window.salonFirstFrameAt)}"))
        finally:
            b.close()
    return steps


def show(name, w):
    print(f"  {name:34s} frames {int(w[0]):4d}  mean {w[1]:.2f} ms  p95 {w[2]:.2f} ms  max {w[3]:.2f} ms")


def main():
    site = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build/web")
    server = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "apps/web/serve.py"), "--port", "0", site],
                              stdout=subprocess.PIPE, text=True)
    base = server.stdout.readline().strip()
    b = cdp.Browser(cdp.find_chromium())
    try:
        b.call("Network.enable")
        b.call("Network.setCacheDisabled", {"cacheDisabled": True})
        page = Page(b, base, "ads=nofill&seed=1&trace=1")
        page.wait_scene("MainScene", timeout=60)
        first = b.wait_for(lambda: b.evaluate("window.salonFirstFrameAt"), 30, "the first frame")
        time.sleep(3.0)
        sizes = {}
        page.pump()
        # Bytes: every response of the visit, by URL (the service worker's own
        # fetches of the same files come second).
        requests = {}
        finished = []
        for e in page.raw_events:
            m, p = e.get("method"), e.get("params", {})
            if m == "Network.responseReceived":
                requests[p["requestId"]] = p["response"]["url"]
            elif m == "Network.loadingFinished":
                finished.append((p["requestId"], p["encodedDataLength"]))
        total = 0
        seen = set()
        page_bytes = 0
        for rid, n in finished:
            url = requests.get(rid, "?")
            total += n
            if url not in seen:
                seen.add(url)
                page_bytes += n
                sizes[url.rsplit("/", 1)[-1] or "/"] = n
        print("first visit, bytes over the wire (gzip where the browser takes it):")
        for name, n in sorted(sizes.items(), key=lambda kv: -kv[1]):
            print(f"  {name:34s} {n:10d}")
        print(f"  {'the page':34s} {page_bytes:10d}")
        print(f"  {'with the offline copy':34s} {total:10d}")
        print(f"time to the title's first frame: {first:.0f} ms after opening the page")
        print("the start, step by step (ms after opening the page; median of 5 first visits):")
        steps = opening_steps(base)
        for name in steps[0]:
            values = sorted(s[name] for s in steps if name in s)
            print(f"  {name:34s} {values[len(values) // 2]:6.0f}   ({', '.join(str(int(v)) for v in values)})")
        page = Page(b, base, "ads=nofill&seed=1&trace=1")
        page.wait_scene("MainScene", timeout=60)
        time.sleep(3.0)
        show("title", frame_work(b, 4.0))
        mem = b.evaluate("[Module.HEAP8.length, performance.memory ? performance.memory.usedJSHeapSize : 0]")

        page.tap("playbtn")
        page.wait_scene("SelectionScene")
        time.sleep(1.5)
        page.tap("spa_btn")
        page.wait_scene("SpaScene")
        time.sleep(2.5)
        # The spa played by touch from its driver script, up to the shower; the shower's 25 s measured.
        player = Player(page)
        player.play(SPA, until_line=SHOWER)
        b.evaluate("Module._salon_frame_work_reset()")
        player.play(SPA, from_line=SHOWER, until_line=CONDITIONER)
        w = b.evaluate("(() => { const p = Module._salon_frame_work() >> 2; const h = Module.HEAPF32;"
                       " return [h[p], h[p + 1], h[p + 2], h[p + 3]]; })()")
        show("spa, the shower (its last 240 frames)", w)
        mem_spa = b.evaluate("Module.HEAP8.length")

        b.evaluate("history.back()")
        page.wait_scene("SelectionScene", timeout=60)
        time.sleep(1.5)
        page.tap("dressup_btn")
        page.wait_scene("DressupScene")
        time.sleep(1.5)
        page.tap("dressbtn")
        time.sleep(1.5)
        show("dress-up, the dress grid open", frame_work(b, 4.0))
        mem2 = b.evaluate("[Module.HEAP8.length, performance.memory ? performance.memory.usedJSHeapSize : 0]")
        print(f"memory: WebAssembly {mem[0] / 2**20:.0f} MiB at the title, {mem_spa / 2**20:.0f} MiB after the spa's "
              f"shower, {mem2[0] / 2**20:.0f} MiB after the dress-up; JavaScript heap {mem2[1] / 2**20:.1f} MiB")
    finally:
        b.close()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
