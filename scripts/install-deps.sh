#!/bin/sh
# Installs every Debian package the build, the tests and the standalone program need,
# plus any packages named as arguments.
set -eu

PACKAGES="cmake g++ pkg-config ccache libgtest-dev libbenchmark-dev juce-modules-source \
libjack-jackd2-dev jackd2 libasound2-dev libfreetype-dev libfontconfig1-dev \
libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev \
fonts-liberation2 fonts-lato fonts-dejavu-core xvfb xauth xdotool x11-utils openbox imagemagick \
clang-14 libclang-rt-14-dev llvm-14 clang-format ardour $*"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends $missing
fi
