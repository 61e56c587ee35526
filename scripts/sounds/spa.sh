# shellcheck shell=bash
# The spa's sounds (sourced by scripts/make-sounds; see README.md here). All
# names start with "spa_" so they cannot clash with the other activities'.

# the voice line at the start
say spa_time "It's spa time!"

# picking a tool up: a soft rising "bloop"
"${SOX[@]}" "${NEW[@]}" "$TMP/spa_pick_a.wav" synth 0.09 sine 380-900 fade h 0.004 0.09 0.06
"${SOX[@]}" "${NEW[@]}" "$TMP/spa_pick_b.wav" synth 0.09 sine 760-1800 fade h 0.004 0.09 0.07 vol 0.3
"${SOX[@]}" -m "$TMP/spa_pick_a.wav" "$TMP/spa_pick_b.wav" "${FMT[@]}" "$OUT/spa_pick.wav" gain -n -6

# a water mark is full: a short "psst" of bright noise
"${SOX[@]}" "${NEW[@]}" "$TMP/spa_spray.wav" synth 0.32 whitenoise vol 0.5 highpass 2500 lowpass 9000 \
  fade q 0.01 0.32 0.24
"${SOX[@]}" "$TMP/spa_spray.wav" "${FMT[@]}" "$OUT/spa_spray.wav" gain -n -8

# a bubble is full: three little pops going up
parts=()
for i in 0 1 2; do
  lo=$((500 + i * 260)); hi=$((lo * 2))
  "${SOX[@]}" "${NEW[@]}" "$TMP/spa_pop$i.wav" synth 0.06 sine "$lo-$hi" fade h 0.002 0.06 0.05 \
    pad "$(awk "BEGIN{print $i*0.09}")" 0
  parts+=("$TMP/spa_pop$i.wav")
done
"${SOX[@]}" -m "${parts[@]}" "${FMT[@]}" "$OUT/spa_bubbles.wav" gain -n -6

# a bubble is rinsed away: a soft splash of water
"${SOX[@]}" "${NEW[@]}" "$TMP/spa_rinse.wav" synth 0.7 pinknoise vol 0.5 band 1400 1200 tremolo 14 35 \
  fade q 0.02 0.7 0.45
"${SOX[@]}" "$TMP/spa_rinse.wav" "${FMT[@]}" "$OUT/spa_rinse.wav" gain -n -9

# shampoo pouring, looped while the bottle is tipped: four "glugs" in 1.2 s,
# each inside its own 0.3 s, so the loop joins without a click
parts=()
for i in 0 1 2 3; do
  f=$((230 - i * 12))
  "${SOX[@]}" "${NEW[@]}" "$TMP/spa_glug$i.wav" synth 0.3 sine "$f-$((f / 2))" fade h 0.01 0.16 0.12 pad 0 0.14
  "${SOX[@]}" "$TMP/spa_glug$i.wav" "${FMT[@]}" "$TMP/spa_glug${i}t.wav" trim 0 0.3
  parts+=("$TMP/spa_glug${i}t.wav")
done
"${SOX[@]}" "${parts[@]}" "${FMT[@]}" "$OUT/spa_pour.wav" gain -n -6

# the dryer, looped while it is held: a warm hum (180 Hz, whole cycles in
# the 1 s loop) under soft rushing air
"${SOX[@]}" "${NEW[@]}" "$TMP/spa_hum.wav" synth 1.0 sine 180 vol 0.5
"${SOX[@]}" "${NEW[@]}" "$TMP/spa_air.wav" synth 1.0 brownnoise lowpass 1800 vol 0.6
"${SOX[@]}" -m "$TMP/spa_hum.wav" "$TMP/spa_air.wav" "${FMT[@]}" "$OUT/spa_dryer.wav" gain -n -12

MADE+=(spa_time spa_pick spa_spray spa_bubbles spa_rinse spa_pour spa_dryer)
