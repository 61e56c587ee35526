# shellcheck shell=bash
# The photo album's sounds (sourced by scripts/make-sounds; see README.md
# here). All names start with "photo_".

# the album opens
say photo_album "Here are your photos!"

# the camera: a shutter, two quick clicks of bright noise with a soft whirr between
"${SOX[@]}" "${NEW[@]}" "$TMP/photo_c1.wav" synth 0.03 whitenoise vol 0.8 highpass 1800 fade h 0.001 0.03 0.025
"${SOX[@]}" "${NEW[@]}" "$TMP/photo_c2.wav" synth 0.04 whitenoise vol 0.7 highpass 1200 fade h 0.001 0.04 0.035 pad 0.11 0
"${SOX[@]}" "${NEW[@]}" "$TMP/photo_whirr.wav" synth 0.1 sine 900-500 vol 0.15 fade h 0.01 0.1 0.05 pad 0.02 0
"${SOX[@]}" -m "$TMP/photo_c1.wav" "$TMP/photo_c2.wav" "$TMP/photo_whirr.wav" "${FMT[@]}" "$OUT/photo_shutter.wav" \
  gain -n -4
MADE+=(photo_album photo_shutter)
