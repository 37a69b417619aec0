# The editor's typefaces, embedded so that the window looks the same in any
# Linux host whatever fonts the user has installed.
set (TONVELA_MONO_FONT_DIR /usr/share/fonts/truetype/liberation2)
set (TONVELA_DISPLAY_FONT_DIR /usr/share/fonts/truetype/lato)

foreach (font_file
         ${TONVELA_MONO_FONT_DIR}/LiberationMono-Regular.ttf
         ${TONVELA_MONO_FONT_DIR}/LiberationMono-Bold.ttf
         ${TONVELA_DISPLAY_FONT_DIR}/Lato-Black.ttf)
    if (NOT EXISTS ${font_file})
        message (FATAL_ERROR "Missing ${font_file}: install fonts-liberation2 and fonts-lato (scripts/install-deps.sh)")
    endif()
endforeach()

juce_add_binary_data (TonvelaFonts
    NAMESPACE TonvelaFontData
    HEADER_NAME TonvelaFontData.h
    SOURCES
        ${TONVELA_MONO_FONT_DIR}/LiberationMono-Regular.ttf
        ${TONVELA_MONO_FONT_DIR}/LiberationMono-Bold.ttf
        ${TONVELA_DISPLAY_FONT_DIR}/Lato-Black.ttf)

set_target_properties (TonvelaFonts PROPERTIES POSITION_INDEPENDENT_CODE ON)
