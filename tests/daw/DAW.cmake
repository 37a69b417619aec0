# Reads and writes Tonvela's state chunks in Ardour session files, for the DAW
# test that scripts/tests.d/35-ardour.sh runs (see tests/daw/ardour-test.sh).
tonvela_add_state_tool (tonvela_ardour_state ${CMAKE_CURRENT_LIST_DIR}/ArdourState.cpp)
