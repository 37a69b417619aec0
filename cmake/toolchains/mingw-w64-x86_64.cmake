# Cross-compiles for 64-bit Windows with Debian's MinGW-w64. The posix thread
# model is needed: the win32 one has no std::mutex, which JUCE uses.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (TONVELA_MINGW_PREFIX x86_64-w64-mingw32)

set (CMAKE_C_COMPILER ${TONVELA_MINGW_PREFIX}-gcc-posix)
set (CMAKE_CXX_COMPILER ${TONVELA_MINGW_PREFIX}-g++-posix)
set (CMAKE_RC_COMPILER ${TONVELA_MINGW_PREFIX}-windres)

# Libraries and headers come from the MinGW sysroot and the private prefix of
# cross-built codecs; programs (juceaide) and CMake packages (JUCE) from the host.
set (CMAKE_FIND_ROOT_PATH /usr/${TONVELA_MINGW_PREFIX} ${TONVELA_WINDOWS_DEPS_PREFIX})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
list (APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TONVELA_WINDOWS_DEPS_PREFIX)

# Debian installs JUCE's CMake package under the build host's multiarch
# directory, which a search for a Windows target does not look into.
if (NOT JUCE_DIR)
    file (GLOB TONVELA_HOST_JUCE_DIRS /usr/lib/*/cmake/JUCE-*)
    if (TONVELA_HOST_JUCE_DIRS)
        list (GET TONVELA_HOST_JUCE_DIRS 0 TONVELA_HOST_JUCE_DIR)
        set (JUCE_DIR ${TONVELA_HOST_JUCE_DIR} CACHE PATH "JUCE's CMake package on the build host")
    endif()
endif()
