#!/usr/bin/env python3
"""Writes the window scripts that take the hairstyle pictures of the README
(docs/img/hairN_half.png, hairN_done.png) from the committed playthroughs:
half-way through the steps, and finished with a clip. Run from the project
root, then play each with the window front end:
  docs/img/hair-shots.py /tmp/shots
  for n in 1 2 3 4; do SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/default/apps/salon/salon \\
    --scene HairSelectionScene --ads none --script /tmp/shots/hair$n.txt --fast --data-dir "$(mktemp -d)"; done
"""
import pathlib
import sys

out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/tmp/hair-shots")
out.mkdir(parents=True, exist_ok=True)
for n in range(1, 5):
    lines = pathlib.Path(f"game/tests/scripts/hairstyle{n}.txt").read_text().splitlines()
    steps = [i for i, line in enumerate(lines) if line.startswith("# step ")]
    half = steps[len(steps) // 2]
    script = lines[:half] + ["wait 1.5", f"shot docs/img/hair{n}_half.png"] + lines[half:]
    clip = next(i for i, line in enumerate(script) if line.startswith("tap nextbtn"))
    script = script[:clip] + ["wait 1.5", f"shot docs/img/hair{n}_done.png"] + script[clip:]
    (out / f"hair{n}.txt").write_text("\n".join(script) + "\n")
