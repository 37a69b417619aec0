# Host-level tests: a program that loads the built Tonvela.vst3 the way a DAW
# does. It deliberately does not link the shared code library, so it only sees
# what the module itself exports.
find_package (X11 REQUIRED)

juce_add_console_app (tonvela_host_tests PRODUCT_NAME "tonvela_host_tests")

file (GLOB TONVELA_HOST_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources (tonvela_host_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../TestMain.cpp
    ${TONVELA_HOST_TEST_SOURCES})

target_compile_definitions (tonvela_host_tests PRIVATE
    ${TONVELA_JUCE_DEFINITIONS}
    JUCE_PLUGINHOST_VST3=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    "TONVELA_VST3_LIBRARY=\"$<TARGET_FILE:Tonvela_VST3>\"")

target_link_libraries (tonvela_host_tests PRIVATE
    juce::juce_audio_processors
    juce::juce_gui_basics
    GTest::gtest
    X11::X11
    ${CMAKE_DL_LIBS}
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

add_dependencies (tonvela_host_tests Tonvela_VST3)

gtest_discover_tests (tonvela_host_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS host)

include (${CMAKE_CURRENT_LIST_DIR}/../e2e/E2E.cmake)
