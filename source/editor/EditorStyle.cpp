#include "EditorStyle.h"

#include "FallbackTypeface.h"
#include "TonvelaFontData.h"

namespace
{
using Face = FallbackTypeface::Face;

/** A face from embedded font data. */
Face embeddedFace (const char* data, int size, const char* family, const char* style)
{
#if JUCE_WINDOWS
    // A typeface made from data asks GDI for the family without a weight, which picks the
    // regular face of a bold one. It stays alive to keep the data registered; the face itself
    // is opened by family and style.
    static juce::CriticalSection lock;
    static juce::ReferenceCountedArray<juce::Typeface> registered;
    const juce::ScopedLock sl (lock);
    registered.add (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
    auto face = juce::Typeface::createSystemTypefaceFor (juce::Font (family, style, 10.0f));
#else
    juce::ignoreUnused (family, style);
    auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
#endif
    return { face, FallbackTypeface::measureEmPerHeight (*face, data, (size_t) size) };
}

Face systemFace (const juce::Font& font)
{
    auto face = font.getTypefacePtr();
    return { face, FallbackTypeface::measureEmPerHeight (*face) };
}

// One wrapper per primary face: JUCE's glyph cache tells fonts apart by name, style and
// size, so two wrappers of one face with different fallbacks would mix up their glyphs.
juce::Typeface::Ptr withFallback (Face primary, Face fallback)
{
    return new FallbackTypeface (std::move (primary), { std::move (fallback) });
}

const Face& dejaVuSansBold()
{
    static const auto face = embeddedFace (TonvelaFontData::DejaVuSansBold_ttf,
                                           TonvelaFontData::DejaVuSansBold_ttfSize,
                                           "DejaVu Sans",
                                           "Bold");
    return face;
}

const Face& dejaVuSansMono (bool bold)
{
    static const auto regular = embeddedFace (TonvelaFontData::DejaVuSansMono_ttf,
                                              TonvelaFontData::DejaVuSansMono_ttfSize,
                                              "DejaVu Sans Mono",
                                              "Regular");
    static const auto boldFace = embeddedFace (TonvelaFontData::DejaVuSansMonoBold_ttf,
                                               TonvelaFontData::DejaVuSansMonoBold_ttfSize,
                                               "DejaVu Sans Mono",
                                               "Bold");
    return bold ? boldFace : regular;
}

// Neither "Arial Black" nor "Courier New" exists on Linux, and an unknown family
// name falls back to the default sans there. These embedded faces stand in for
// them in every Linux host: Liberation Mono shares Courier New's metrics, Lato
// Black is the nearest heavy display sans.
juce::Typeface::Ptr displayTypeface()
{
#if JUCE_WINDOWS
    static const auto face = withFallback (systemFace (juce::Font ("Arial Black", 10.0f, juce::Font::plain)),
                                           dejaVuSansBold());
#else
    static const auto face = withFallback (embeddedFace (TonvelaFontData::LatoBlack_ttf,
                                                         TonvelaFontData::LatoBlack_ttfSize,
                                                         "Lato",
                                                         "Black"),
                                           dejaVuSansBold());
#endif
    return face;
}

juce::Typeface::Ptr monoTypeface (bool bold)
{
#if JUCE_WINDOWS
    // Bold is chosen by the face's style name, not by a style flag.
    static const auto regular = withFallback (systemFace (juce::Font ("Courier New", 10.0f, juce::Font::plain)),
                                              dejaVuSansMono (false));
    static const auto boldFace = withFallback (systemFace (juce::Font ("Courier New", "Bold", 10.0f)),
                                               dejaVuSansMono (true));
#else
    static const auto regular = withFallback (embeddedFace (TonvelaFontData::LiberationMonoRegular_ttf,
                                                            TonvelaFontData::LiberationMonoRegular_ttfSize,
                                                            "Liberation Mono",
                                                            "Regular"),
                                              dejaVuSansMono (false));
    static const auto boldFace = withFallback (embeddedFace (TonvelaFontData::LiberationMonoBold_ttf,
                                                             TonvelaFontData::LiberationMonoBold_ttfSize,
                                                             "Liberation Mono",
                                                             "Bold"),
                                               dejaVuSansMono (true));
#endif
    return bold ? boldFace : regular;
}

juce::Typeface::Ptr sansTypeface()
{
    static const auto face = withFallback (systemFace (juce::Font (10.0f)), dejaVuSansBold());
    return face;
}
} // namespace

juce::Font displayFont (float height)
{
    return juce::Font (displayTypeface()).withHeight (height);
}

juce::Font monoFont (float height, bool bold)
{
    return juce::Font (monoTypeface (bold)).withHeight (height);
}

juce::Font sansFont (float height)
{
    return juce::Font (sansTypeface()).withHeight (height);
}
