#!/usr/bin/env bash
# The main job, run by `make demo` after the Release build (see the README):
# renders the built-in demo signal through a showcase setting, prints that
# setting's frequency response and plots it.
#
#   scripts/demo.sh [BUILD_DIR] [OUT_DIR]    defaults: build/release, build
set -euo pipefail
build=${1:-build/release}
out=${2:-build}
corvel="$build/apps/corvel/corvel"
mkdir -p "$out"

# A broad lift of the lows around 40 Hz and the air above 5 kHz, a gentle
# high-pass under it and a touch of low-pass at the very top.
setting=(
  --set "Low Gain Left=16" --set "Low Gain Right=16" --set "Low Freq=2"
  --set "High Gain Left=15" --set "High Gain Right=15" --set "High Freq=3"
  --set "Highpass=2" --set "Lowpass=2"
)

"$corvel" --version
echo
echo "== corvel render $out/demo-out.wav (built-in demo signal: tones, noise bursts, a sweep)"
# render keeps an existing file from being replaced by the demo signal: the
# previous demo's output goes first.
rm -f "$out/demo-out.wav"
"$corvel" render "$out/demo-out.wav" "${setting[@]}"
echo
echo "== corvel response (the same setting, at the demo signal's 48 kHz)"
"$corvel" response "${setting[@]}" --rate 48000 --plot "$out/demo-response.svg"
echo
echo "Wrote $out/demo-out.wav and $out/demo-response.svg"
