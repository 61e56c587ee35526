# Sounds of the four hairstyle scenes (sourced by scripts/make-sounds).
#
# hair_lets1..4   the voice line at the start of each style
# hair_praise1..12 the step sounds "snd1".."snd12": short cheers
# hair_tada       the step sound "snd13" (also the finished style's): a
#                 little fanfare, then "Ta-da!"

say hair_lets1 "Let's make a ponytail!"
say hair_lets2 "Let's make two braids!"
say hair_lets3 "Let's make a bun!"
say hair_lets4 "Let's make curls!"
MADE+=(hair_lets1 hair_lets2 hair_lets3 hair_lets4)

praise=("Good!" "Great!" "Super!" "Nice!" "Wow!" "So pretty!" "Yay!" "Lovely!" "Well done!" "So shiny!"
  "Awesome!" "Beautiful!")
for i in "${!praise[@]}"; do
  say "hair_praise$((i + 1))" "${praise[$i]}"
  MADE+=("hair_praise$((i + 1))")
done

# fanfare: C6 E6 G6 rising quickly, then a held C7 with its fifth
bell "$TMP/tada1.wav" 1046.50 0.35 0
bell "$TMP/tada2.wav" 1318.51 0.35 0.09
bell "$TMP/tada3.wav" 1567.98 0.35 0.18
bell "$TMP/tada4.wav" 2093.00 0.9 0.27
bell "$TMP/tada5.wav" 3135.96 0.8 0.29
"${SOX[@]}" -m "$TMP/tada1.wav" "$TMP/tada2.wav" "$TMP/tada3.wav" "$TMP/tada4.wav" "$TMP/tada5.wav" \
  "${FMT[@]}" "$TMP/tada_bells.wav" gain -n -6
say hair_tada_voice "Ta-da!"
"${SOX[@]}" "$TMP/tada_bells.wav" "$OUT/hair_tada_voice.wav" "${FMT[@]}" "$TMP/tada.wav"
"${SOX[@]}" "$TMP/tada.wav" "${FMT[@]}" "$OUT/hair_tada.wav" gain -n -2 fade q 0.002 -0 0.08
rm -f "$OUT/hair_tada_voice.wav"
MADE+=(hair_tada)
