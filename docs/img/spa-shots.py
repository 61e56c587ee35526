#!/usr/bin/env python3
"""Writes the window script that takes the spa pictures of the README
(docs/img/spa_water.png, spa_lather.png, spa_shower.png, spa_grid.png,
spa_colour.png) from the committed playthrough: spraying, lathering and
rinsing, each half-way, the colour grid open (its close button in the corner
above it) just before a colour is chosen, and painting half-way. Run from the project root, then play it with the window
front end:
  docs/img/spa-shots.py /tmp/spa-shots.txt
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/default/apps/salon/salon \\
    --scene SpaScene --ads none --script /tmp/spa-shots.txt --fast --data-dir "$(mktemp -d)"
"""
import pathlib
import sys

out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/tmp/spa-shots.txt")
lines = pathlib.Path("game/tests/scripts/spa.txt").read_text().splitlines()


def nth(text, n):
    return [i for i, line in enumerate(lines) if line == text][n - 1]


# Each shot goes after the line it names (the n-th of that text); the brush's
# 200 held frames are split in two around its shot.
shots = [
    (nth("drag drp11", 2), "spa_water"),
    (nth("drag buble20", 1), "spa_lather"),
    (nth("drag 3.0,0.9 150", 1), "spa_shower"),
]
script = list(lines)
for at, name in sorted(shots, reverse=True):
    script.insert(at + 1, f"shot docs/img/{name}.png")
chosen = script.index("tap @colr_btn1:2")
script.insert(chosen, "shot docs/img/spa_grid.png")
held = script.index("frames 200")
script[held : held + 1] = ["frames 120", "shot docs/img/spa_colour.png", "frames 80"]
out.write_text("\n".join(script) + "\n")
