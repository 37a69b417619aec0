#include "EditorStyle.h"

#if ! JUCE_WINDOWS
#include "TonvelaFontData.h"
#endif

#if ! JUCE_WINDOWS
namespace
{
// Neither "Arial Black" nor "Courier New" exists on Linux, and an unknown family
// name falls back to the default sans there. These embedded faces stand in for
// them in every Linux host: Liberation Mono shares Courier New's metrics, Lato
// Black is the nearest heavy display sans.
juce::Typeface::Ptr embeddedTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

juce::Typeface::Ptr displayTypeface()
{
    static const auto face = embeddedTypeface (TonvelaFontData::LatoBlack_ttf,
                                               TonvelaFontData::LatoBlack_ttfSize);
    return face;
}

juce::Typeface::Ptr monoTypeface (bool bold)
{
    static const auto regular = embeddedTypeface (TonvelaFontData::LiberationMonoRegular_ttf,
                                                  TonvelaFontData::LiberationMonoRegular_ttfSize);
    static const auto boldFace = embeddedTypeface (TonvelaFontData::LiberationMonoBold_ttf,
                                                   TonvelaFontData::LiberationMonoBold_ttfSize);
    return bold ? boldFace : regular;
}
} // namespace
#endif

juce::Font displayFont (float height)
{
#if JUCE_WINDOWS
    return juce::Font ("Arial Black", height, juce::Font::plain);
#else
    return juce::Font (displayTypeface()).withHeight (height);
#endif
}

juce::Font monoFont (float height, bool bold)
{
#if JUCE_WINDOWS
    // Bold is chosen by the face's style name, not by a style flag.
    return bold ? juce::Font ("Courier New", "Bold", height)
                : juce::Font ("Courier New", height, juce::Font::plain);
#else
    return juce::Font (monoTypeface (bold)).withHeight (height);
#endif
}
