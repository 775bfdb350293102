# Sourced by scripts/bench and scripts/bench-ui: the sqlite3 shell's time for
# the same SQL, the floor that the program's reads are set beside.

# Median milliseconds of one run of a script in the sqlite3 shell, wall time and
# CPU time (user + system): the script runs once to warm up and then
# `repetitions` times; the shell's timer reports every statement (each ends a
# line), and the warm-up's statements are left out.
sqlite_ms() {
    local database=$1 repetitions=$2 script=$3
    {
        echo ".output /dev/null"
        echo ".timer on"
        for ((run = 0; run <= repetitions; run++)); do printf '%s\n' "$script"; done
    } | sqlite3 -bail "$database" |
        awk -v runs="$repetitions" '
            function median(values, count,    i, j, swap) {
                for (i = 2; i <= count; i++)
                    for (j = i; j > 1 && values[j - 1] > values[j]; j--) {
                        swap = values[j]; values[j] = values[j - 1]; values[j - 1] = swap
                    }
                return count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
            }
            /^Run Time: real/ { n++; wall[n] = $4; cpu[n] = $6 + $8 }
            END {
                per_run = n / (runs + 1)
                for (run = 1; run <= runs; run++)
                    for (i = run * per_run + 1; i <= (run + 1) * per_run; i++) {
                        run_wall[run] += wall[i]; run_cpu[run] += cpu[i]
                    }
                printf "%.2f %.2f", median(run_wall, runs) * 1000, median(run_cpu, runs) * 1000
            }'
}
