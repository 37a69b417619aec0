#!/bin/sh
# Installs what is needed, builds Tonvela, installs the VST3 where Linux hosts look and starts the standalone program.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

export CCACHE_BASEDIR="$(pwd)"
export CCACHE_NOHASHDIR=1

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTONVELA_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)" --target Tonvela_VST3 Tonvela_Standalone

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Tonvela.vst3"
cp -r build/Tonvela_artefacts/Release/VST3/Tonvela.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Tonvela.vst3"

exec build/Tonvela_artefacts/Release/Standalone/Tonvela
