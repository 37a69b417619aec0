#!/bin/sh
# Lists the export table of the VST3 module with the cross objdump and checks
# that it holds exactly the three VST3 module entry points.
# Usage: check-exports.sh OBJDUMP MODULE
set -eu

exports="$("$1" -p "$2" | awk '
    /^\[Ordinal\/Name Pointer\] Table/ { inTable = 1; next }
    inTable && NF == 0 { exit }
    inTable { print $NF }' | sort | tr '\n' ' ')"

expected="ExitDll GetPluginFactory InitDll "
echo "exports: $exports"

if [ "$exports" = "$expected" ]; then
    echo "1 passed, 0 failed"
else
    echo "FAILED: expected exactly: $expected"
    echo "0 passed, 1 failed"
    exit 1
fi
