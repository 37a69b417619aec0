# The editor's typefaces, embedded so that the window looks the same in any
# Linux host whatever fonts the user has installed. The DejaVu faces draw the
# characters of chord and module names (♭, ♮, △…) that the others lack, on
# Windows too.
set (TONVELA_MONO_FONT_DIR /usr/share/fonts/truetype/liberation2)
set (TONVELA_DISPLAY_FONT_DIR /usr/share/fonts/truetype/lato)
set (TONVELA_FALLBACK_FONT_DIR /usr/share/fonts/truetype/dejavu)

set (TONVELA_FONT_FILES
    ${TONVELA_MONO_FONT_DIR}/LiberationMono-Regular.ttf
    ${TONVELA_MONO_FONT_DIR}/LiberationMono-Bold.ttf
    ${TONVELA_DISPLAY_FONT_DIR}/Lato-Black.ttf
    ${TONVELA_FALLBACK_FONT_DIR}/DejaVuSans-Bold.ttf
    ${TONVELA_FALLBACK_FONT_DIR}/DejaVuSansMono.ttf
    ${TONVELA_FALLBACK_FONT_DIR}/DejaVuSansMono-Bold.ttf)

foreach (font_file ${TONVELA_FONT_FILES})
    if (NOT EXISTS ${font_file})
        message (FATAL_ERROR "Missing ${font_file}: install fonts-liberation2, fonts-lato and fonts-dejavu-core (scripts/install-deps.sh)")
    endif()
endforeach()

juce_add_binary_data (TonvelaFonts
    NAMESPACE TonvelaFontData
    HEADER_NAME TonvelaFontData.h
    SOURCES ${TONVELA_FONT_FILES})

set_target_properties (TonvelaFonts PROPERTIES POSITION_INDEPENDENT_CODE ON)
