#!/usr/bin/env bash
# Extraction and removal of a large component archive, side by side with
# `unzip -o -qq` and `rm -rf` of the same archive and tree, on every processor
# and pinned to two (taskset -c 0,1).
#
#   bench/extract_bench.sh [RUNS]
#
# Builds bench/extract_bench (Release, BUILD_BENCHMARKS=ON) in $BUILD_DIR
# (default: build-bench in the source tree), makes an archive of 20,000 files
# (about 200 MB, mixed sizes, deflated) under a temporary directory ($TMPDIR),
# and reports, for each processor count, the median wall time of RUNS rounds
# (default 3) of:
#   - our first extraction into an empty directory vs unzip -o -qq
#     (target: at most 0.3x on 8 processors, 0.6x on 2), with its peak resident size
#   - a second extraction over the installed tree, every file skipped (target: at most 0.2x the first)
#   - removal by the file log vs rm -rf of the same tree (target: at most 0.5x on 8 processors)
# The machine's load average is printed first and last: other work skews the figures.
set -euo pipefail

RUNS=${1:-3}
SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$SOURCE_DIR/build-bench}

cmake -S "$SOURCE_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF -DSUBSYSTEMS="foundation;directory;dialogs;installcore" >/dev/null
cmake --build "$BUILD_DIR" --target extract_bench >/dev/null
DRIVER=$BUILD_DIR/bench/extract_bench

WORK=$(mktemp -d "${TMPDIR:-/tmp}/extract-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

echo "Making the test archive in $WORK ..."
bash "$SOURCE_DIR/bench/make_bench_archive.sh" "$WORK" "$WORK/archive.zip"
ARCHIVE=$WORK/archive.zip
cat "$ARCHIVE" >/dev/null  # both extractors read it from the page cache
echo "Archive: $(unzip -Z -t "$ARCHIVE")"
echo "Archive size: $(du -h "$ARCHIVE" | cut -f1), $RUNS rounds, median wall time"
echo

source "$SOURCE_DIR/bench/bench_timing.sh"

echo "Load before: $(uptime)"
ALL=$(nproc)
declare -A unzip_s first_s again_s rm_s remove_s rss_kb
for cores in "$ALL" 2; do
    pin=()
    [ "$cores" = "$ALL" ] || pin=(taskset -c 0,1)
    unzip_times=() first_times=() again_times=() rm_times=() remove_times=() rss=0
    for round in $(seq 1 "$RUNS"); do
        unzip_times+=("$(timed "${pin[@]}" unzip -o -qq "$ARCHIVE" -d "$WORK/unzip$round")")
        first_times+=("$(timed "${pin[@]}" /usr/bin/time -f %M -o "$WORK/rss" "$DRIVER" install "$ARCHIVE" "$WORK/ours$round")")
        rss=$(( $(cat "$WORK/rss") > rss ? $(cat "$WORK/rss") : rss ))
        again_times+=("$(timed "${pin[@]}" "$DRIVER" install "$ARCHIVE" "$WORK/ours$round")")
        if [ "$round" = 1 ]; then
            diff -rq --exclude=setup "$WORK/unzip1" "$WORK/ours1" || { echo "the trees differ"; exit 1; }
        fi
        rm_times+=("$(timed "${pin[@]}" rm -rf "$WORK/unzip$round")")
        remove_times+=("$(timed "${pin[@]}" "$DRIVER" remove "$WORK/ours$round")")
        left=$(find "$WORK/ours$round" -mindepth 1 -not -path "$WORK/ours$round/setup*" | wc -l)
        [ "$left" = 0 ] || { echo "removal left $left entries"; exit 1; }
        rm -rf "$WORK/ours$round"
    done
    unzip_s[$cores]=$(median "${unzip_times[@]}")
    first_s[$cores]=$(median "${first_times[@]}")
    again_s[$cores]=$(median "${again_times[@]}")
    rm_s[$cores]=$(median "${rm_times[@]}")
    remove_s[$cores]=$(median "${remove_times[@]}")
    rss_kb[$cores]=$rss
done
echo "Load after:  $(uptime)"
echo

ratio() { calc "$1 / $2" | awk '{ printf "%.2fx", $1 }'; }
printf '%-40s %22s %22s\n' "" "$ALL processors" "2 processors (0,1)"
row() {  # label, value for all, value for 2
    printf '%-40s %22s %22s\n' "$1" "$2" "$3"
}
row "unzip -o -qq into an empty directory" "${unzip_s[$ALL]} s" "${unzip_s[2]} s"
row "extraction into an empty directory" "${first_s[$ALL]} s $(ratio "${first_s[$ALL]}" "${unzip_s[$ALL]}")" \
    "${first_s[2]} s $(ratio "${first_s[2]}" "${unzip_s[2]}")"
row "  peak resident size" "${rss_kb[$ALL]} KB" "${rss_kb[2]} KB"
row "extraction over the unchanged tree" "${again_s[$ALL]} s $(ratio "${again_s[$ALL]}" "${first_s[$ALL]}")" \
    "${again_s[2]} s $(ratio "${again_s[2]}" "${first_s[2]}")"
row "rm -rf of the tree" "${rm_s[$ALL]} s" "${rm_s[2]} s"
row "removal by the file log" "${remove_s[$ALL]} s $(ratio "${remove_s[$ALL]}" "${rm_s[$ALL]}")" \
    "${remove_s[2]} s $(ratio "${remove_s[2]}" "${rm_s[2]}")"
echo
echo "Targets: extraction <= 0.30x unzip on $ALL processors: $(verdict "${first_s[$ALL]} <= 0.30 * ${unzip_s[$ALL]}");" \
    "<= 0.60x on 2: $(verdict "${first_s[2]} <= 0.60 * ${unzip_s[2]}")"
echo "         re-install <= 0.20x the first: $(verdict "${again_s[$ALL]} <= 0.20 * ${first_s[$ALL]}") ($ALL)," \
    "$(verdict "${again_s[2]} <= 0.20 * ${first_s[2]}") (2)"
echo "         removal <= 0.50x rm -rf on $ALL processors: $(verdict "${remove_s[$ALL]} <= 0.50 * ${rm_s[$ALL]}")"
