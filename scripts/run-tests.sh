#!/bin/sh
# Installs what is needed, builds, and runs every test suite (scripts/tests.d, in order).
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

export CCACHE_BASEDIR="$(pwd)"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

for suite in scripts/tests.d/*.sh; do
    echo "=== $suite"
    sh "$suite"
done
