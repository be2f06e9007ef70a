#!/usr/bin/env bash
# Whole-process time of ombrix-render (the Classic curve at power 9, the ITU-R 468 curve at
# power 12) against SoX's shaped dither on the same 60-second stereo 48 kHz float WAV,
# wall-clock and processor (user + system) time, the median of several runs of each, in
# milliseconds; then a batch of four such files with one file at a time against one per
# processor.
# Usage: bench/render_vs_sox.sh [RUNS]   (needs ./run.sh or a build in build/ first)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-7}"
tools/install-deps.sh sox
render=build/ombrix-render
[ -x "$render" ] || { echo "build/ombrix-render is missing: run ./run.sh first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/in.wav" synth 60 pinknoise synth 60 sine amod 0.3 vol 0.5
mkdir -p "$work/batch" "$work/out"
for n in 1 2 3 4; do cp "$work/in.wav" "$work/batch/in$n.wav"; done

# "WALL CPU" in milliseconds, the medians of $runs runs of the command.
medians() {
  local walls=() cpus=() TIMEFORMAT='%R %U %S' line
  for _ in $(seq "$runs"); do
    line=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    read -r real user sys <<<"$line"
    walls+=("$(awk -v r="$real" 'BEGIN { printf "%d", r * 1000 }')")
    cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }')")
  done
  median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
  echo "$(median "${walls[@]}") $(median "${cpus[@]}")"
}

read -r ours_wall ours_cpu <<<"$(medians "$render" --bits 16 --power 9 "$work/in.wav" "$work/ombrix.wav")"
read -r itu_wall itu_cpu <<<"$(medians "$render" --bits 16 --curve 468 --power 12 "$work/in.wav" "$work/ombrix.wav")"
read -r sox_wall sox_cpu <<<"$(medians sox "$work/in.wav" -b 16 "$work/sox.wav" dither -s)"
read -r one_wall one_cpu <<<"$(medians "$render" -q --overwrite -j 1 -o "$work/out" "$work"/batch/*.wav)"
read -r all_wall all_cpu <<<"$(medians "$render" -q --overwrite -o "$work/out" "$work"/batch/*.wav)"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "60 s stereo 48 kHz float WAV to 16 bits, median of $runs runs, wall / processor ms:"
echo "  sox -b 16 dither -s                      ${sox_wall} / ${sox_cpu}"
echo "  ombrix-render --bits 16 --power 9        ${ours_wall} / ${ours_cpu}"
echo "    against sox                            $(ratio "$ours_wall" "$sox_wall") / $(ratio "$ours_cpu" "$sox_cpu")"
echo "  ombrix-render --curve 468 --power 12     ${itu_wall} / ${itu_cpu}"
echo "    against sox                            $(ratio "$itu_wall" "$sox_wall") / $(ratio "$itu_cpu" "$sox_cpu")"
echo "four such files with -o, $(nproc) processors:"
echo "  -j 1                                     ${one_wall} / ${one_cpu}"
echo "  one per processor                        ${all_wall} / ${all_cpu}"
