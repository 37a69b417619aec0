# Every editor source file belongs to the shared code library.
file (GLOB TONVELA_EDITOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources (Tonvela PRIVATE ${TONVELA_EDITOR_SOURCES})
