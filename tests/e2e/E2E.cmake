# A small reader for the standalone program's settings file, used by the
# end-to-end script to check the song that a restart brings back.
juce_add_console_app (tonvela_state_dump PRODUCT_NAME "tonvela_state_dump")
target_sources (tonvela_state_dump PRIVATE ${CMAKE_CURRENT_LIST_DIR}/StateDump.cpp)
target_compile_definitions (tonvela_state_dump PRIVATE ${TONVELA_JUCE_DEFINITIONS})
target_link_libraries (tonvela_state_dump PRIVATE
    juce::juce_data_structures
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
