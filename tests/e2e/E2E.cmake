# A small reader for the standalone program's settings file, used by the
# end-to-end script to check the song that a restart brings back.
tonvela_add_state_tool (tonvela_state_dump ${CMAKE_CURRENT_LIST_DIR}/StateDump.cpp)
