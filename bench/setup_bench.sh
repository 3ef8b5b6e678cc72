#!/usr/bin/env bash
# A whole silent `setup` run that installs one component of 20,000 files, side by side
# with `unzip -o -qq` of the same archive.
#
#   bench/setup_bench.sh [RUNS]
#
# Builds setup (Release) in $BUILD_DIR (default: build-bench in the source tree), makes
# the extraction benchmark's archive under a temporary directory ($TMPDIR), wraps it in a
# package of one component without programs or directory use, and reports the median
# wall time of RUNS rounds (default 3) of a silent install into a fresh server root vs
# unzip into an empty directory (target: within 1.2x).
set -euo pipefail

RUNS=${1:-3}
SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$SOURCE_DIR/build-bench}

cmake -S "$SOURCE_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DSUBSYSTEMS="foundation;directory;dialogs;installcore;setup" >/dev/null
cmake --build "$BUILD_DIR" --target setup >/dev/null
SETUP=$BUILD_DIR/src/setup/setup

WORK=$(mktemp -d "${TMPDIR:-/tmp}/setup-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
source "$SOURCE_DIR/bench/bench_timing.sh"

echo "Making the test package in $WORK ..."
mkdir -p "$WORK/package/big" "$WORK/tmp"
bash "$SOURCE_DIR/bench/make_bench_archive.sh" "$WORK" "$WORK/package/big/big.zip"
ARCHIVE=$WORK/package/big/big.zip
cat >"$WORK/package/setup.inf" <<INF
[General]
Name = Benchmark Suite
Vendor = Orvane
Components = big
[big]
ComponentInfoFile = big/big.inf
INF
cat >"$WORK/package/big/big.inf" <<INF
[General]
Name = Big Component
NickName = big
Version = 4.2
Visible = True
Checked = True
SourcePath = big
Archive = big.zip
INF
cat >"$WORK/silent.inf" <<INF
[General]
FullMachineName = bench.example.com
ServerRoot = @ROOT@
Components = big
KelvoraUserID = $(id -un)
KelvoraGroup = $(id -gn)
INF
cat "$ARCHIVE" >/dev/null  # both read it from the page cache
echo "Archive: $(unzip -Z -t "$ARCHIVE")"
echo "Archive size: $(du -h "$ARCHIVE" | cut -f1), $RUNS rounds, median wall time"
echo

install_silently() {
    sed "s#@ROOT@#$1#" "$WORK/silent.inf" >"$WORK/round.inf"
    TMPDIR=$WORK/tmp "$SETUP" -s -f "$WORK/round.inf" -i "$WORK/package" >"$WORK/setup.out"
    grep -q "Installation is complete." "$WORK/setup.out" || { cat "$WORK/setup.out"; exit 1; }
}

unzip_times=() setup_times=()
for round in $(seq 1 "$RUNS"); do
    unzip_times+=("$(timed unzip -o -qq "$ARCHIVE" -d "$WORK/unzip$round")")
    setup_times+=("$(timed install_silently "$WORK/root$round")")
    if [ "$round" = 1 ]; then
        diff -rq --exclude=setup --exclude=.kelvora "$WORK/unzip1" "$WORK/root1" || { echo "the trees differ"; exit 1; }
    fi
    rm -rf "$WORK/unzip$round" "$WORK/root$round"
done

unzip_s=$(median "${unzip_times[@]}")
setup_s=$(median "${setup_times[@]}")
printf '%-44s %8.3f s\n' "unzip -o -qq into an empty directory" "$unzip_s"
printf '%-44s %8.3f s   %.2fx unzip (target <= 1.20x: %s)\n' "silent setup into a fresh server root" "$setup_s" \
    "$(calc "$setup_s / $unzip_s")" "$(verdict "$setup_s <= 1.20 * $unzip_s")"
