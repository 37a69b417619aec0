#!/bin/sh
# Checks that our own C++ sources follow the repository's .clang-format.
set -eu

git ls-files '*.cpp' '*.h' | grep -v '^windows/include/' | xargs clang-format --dry-run --Werror
echo "format: clean"
