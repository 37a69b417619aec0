# Reads and writes Tonvela's state chunks in Ardour session files, for the DAW
# test that scripts/tests.d/35-ardour.sh runs (see tests/daw/ardour-test.sh).
juce_add_console_app (tonvela_ardour_state PRODUCT_NAME "tonvela_ardour_state")
target_sources (tonvela_ardour_state PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ArdourState.cpp)
target_compile_definitions (tonvela_ardour_state PRIVATE ${TONVELA_JUCE_DEFINITIONS})
target_link_libraries (tonvela_ardour_state PRIVATE
    juce::juce_data_structures
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
