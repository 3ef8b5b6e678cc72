#!/usr/bin/env bash
# `uninstall -s` of a server root holding one 20,000-file component, side by side
# with `rm -rf` of the same tree.
#
#   bench/uninstall_bench.sh [RUNS]
#
# Builds uninstall and bench/extract_bench (Release) in $BUILD_DIR (default:
# build-bench in the source tree), makes the benchmarks' 20,000-file archive
# (bench/make_bench_archive.sh), and reports the median wall time of RUNS rounds
# (default 3) of: rm -rf of an unzipped copy, and the uninstall program removing
# the component installed from the archive (target: within 1.5x of rm -rf).
set -euo pipefail

RUNS=${1:-3}
SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$SOURCE_DIR/build-bench}

cmake -S "$SOURCE_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF -DSUBSYSTEMS="foundation;directory;dialogs;installcore;uninstall" >/dev/null
cmake --build "$BUILD_DIR" --target extract_bench uninstall >/dev/null
DRIVER=$BUILD_DIR/bench/extract_bench
UNINSTALL=$BUILD_DIR/src/uninstall/uninstall

WORK=$(mktemp -d "${TMPDIR:-/tmp}/uninstall-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

echo "Making the test archive in $WORK ..."
bash "$SOURCE_DIR/bench/make_bench_archive.sh" "$WORK" "$WORK/archive.zip"
ARCHIVE=$WORK/archive.zip
echo "Archive: $(unzip -Z -t "$ARCHIVE")"
echo "$RUNS rounds, median wall time"
echo

source "$SOURCE_DIR/bench/bench_timing.sh"

# A server root with the component "bench" installed from the archive and recorded.
install_root() {
    local root=$1
    "$DRIVER" install "$ARCHIVE" "$root"
    touch "$root/.kelvora"
    printf '[General]\nName = Bench Suite\nComponents = bench\n[bench]\nComponentInfoFile = bench/bench.inf\n' \
        > "$root/setup/setup.inf"
    printf '[General]\nName = Bench\nNickName = bench\nVisible = True\n' > "$root/setup/bench/bench.inf"
    # The program lives in the root and is one of the installed files, as in a real installation.
    cp "$UNINSTALL" "$root/uninstall"
    printf '%s   0\n' "$root/uninstall" >> "$root/setup/bench/bench.log"
}

# Runs the command with its standard output (the program's screen) thrown away.
quietly() { "$@" >/dev/null; }

rm_times=() uninstall_times=()
for round in $(seq 1 "$RUNS"); do
    unzip -o -qq "$ARCHIVE" -d "$WORK/unzip$round"
    install_root "$WORK/root$round"
    rm_times+=("$(timed rm -rf "$WORK/unzip$round")")
    uninstall_times+=("$(TERM=dumb timed quietly "$WORK/root$round/uninstall" -s)")
    [ ! -e "$WORK/root$round" ] || { echo "uninstall left $(find "$WORK/root$round" | wc -l) entries"; exit 1; }
done

rm_s=$(median "${rm_times[@]}")
uninstall_s=$(median "${uninstall_times[@]}")
printf '%-44s %8.3f s\n' "rm -rf of the tree" "$rm_s"
printf '%-44s %8.3f s   %.2fx rm -rf (target <= 1.50x: %s)\n' "uninstall -s of the component" "$uninstall_s" \
    "$(calc "$uninstall_s / $rm_s")" "$(verdict "$uninstall_s <= 1.50 * $rm_s")"
