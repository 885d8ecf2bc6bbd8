#!/usr/bin/env bash
# CPU time of the running annunciator, headless, as a share of one core over 60 s: a full
# panel of 72 lamps with 4 of them flashing (the engine fires, "flash while on"), repainted
# every 500 ms, and the command window shown and refreshed every 300 ms. A manager on this
# machine plays the variables.
#   ./cockpit build && tests/bench/annun_cpu.sh [build/release]
# With ANNUN_CPU_TRACE=0 the draw trace (which counts the paints) stays off, so that its
# writing is not measured with the program. The command window shows its top page, which
# does not change, so the refresher asks for no paint; with ANNUN_CPU_BUSY=1 it shows the
# CONTROLS page while the flap lever (72) steps every 0.3 s: a paint at every refresh.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BIN="${1:-$ROOT/build/release}"
[ -x "$BIN/annunciator/annunciator" ] || { echo "no annunciator in $BIN (run ./cockpit build)" >&2; exit 1; }
BIN="$(cd "$BIN" && pwd)"
WORK="$(mktemp -d)"
trap 'kill -TERM ${MGR:-} 2>/dev/null || true; rm -rf "$WORK"' EXIT
cp "$BIN/run/annunciator/"* "$WORK/"
mkdir -p "$WORK/root/OrbenaConfigs" "$WORK/mgr"
{
    printf 'ip 127.0.0.1\nmask 255.0.0.0\nrows 12\ncols 6\nshowcmdwin true\n'
    for n in $(seq 1 76); do
        case $n in 4|51|55|56) continue ;; esac
        printf 'annun %d\n' "$n"
    done
} >"$WORK/root/OrbenaConfigs/HlxAnnunLeft.cfg"
printf '0 int 270 1\n0 int 271 1\n0 int 51 240\n0 int 76 31\n0 real 167 100\n' >"$WORK/scenario.txt"
: >"$WORK/input.txt"
if [ "${ANNUN_CPU_BUSY:-0}" = 1 ]; then
    printf '0 int 71 1000\n0 every 0.3 add 72 1\n' >>"$WORK/scenario.txt"
    printf '5000 AnnunCmd click 300 100\n' >"$WORK/input.txt"
fi
(cd "$WORK/mgr" && exec "$BIN/commgr/commgr" --scenario "$WORK/scenario.txt") >/dev/null 2>&1 &
MGR=$!
cd "$WORK"
TRACE="$WORK/trace.txt"
[ "${ANNUN_CPU_TRACE:-1}" = 0 ] && TRACE=""
touch "$WORK/trace.txt"
COCKPIT_ROOT="$WORK/root" COCKPIT_HEADLESS=1 COCKPIT_EXIT_AFTER=80 COCKPIT_TRACE="$TRACE" \
    COCKPIT_INPUT="$WORK/input.txt" \
    "$BIN/annunciator/annunciator" >/dev/null 2>&1 &
PID=$!
ticks() { awk '{print $14 + $15}' "/proc/$PID/stat"; }
echo "annunciator pid $PID: 15 s to settle, then 60 s measured" >&2
sleep 15
[ -z "$TRACE" ] || grep -q 'FIRE ENG 1' trace.txt || echo "warning: no FIRE ENG lamp painted yet" >&2
count() { grep -c "^frame .* $1\$" trace.txt || true; }
t0=$(ticks); p0=$(count HlxAnnunL); c0=$(count AnnunCmd)
sleep 60
t1=$(ticks); p1=$(count HlxAnnunL); c1=$(count AnnunCmd)
kill -TERM "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
HZ=$(getconf CLK_TCK)
awk -v d=$((t1 - t0)) -v hz="$HZ" -v p=$((p1 - p0)) -v c=$((c1 - c0)) 'BEGIN {
    cpu = d / hz
    printf "annunciator: %.2f s of CPU in 60 s = %.2f %% of one core; %d panel and %d command window paints\n",
           cpu, 100 * cpu / 60, p, c }'
