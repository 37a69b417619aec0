#!/bin/sh
# The whole test suite under AddressSanitizer with UndefinedBehaviorSanitizer, then the
# stress tests under ThreadSanitizer. Each builds only the test program, at -O1; any report fails.
set -eu

JOBS="$(nproc)"
FLAGS="-O1 -g1 -DNDEBUG"

configure()
{
    cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$FLAGS" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$FLAGS" \
        -DTONVELA_BUILD_TESTS=ON -DTONVELA_SANITIZE="$2" >/dev/null
    cmake --build "$1" --target tonvela_tests -j "$JOBS"
}

echo "--- AddressSanitizer and UndefinedBehaviorSanitizer: every test"
configure build-asan address
ASAN_OPTIONS="halt_on_error=1:detect_leaks=0:detect_stack_use_after_return=1" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    xvfb-run -a -s "-screen 0 1920x1200x24" build-asan/tests/tonvela_tests --gtest_brief=1

echo "--- ThreadSanitizer: stress tests"
configure build-tsan thread
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    xvfb-run -a -s "-screen 0 1920x1200x24" build-tsan/tests/tonvela_tests --gtest_filter='Stress*' --gtest_brief=1
