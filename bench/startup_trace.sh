#!/usr/bin/env bash
# Whole-process start-up figures of the window build, by hand (needs a display, e.g. Xvfb):
#   DISPLAY=:57 bench/startup_trace.sh [BINARY] [RUNS]
# Each run launches the game with NINEFOLD_STARTUP_TRACE set to the launch time, so the game
# logs its milestones ("startup: WHAT at N ms (M ms CPU)"), and reads the process's CPU and
# RSS from /proc. "fresh" is a first start (empty data folder: the new-game menu opens);
# "resumed" reopens a game in progress (board shown, clock ticking), and also measures the
# CPU of the next 10 s of idling (perf stat task-clock). "cpu3" is the process's CPU (every
# thread) when the run loop ends: 3 s after launch for "fresh", 13 s for "resumed". Prints
# every run, then the medians.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/app/ninefold}
runs=${2:-5}
work=$(mktemp -d /tmp/ninefold-startup.XXXXXX)
# Every address the game may request on a loopback port where nothing listens, so a run sends
# nothing off this machine and does the same work as when the defaults pointed at loopback.
offline=http://127.0.0.1:9
endpoints=(
    --set "endpoints.consent_document=$offline/gdpr_consent_games_2/gdpr_game_data_qvx.json"
    --set "endpoints.consent_document_varrow=$offline/docs/gdpr_consent.json"
    --set "endpoints.stats_base=$offline/games/"
    --set "endpoints.vpn_check=$offline/c/s"
    --set "endpoints.graph_picture=$offline/graph"
    --set "sdk.firebase.remote_config_url=$offline/firebase/remote_config.json"
    --set "shell.remote_text_url=$offline/games/sudoku_analytic.txt"
)
trap 'rm -rf "$work"' EXIT

# A game in progress, made headless: Easy, walkthrough skipped, a few seconds played.
printf 'wait 0.5\ntap ButtonEasy\nwait 1\ntap ButtonTutorialNext\nwait 0.4\ntap ButtonTutorialSkip\nwait 3\n' \
  >"$work/prep.txt"
"$bin" "${endpoints[@]}" --headless --data-dir "$work/resumed-data" --script "$work/prep.txt" >/dev/null 2>&1

rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

one_run() {  # scenario run -> one line of figures
    local scenario=$1 data="$work/data-$1-$2" log="$work/log-$1-$2"
    rm -rf "$data"
    [ "$scenario" = resumed ] && cp -r "$work/resumed-data" "$data"
    NINEFOLD_STARTUP_TRACE=$(date +%s%N) "$bin" "${endpoints[@]}" --data-dir "$data" >"$log" 2>&1 &
    local pid=$! idle="-"
    sleep 3
    local rss3
    rss3=$(rss_mb $pid)
    if [ "$scenario" = resumed ]; then
        # task-clock of every thread, in ms, over the next 10 s.
        idle=$(perf stat -x, -e task-clock -p $pid -- sleep 10 2>&1 | awk -F, '/task-clock/ { printf "%.1f", $1 }')
    fi
    kill -TERM $pid
    wait $pid || true
    local marks cpu
    marks=$(awk '/^startup: / { sub(/^startup: /, ""); sub(/ at /, "="); sub(/ ms \(/, " "); sub(/ ms CPU\)/, ""); printf "%s;", $0 }' "$log")
    # The CPU when the run loop ended, 3 s after launch for "fresh" (getrusage: every thread).
    cpu=$(awk '/^startup: run loop ended/ { sub(/.*\(/, ""); print $1 }' "$log")
    echo "$scenario|$marks|cpu3=${cpu:--}|rss3=$rss3|idle10=$idle"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

results="$work/results"
for scenario in fresh resumed; do
    for i in $(seq 1 "$runs"); do one_run $scenario "$i" | tee -a "$results"; done
done

echo
echo "medians over $runs runs (ms since launch; CPU ms; RSS MB at 3 s):"
for scenario in fresh resumed; do
    lines=$(grep "^$scenario|" "$results")
    for mark in main "opening the window" "window mapped" "scene built" "first frame presented"; do
        at=$(echo "$lines" | awk -F'|' -v m="$mark" '{ n = split($2, a, ";"); for (i = 1; i <= n; i++) { split(a[i], kv, "="); if (kv[1] == m) { split(kv[2], f, " "); print f[1] } } }' | median)
        cpu=$(echo "$lines" | awk -F'|' -v m="$mark" '{ n = split($2, a, ";"); for (i = 1; i <= n; i++) { split(a[i], kv, "="); if (kv[1] == m) { split(kv[2], f, " "); print f[2] } } }' | median)
        printf '%-8s %-24s at %7s ms  cpu %7s ms\n' "$scenario" "$mark" "$at" "$cpu"
    done
    for key in cpu3 rss3 idle10; do
        printf '%-8s %-24s %s\n' "$scenario" "$key" "$(echo "$lines" | tr '|' '\n' | awk -F= -v k="$key" '$1 == k { print $2 }' | median)"
    done
done
