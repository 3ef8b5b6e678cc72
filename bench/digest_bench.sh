#!/usr/bin/env bash
# Throughput of the digest extended operation against simple binds on the same
# throwaway 389 server with the plug-in loaded (run as root, like the tests).
#
#   bench/digest_bench.sh [SECONDS]
#
# Builds the plug-in and bench/digest_bench (Release) in $BUILD_DIR (default:
# build-bench in the source tree), starts a server with scripts/directory-server,
# and runs N = 1, 4 and 16 parallel clients, each on one persistent connection, for
# SECONDS (default 10) doing simple binds of a user whose password is stored as
# salted SHA-512, then digest operations (one internal search, the reversible
# scheme's decoding and the MD5 computations each), and, for reference, empty digest
# requests refused at once (the bare cost of an extended operation on this server).
# Target: digest >= 0.8x bind at N = 16.
set -euo pipefail

SECONDS_PER_RUN=${1:-10}
SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$SOURCE_DIR/build-bench}

cmake -S "$SOURCE_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF -DSUBSYSTEMS="foundation;directory;digestauth-plugin" >/dev/null
cmake --build "$BUILD_DIR" --target digestauth-plugin digest_bench >/dev/null
DRIVER=$BUILD_DIR/bench/digest_bench
ENTRY=$BUILD_DIR/src/digestauth-plugin/digestauth-plugin-entry.ldif
OID=$(sed -n 's/^nsslapd-pluginarg0: //p' "$ENTRY")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/digest-bench.XXXXXX")
FACTS=$WORK/server.facts
trap 'bash "$SOURCE_DIR/scripts/directory-server" stop "$FACTS"; rm -rf "$WORK"' EXIT
bash "$SOURCE_DIR/scripts/directory-server" start "$FACTS" "$ENTRY" >/dev/null

fact() { sed -n "s/^$1=//p" "$FACTS"; }
URL=$(fact DIRECTORY_URL)
BASE="ou=digest-bench,$(fact DIRECTORY_USER_SUFFIX)"
(umask 077 && fact DIRECTORY_ROOT_PASSWORD | tr -d '\n' >"$WORK/root.pw")
(umask 077 && echo "bench-password" >"$WORK/user.pw")
# The default scheme (PBKDF2, deliberately slow) would make every bind cost far more than
# a digest check: the bench users' passwords are stored as salted SHA-512 instead.
LDAPNOINIT=1 ldapmodify -x -H "$URL" -D "$(fact DIRECTORY_ROOT_DN)" -y "$WORK/root.pw" >/dev/null <<LDIF
dn: cn=config
changetype: modify
replace: passwordStorageScheme
passwordStorageScheme: SSHA512
LDIF
LDAPNOINIT=1 ldapadd -x -H "$URL" -D "$(fact DIRECTORY_ROOT_DN)" -y "$WORK/root.pw" >/dev/null <<LDIF
dn: $BASE
objectClass: organizationalUnit
ou: digest-bench
aci: (targetattr="*")(version 3.0; acl "digest checkers"; allow (compare) userdn="ldap:///uid=checker,$BASE";)

dn: uid=mufasa,$BASE
objectClass: inetOrgPerson
objectClass: extensibleObject
uid: mufasa
cn: Mufasa
sn: Mufasa
userPassword: bench-password
nsmultiplexorcredentials: Circle Of Life

dn: uid=checker,$BASE
objectClass: inetOrgPerson
uid: checker
cn: checker
sn: checker
userPassword: bench-password
LDIF

run() {
    LDAPNOINIT=1 "$DRIVER" "$URL" "$1" "$2" "$SECONDS_PER_RUN" "uid=checker,$BASE" "$WORK/user.pw" \
        "uid=mufasa,$BASE" "$OID"
}

echo "Each run: N clients on one connection each, ${SECONDS_PER_RUN}s, operations per second"
printf '%-4s %12s %12s %8s %12s\n' N bind/s digest/s ratio empty/s
for clients in 1 4 16; do
    read -r binds bind_failures < <(run bind "$clients")
    read -r digests digest_failures < <(run digest "$clients")
    read -r empties empty_failures < <(run empty "$clients")
    [ "$bind_failures$digest_failures$empty_failures" = 000 ] ||
        { echo "failures: bind $bind_failures, digest $digest_failures, empty $empty_failures"; exit 1; }
    ratio=$(awk -v d="$digests" -v b="$binds" 'BEGIN { printf "%.2f", d / b }')
    printf '%-4s %12s %12s %8s %12s\n' "$clients" "$binds" "$digests" "${ratio}x" "$empties"
done
echo "target: digest >= 0.80x bind at N = 16"
