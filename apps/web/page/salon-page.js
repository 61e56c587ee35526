// The page's side of the game (apps/web/main.cpp is the other): the page's
// address as the game's command line, the loading bar, the browser's storage,
// the back button, a hidden page, sound, full screen and the goodbye.
"use strict";

(function () {
  // A sharp picture on dense screens, capped so that a frame stays cheap:
  // SDL sizes the canvas by devicePixelRatio.
  const kMaxPixelRatio = 2;
  const deviceRatio = window.devicePixelRatio || 1;
  try {
    Object.defineProperty(window, "devicePixelRatio", {
      get: () => Math.min(deviceRatio, kMaxPixelRatio), configurable: true,
    });
  } catch (e) { /* left as it is */ }

  // ?ads=nofill&scene=SpaScene&seed=3&gate=0&trace=1
  const query = new URLSearchParams(location.search);
  const args = [];
  const valued = { ads: "--ads", scene: "--scene", seed: "--seed" };
  for (const [name, option] of Object.entries(valued)) {
    if (query.has(name)) args.push(option, query.get(name));
  }
  if (query.get("gate") === "0") args.push("--no-gate");
  if (query.get("trace") === "1") args.push("--trace");

  // When each step of the start was done, in milliseconds after the page was
  // opened (apps/web/bench/measure.py reads them).
  const times = (window.salonTimes = {});
  const mark = (name) => { if (!(name in times)) times[name] = Math.round(performance.now()); };

  // The game's code is compiled while it downloads, from the first moment,
  // beside the download of its content (rather than once salon.js has come).
  function compileGame() {
    const bytes = () => fetch("salon.wasm", { credentials: "same-origin" })
      .then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b));
    if (!WebAssembly.compileStreaming) return bytes();
    return WebAssembly.compileStreaming(fetch("salon.wasm", { credentials: "same-origin" })).catch((e) => {
      console.warn("salon: the game's code compiles only once downloaded (is salon.wasm sent as application/wasm?): " + e);
      return bytes();
    });
  }
  const compiled = compileGame().then((m) => { mark("compiled"); return m; });

  const canvas = document.getElementById("canvas");
  const fill = document.getElementById("loading-fill");
  const loading = document.getElementById("loading");
  let running = false;

  function showProgress(done, total) {
    if (total > 0) fill.style.width = Math.min(100, Math.round((100 * done) / total)) + "%";
  }

  // Writes of the store reach IndexedDB one after another; a write asked for
  // while one is under way is made once that one is done.
  let saving = false;
  let saveAgain = false;
  function saveStore() {
    if (Module.salonStorageRefused) return;
    if (saving) { saveAgain = true; return; }
    saving = true;
    FS.syncfs(false, (err) => {
      saving = false;
      if (err) console.warn("store: cannot write to the browser's storage: " + err);
      if (saveAgain) { saveAgain = false; saveStore(); }
    });
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      // The file packager's "Downloading data... (done/total)".
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m) showProgress(Number(m[1]), Number(m[2]));
    },
    instantiateWasm: (imports, done) => {
      compiled.then((m) => WebAssembly.instantiate(m, imports).then((instance) => {
        mark("instantiated");
        done(instance, m);
      })).catch((e) => Module.salonGameOver("cannot start the game's code: " + e));
      return {};
    },
    monitorRunDependencies: (left) => { if (left === 0) mark("files"); },
    preRun: [() => {
      // The stored integers: /salon-data, kept in IndexedDB, read before the game starts.
      FS.mkdir("/salon-data");
      try {
        FS.mount(IDBFS, {}, "/salon-data");
      } catch (e) {
        Module.salonStorageRefused = String(e);
        return;
      }
      addRunDependency("salon-store");
      FS.syncfs(true, (err) => {
        if (err) Module.salonStorageRefused = String(err);
        removeRunDependency("salon-store");
      });
    }],
    salonSaveStore: saveStore,
    salonMark: mark,
    salonFirstFrame: () => {
      window.salonFirstFrameAt = performance.now();
      mark("first frame");
    },
    salonStarted: () => {
      mark("started");
      running = true;
      showProgress(1, 1);
      loading.classList.add("done");
    },
    salonGameOver: (error) => {
      running = false;
      if (error) console.error("salon: " + error);
      loading.classList.add("done");
      document.getElementById("goodbye").hidden = false;
    },
  };

  document.getElementById("play-again").addEventListener("click", () => location.reload());

  // The browser's back button is the game's back key and never leaves the
  // page: a step of history of our own is always there for it to take.
  history.replaceState({ salon: "base" }, "");
  history.pushState({ salon: "game" }, "");
  window.addEventListener("popstate", () => {
    if (!running) return;
    history.pushState({ salon: "game" }, "");
    Module._salon_back_pressed();
  });

  // A hidden page: the game's clock and its sound stop, and go on where they were.
  let soundWasRunning = false;
  document.addEventListener("visibilitychange", () => {
    const hidden = document.hidden;
    if (running) Module._salon_page_hidden(hidden ? 1 : 0);
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (!audio) return;
    if (hidden) {
      soundWasRunning = audio.state === "running";
      if (soundWasRunning) audio.suspend();
    } else if (soundWasRunning) {
      audio.resume();
    }
  });

  // The first tap: full screen where the browser allows it, and sound (SDL
  // resumes its own audio on a touch; this makes sure, once).
  let firstTap = true;
  window.addEventListener("pointerup", () => {
    if (!firstTap) return;
    firstTap = false;
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === "suspended" && !document.hidden) audio.resume();
    const root = document.documentElement;
    if (root.requestFullscreen && matchMedia("(pointer: coarse)").matches) {
      root.requestFullscreen({ navigationUI: "hide" }).catch(() => {});
    }
  }, true);
  window.addEventListener("contextmenu", (e) => e.preventDefault());
  document.addEventListener("dblclick", (e) => e.preventDefault(), { passive: false });
  document.addEventListener("gesturestart", (e) => e.preventDefault());

  // Offline after the first visit.
  if ("serviceWorker" in navigator && location.protocol !== "file:" && query.get("offline") !== "0") {
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").catch((e) => console.warn("salon: no offline copy: " + e));
    });
  }
})();

// What the browser tests (apps/web/tests) ask the game: points in the page's
// CSS pixels, or null.
window.salonTest = {
  toCss(p) {
    if (!p) return null;
    const c = document.getElementById("canvas");
    const x = Module.HEAPF32[p >> 2], y = Module.HEAPF32[(p >> 2) + 1];
    return [(x * c.clientWidth) / c.width, (y * c.clientHeight) / c.height];
  },
  pointOf(name) { return this.toCss(Module.ccall("salon_point_of", "number", ["string"], [name])); },
  pointAt(x, y) { return this.toCss(Module._salon_point_at(x, y)); },
  closeButton() { return this.toCss(Module._salon_close_button()); },
  clock() { return Module._salon_clock(); },
  frames() { return Module._salon_frames(); },
  // Resolves once the game has run n more frames.
  afterFrames(n) {
    const end = this.frames() + n;
    return this.when(() => this.frames() >= end);
  },
  // Resolves once the game's clock has gone on by `seconds`, in one frame at least.
  afterTime(seconds) {
    const end = this.clock() + seconds, frame = this.frames() + 1;
    return this.when(() => this.frames() >= frame && this.clock() >= end);
  },
  when(done) {
    return new Promise((resolve) => {
      const look = () => (done() ? resolve(true) : requestAnimationFrame(look));
      requestAnimationFrame(look);
    });
  },
  dump(target) { return Module.ccall("salon_dump", "number", ["string"], [target]); },
  stored(key) { return Module.ccall("salon_stored", "number", ["string"], [key]); },
};
