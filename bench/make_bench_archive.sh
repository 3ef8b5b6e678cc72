#!/usr/bin/env bash
# Makes the benchmarks' component archive: 20,000 files (about 200 MB, mixed sizes,
# deflated), zipped by `zip` into ARCHIVE; the files are staged in WORK and removed.
#
#   bench/make_bench_archive.sh WORK ARCHIVE
set -euo pipefail

WORK=$1
ARCHIVE=$2
python3 - "$WORK/files" <<'PY'
import base64, os, random, sys
random.seed(20000)
top = sys.argv[1]
words = b"server root component archive install setup module library config directory ".split()
def content(size):
    # Half random text (compresses to about 3/4), half words (compresses well).
    noise = base64.b64encode(os.urandom(size // 2))[: size // 2]
    text = b" ".join(random.choice(words) for _ in range(size // 10 + 1))
    return (noise + text)[:size]
sizes = ([random.randint(256, 6 * 1024) for _ in range(14000)] +
         [random.randint(8 * 1024, 32 * 1024) for _ in range(5500)] +
         [random.randint(40 * 1024, 140 * 1024) for _ in range(500)])
random.shuffle(sizes)
for i, size in enumerate(sizes):
    directory = os.path.join(top, "pkg%02d" % (i % 20), "sub%02d" % (i // 20 % 10))
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "file%05d.dat" % i), "wb") as f:
        f.write(content(size))
PY
(cd "$WORK/files" && zip -q -r "$ARCHIVE" .)
rm -rf "$WORK/files"
