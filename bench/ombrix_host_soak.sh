#!/usr/bin/env bash
# The memory of a long ombrix-host session: the demo looping with the editor open, on a virtual X
# server of the benchmark's own. Samples the resident set (VmRSS) every INTERVAL seconds for
# MINUTES minutes, prints each sample, then the growth after the first minutes' warm-up: the
# difference between the first and the last quarter of the samples after it, and the slope of a
# least-squares line through them in MB per hour.
# Usage: bench/ombrix_host_soak.sh [MINUTES [INTERVAL [OMBRIX_HOST]]]
#   (defaults 60, 30 and build/ombrix-host; needs a build in build/ first)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-60}"
interval="${2:-30}"
host="${3:-build/ombrix-host}"
warmup=$((minutes >= 10 ? 120 : 30)) # seconds left out of the growth
[ -x "$host" ] || { echo "$host is missing: build it first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (package xvfb)" >&2; exit 1; }

work="$(mktemp -d)"
xvfb=""
player=""
stop() {
  [ -n "$player" ] && kill "$player" 2>/dev/null && wait "$player" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT

# Xvfb picks a free display and writes its number once it takes connections.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 200); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
display=":$(head -1 "$work/display")"

DISPLAY="$display" "$host" >"$work/said" 2>&1 &
player=$!
echo "ombrix-host (pid $player) on $display, the demo looping in its editor, VmRSS every ${interval} s:"
echo "seconds  rss_kb"
start=$(date +%s)
end=$((start + minutes * 60))
while :; do
  now=$(date +%s)
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$player/status" 2>/dev/null || true)
  [ -n "$rss" ] || { echo "ombrix-host ended early:" >&2; cat "$work/said" >&2; exit 1; }
  echo "$((now - start)) $rss" | tee -a "$work/samples" | awk '{ printf "%7d  %6d\n", $1, $2 }'
  [ "$now" -ge "$end" ] && break
  sleep "$interval"
done

awk -v warmup="$warmup" '
  $1 >= warmup { n++; t[n] = $1; r[n] = $2 }
  END {
    if (n < 4) { print "too few samples after the warm-up for a slope"; exit }
    q = int(n / 4)
    for (i = 1; i <= q; i++) { first += r[i]; last += r[n - q + i] }
    for (i = 1; i <= n; i++) { st += t[i]; sr += r[i] }
    mt = st / n; mr = sr / n
    for (i = 1; i <= n; i++) { sxy += (t[i] - mt) * (r[i] - mr); sxx += (t[i] - mt) ^ 2 }
    printf "after %d s of warm-up, %d samples over %d s:\n", warmup, n, t[n] - t[1]
    printf "  RSS %d kB at first, %d kB at last, min %d kB, max %d kB\n", r[1], r[n], min(r, n), max(r, n)
    printf "  last quarter minus first quarter: %+.0f kB\n", (last - first) / q
    printf "  slope: %+.2f MB per hour\n", sxy / sxx * 3600 / 1024
  }
  function min(a, k,   i, m) { m = a[1]; for (i = 2; i <= k; i++) if (a[i] < m) m = a[i]; return m }
  function max(a, k,   i, m) { m = a[1]; for (i = 2; i <= k; i++) if (a[i] > m) m = a[i]; return m }
' "$work/samples"
