#!/usr/bin/env bash
# Extraction and removal of a large component archive, side by side with
# `unzip -o -qq` and `rm -rf` of the same archive and tree.
#
#   bench/extract_bench.sh [RUNS]
#
# Builds bench/extract_bench (Release, BUILD_BENCHMARKS=ON) in $BUILD_DIR
# (default: build-bench in the source tree), makes an archive of 20,000 files
# (about 200 MB, mixed sizes, deflated) under a temporary directory ($TMPDIR),
# and reports the median wall time of RUNS rounds (default 3) of:
#   - our first extraction into an empty directory vs unzip -o -qq (target: within 1.1x)
#   - a second extraction over the installed tree, every file skipped (target: 5x faster than the first)
#   - removal by the file log vs rm -rf of the same tree (target: within 1.5x)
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

unzip_times=() first_times=() again_times=() rm_times=() remove_times=()
for round in $(seq 1 "$RUNS"); do
    unzip_times+=("$(timed unzip -o -qq "$ARCHIVE" -d "$WORK/unzip$round")")
    first_times+=("$(timed "$DRIVER" install "$ARCHIVE" "$WORK/ours$round")")
    again_times+=("$(timed "$DRIVER" install "$ARCHIVE" "$WORK/ours$round")")
    if [ "$round" = 1 ]; then
        diff -rq --exclude=setup "$WORK/unzip1" "$WORK/ours1" || { echo "the trees differ"; exit 1; }
    fi
    rm_times+=("$(timed rm -rf "$WORK/unzip$round")")
    remove_times+=("$(timed "$DRIVER" remove "$WORK/ours$round")")
    left=$(find "$WORK/ours$round" -mindepth 1 -not -path "$WORK/ours$round/setup*" | wc -l)
    [ "$left" = 0 ] || { echo "removal left $left entries"; exit 1; }
    rm -rf "$WORK/ours$round"
done

unzip_s=$(median "${unzip_times[@]}")
first_s=$(median "${first_times[@]}")
again_s=$(median "${again_times[@]}")
rm_s=$(median "${rm_times[@]}")
remove_s=$(median "${remove_times[@]}")

printf '%-44s %8.3f s\n' "unzip -o -qq into an empty directory" "$unzip_s"
printf '%-44s %8.3f s   %.2fx unzip (target <= 1.10x: %s)\n' "extraction into an empty directory" "$first_s" \
    "$(calc "$first_s / $unzip_s")" "$(verdict "$first_s <= 1.10 * $unzip_s")"
printf '%-44s %8.3f s   %.1fx faster than the first (target >= 5x: %s)\n' "extraction over the unchanged tree" \
    "$again_s" "$(calc "$first_s / $again_s")" "$(verdict "$first_s >= 5 * $again_s")"
printf '%-44s %8.3f s\n' "rm -rf of the tree" "$rm_s"
printf '%-44s %8.3f s   %.2fx rm -rf (target <= 1.50x: %s)\n' "removal by the file log" "$remove_s" \
    "$(calc "$remove_s / $rm_s")" "$(verdict "$remove_s <= 1.50 * $rm_s")"
