#!/bin/sh
# Installs the Debian packages of the Windows cross-build and of its checks under Wine:
# MinGW-w64 (posix threads), its zlib, Wine, and dpkg-dev to unpack the codecs' sources.
set -eu
cd "$(dirname "$0")/.."

exec ./scripts/install-deps.sh g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    libz-mingw-w64-dev wine wine64 dpkg-dev
