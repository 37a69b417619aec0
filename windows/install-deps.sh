#!/bin/sh
# Installs the Debian packages of the Windows cross-build and of its checks under Wine:
# MinGW-w64 (posix threads), its zlib, Wine, and dpkg-dev to unpack the codecs' sources.
set -eu

PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
libz-mingw-w64-dev wine wine64 dpkg-dev"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $missing
fi
