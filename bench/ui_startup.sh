#!/usr/bin/env bash
# Times the windowed program on generated businesses of 0, 10 000, 30 000 and
# 100 000 cash items under a virtual display: from the process start until the
# dashboard is drawn, one refresh_all with the dashboard on top (F5), and a
# payment of three open purchases booked through Database followed by
# refresh_all (what every booking costs). The first start of a day also makes
# the daily copy of the database; it is reported apart.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=build-bench
SIZES=(0 10000 30000 100000)
RUNS=5

# Inside the virtual display: one line per start,
# "N run start_to_drawn_ms refresh_all_ms settle_and_refresh_ms".
if [[ ${1:-} == --inside-display ]]; then
    work=$2
    for n in "${SIZES[@]}"; do
        for ((run = 1; run <= RUNS; run++)); do
            # Each run books a payment; a later start of the day with no change
            # since the day's copy makes no copy, so the runs after the first
            # are such starts.
            if ((run > 1)); then
                for copy in "$work/$n/Tavessa/Veltrano/Backups/"krestal-*.db; do
                    if [[ -f $copy ]]; then touch "$copy"; fi
                done
            fi
            started=$(date +%s%3N)
            line=$(LOCALAPPDATA="$work/$n" VELTRANO_EXIT_AFTER_DRAW=1 "$BUILD/Veltrano")
            drawn=$(sed -n 's/.*drawn_at_epoch_ms=\([0-9]*\).*/\1/p' <<<"$line")
            refresh=$(sed -n 's/.*refresh_all_ms=\([0-9.]*\).*/\1/p' <<<"$line")
            settle=$(sed -n 's/.*settle_and_refresh_ms=\([0-9.-]*\).*/\1/p' <<<"$line")
            echo "$n $run $((drawn - started)) $refresh $settle"
        done
    done
    exit 0
fi

scripts/setup-deps
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVELTRANO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j2 --target veltrano_generate Veltrano

WORK=$(mktemp -d /tmp/veltrano-ui-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
for n in "${SIZES[@]}"; do
    mkdir -p "$WORK/$n/Tavessa/Veltrano"
    "$BUILD/bench/veltrano_generate" "$WORK/$n/Tavessa/Veltrano/krestal.db" "$n"
done

RESULTS=$(xvfb-run -a -s "-screen 0 1600x1000x24" "$0" --inside-display "$WORK")

echo
echo "Milliseconds; the first start also makes the day's copy, the others are medians."
printf '%7s %22s %16s %16s %20s\n' "N" "first start to drawn" "start to drawn" "refresh_all" \
    "payment + refresh"
for n in "${SIZES[@]}"; do
    awk -v n="$n" '
        function median(values, count,    i, j, swap) {
            if (count == 0) return -1
            for (i = 2; i <= count; i++)
                for (j = i; j > 1 && values[j - 1] > values[j]; j--) {
                    swap = values[j]; values[j] = values[j - 1]; values[j - 1] = swap
                }
            return count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
        }
        $1 == n && $2 == 1 { first = $3 }
        $1 == n { refresh[++all] = $4 }
        $1 == n && $5 != "-" { settle[++settled] = $5 }
        $1 == n && $2 > 1 { drawn[++later] = $3 }
        END {
            payment = settled ? sprintf("%.1f", median(settle, settled)) : "-"
            printf "%7d %22d %16.0f %16.1f %20s\n", n, first, median(drawn, later), median(refresh, all), payment
        }
    ' <<<"$RESULTS"
done
