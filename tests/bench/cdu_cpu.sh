#!/usr/bin/env bash
# CPU time of the running cdu at its 100 ms frame, headless on the software renderer,
# as a share of one core over 30 s while a page shows the demo's route (typed, activated
# and saved by scripted input first): "rte" (the default) RTE page 2, "legs" the LEGS page,
# "progress" PROGRESS 1/2 (the PROG key after the route). With CDU_CPU_TRACE=0 the draw
# trace (which tells the page and counts the frames) stays off, so that its writing is not
# counted: the figure of the cdu alone.
#   ./cockpit build && tests/bench/cdu_cpu.sh [build/release] [rte|legs|progress]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BIN="${1:-$ROOT/build/release}"
PAGE="${2:-rte}"
[ -x "$BIN/cdu/cdu" ] || { echo "no cdu in $BIN (run ./cockpit build)" >&2; exit 1; }
BIN="$(cd "$BIN" && pwd)"  # the cdu runs in a folder of its own
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp "$BIN/run/cdu/"* "$BIN/demo-world/HlxData.dat" "$BIN/demo-world/Runways.dat" "$WORK/"
mkdir -p "$WORK/root" "$WORK/Flight Plans"
# The demo's input up to RTE page 2 (it goes on to LEGS at 22.5 s and to the other pages
# from 25 s), then the page's key.
awk '/^#/ || $1 < 22500' "$ROOT/cdu/demo/route-input.txt" >"$WORK/input.txt"
case "$PAGE" in
    rte) EXPECT='"DIRECT"' ;;
    legs) EXPECT='"ACT RTE LEGS"'
          echo "22500 click 252 663" >>"$WORK/input.txt" ;;
    progress) EXPECT='"WPT NEXT"'
          echo "22500 click 535 663" >>"$WORK/input.txt" ;;
    *) echo "page: rte, legs or progress" >&2; exit 2 ;;
esac
TRACE="$WORK/trace.txt"
[ "${CDU_CPU_TRACE:-1}" = 0 ] && TRACE=""
: >"$WORK/trace.txt"
cd "$WORK"
COCKPIT_ROOT="$WORK/root" COCKPIT_HEADLESS=1 COCKPIT_EXIT_AFTER=60 \
    COCKPIT_INPUT="$WORK/input.txt" COCKPIT_TRACE="$TRACE" \
    "$BIN/cdu/cdu" >/dev/null 2>&1 &
PID=$!
ticks() { awk '{print $14 + $15}' "/proc/$PID/stat"; }
echo "cdu pid $PID: the route is typed in the first 23 s, then $PAGE shows" >&2
sleep 24
[ -z "$TRACE" ] || grep -q "$EXPECT" trace.txt || echo "warning: no $EXPECT drawn yet" >&2
t0=$(ticks); f0=$(grep -c '^frame ' trace.txt || true)
sleep 30
t1=$(ticks); f1=$(grep -c '^frame ' trace.txt || true)
[ -z "$TRACE" ] || tail -c 300000 trace.txt | grep -c "$EXPECT" >/dev/null ||
    echo "warning: the last frames show no $EXPECT" >&2
kill -TERM "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
HZ=$(getconf CLK_TCK)
awk -v d=$((t1 - t0)) -v hz="$HZ" -v f=$((f1 - f0)) -v page="$PAGE" 'BEGIN {
    cpu = d / hz
    printf "cdu (%s): %.2f s of CPU in 30 s = %.1f %% of one core", page, cpu, 100 * cpu / 30
    if (f > 0) printf "; %d frames, %.2f ms of CPU per frame", f, 1000 * cpu / f
    printf "\n" }'
