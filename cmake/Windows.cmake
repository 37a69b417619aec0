# Windows deliverables, cross-built with MinGW-w64 (windows/build.sh):
# the version block in both binaries, the image codecs Debian's JUCE leaves out,
# static runtime libraries, and the programs that check the results under Wine.
if (NOT WIN32)
    return()
endif()

if (NOT TONVELA_WINDOWS_DEPS_PREFIX)
    message (FATAL_ERROR "Set TONVELA_WINDOWS_DEPS_PREFIX to the prefix that windows/build-deps.sh filled")
endif()

# JUCE's own resources.rc carries an incomplete version block and only reaches
# the standalone program; both binaries get the project's instead.
get_target_property (tonvela_standalone_sources Tonvela_Standalone SOURCES)
list (FILTER tonvela_standalone_sources EXCLUDE REGEX "resources\\.rc$")
set_property (TARGET Tonvela_Standalone PROPERTY SOURCES ${tonvela_standalone_sources})

# A resource object without the targets' definitions: windres mangles the
# quoted ones that JUCE passes.
function (tonvela_add_version_resource target file_type)
    set (TONVELA_RC_FILE_TYPE ${file_type})
    set (rc_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file (${PROJECT_SOURCE_DIR}/windows/version.rc.in ${rc_file} @ONLY)
    add_library (${target}_VersionResource OBJECT ${rc_file})
    target_sources (${target} PRIVATE $<TARGET_OBJECTS:${target}_VersionResource>)
endfunction()

tonvela_add_version_resource (Tonvela_Standalone VFT_APP)
tonvela_add_version_resource (Tonvela_VST3 VFT_DLL)

find_library (TONVELA_PNG_LIBRARY NAMES png16 png REQUIRED)
find_library (TONVELA_JPEG_LIBRARY NAMES jpeg REQUIRED)
find_library (TONVELA_ZLIB_LIBRARY NAMES libz.a z REQUIRED)

# The shim directory comes first so that JUCE's #include <jpeglib.h> finds it.
target_include_directories (Tonvela PRIVATE
    ${PROJECT_SOURCE_DIR}/windows/include
    ${TONVELA_WINDOWS_DEPS_PREFIX}/include)

target_link_libraries (Tonvela PRIVATE
    ${TONVELA_PNG_LIBRARY}
    ${TONVELA_JPEG_LIBRARY}
    ${TONVELA_ZLIB_LIBRARY})

# Only system DLLs at run time: no libstdc++, libgcc or winpthread beside the binaries.
foreach (target IN ITEMS Tonvela_Standalone Tonvela_VST3)
    target_link_options (${target} PRIVATE -static -static-libgcc -static-libstdc++)
endforeach()

if (TONVELA_BUILD_WINDOWS_TESTS)
    enable_testing()
    add_subdirectory (tests/windows)
endif()
