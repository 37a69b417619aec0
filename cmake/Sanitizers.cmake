# Sanitizer and fuzzing builds, each in a build directory of its own:
#   -DTONVELA_SANITIZE=address   AddressSanitizer with UndefinedBehaviorSanitizer, stopping at the first report
#   -DTONVELA_SANITIZE=thread    ThreadSanitizer
#   -DTONVELA_BUILD_FUZZER=ON    the libFuzzer target (clang only), with address and undefined checks
set (TONVELA_SANITIZE "" CACHE STRING "Sanitizers for every target: address or thread")
option (TONVELA_BUILD_FUZZER "Build the libFuzzer target of the saved state (clang)" OFF)

if (TONVELA_SANITIZE STREQUAL "address" OR TONVELA_BUILD_FUZZER)
    add_compile_options (-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options (-fsanitize=address,undefined)
elseif (TONVELA_SANITIZE STREQUAL "thread")
    add_compile_options (-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options (-fsanitize=thread)
elseif (NOT TONVELA_SANITIZE STREQUAL "")
    message (FATAL_ERROR "TONVELA_SANITIZE must be address or thread")
endif()

if (TONVELA_BUILD_FUZZER)
    if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message (FATAL_ERROR "The fuzzer needs clang: configure with -DCMAKE_CXX_COMPILER=clang++-14")
    endif()

    # Coverage guidance for the system's own code only: instrumenting all of JUCE made every
    # input several times slower without guiding the fuzzer anywhere it needs to go.
    file (GLOB TONVELA_FUZZ_GUIDED_SOURCES CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/source/engine/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/source/editor/*.cpp)
    set_property (SOURCE ${TONVELA_FUZZ_GUIDED_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -fsanitize=fuzzer-no-link)

    # Inputs that expand to the timeline's bound dominated the run time; the same code is reached with a smaller bound.
    add_compile_definitions (TONVELA_MAX_TIMELINE_ENTRIES=1024)
    add_subdirectory (fuzz)
endif()
