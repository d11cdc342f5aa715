#!/bin/sh
# `triglance --info` (with the model's figures), the load alone (bench/tools/info_figures_run
# MODEL load) and `admesh --no-check` on one model, taken in turns (each round begun by the
# next of them) so that a busy machine weighs on each alike; prints each command's median wall
# time and peak memory (maximum resident set size, as /usr/bin/time -v reports it) over ROUNDS
# rounds (3 unless set), and both of ours as a share of admesh's; then the processor time (user
# and system) each took, which a machine busy with other work blurs less than the wall time.
#   bench/stl_admesh_side.sh BUILD_FOLDER MODEL [ROUNDS]
set -eu
build=${1:?usage: stl_admesh_side.sh BUILD_FOLDER MODEL [ROUNDS]}
model=${2:?usage: stl_admesh_side.sh BUILD_FOLDER MODEL [ROUNDS]}
rounds=${3:-3}
for tool in admesh /usr/bin/time "$build/src/app/triglance" "$build/bench/info_figures_run"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
cat "$model" >/dev/null # from the page cache from here on
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run() {
    name=$1
    shift
    /usr/bin/time -f "$name %e %M %U %S" -o "$log.one" "$@" >/dev/null 2>&1 ||
        { echo "failed: $*" >&2; exit 1; }
    cat "$log.one" >>"$log"
    rm -f "$log.one"
}
# Each round starts with the next command of the three, so that none always follows the same
# one: a run right after admesh, which frees half a gigabyte on its way out, came out slower.
for round in $(seq "$rounds"); do
    for k in 0 1 2; do
        case $(((round + k) % 3)) in
        0) run info "$build/src/app/triglance" --info "$model" ;;
        1) run load "$build/bench/info_figures_run" "$model" load ;;
        2) run admesh admesh --no-check "$model" ;;
        esac
    done
done
python3 - "$log" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, seconds, kb, user, system = line.split()
    runs.setdefault(name, []).append((float(seconds), int(kb), float(user) + float(system)))
median = {n: (statistics.median(s for s, _, _ in r), statistics.median(k for _, k, _ in r),
              statistics.median(c for _, _, c in r)) for n, r in runs.items()}
labels = {"info": "triglance --info", "load": "load alone", "admesh": "admesh --no-check"}
a_time, a_kb, a_cpu = median["admesh"]
for n in ("info", "load", "admesh"):
    t, kb, cpu = median[n]
    print("%-18s median %7.3f s (%.2fx admesh)  peak %6.1f MB (%.2fx admesh)  "
          "processor %6.3f s (%.2fx)   runs: %s" % (
              labels[n], t, t / a_time, kb / 1024, kb / a_kb, cpu, cpu / a_cpu,
              " ".join("%.2f" % s for s, _, _ in runs[n])))
PY
