#include "FallbackTypeface.h"

#include <cstring>
#include <limits>

namespace
{
// A noncharacter: no font maps it, so every face answers it with its missing glyph.
constexpr juce::juce_wchar unmappedCharacter = 0xfdd0;
constexpr juce::juce_wchar emSpace = 0x2003;

/** A face's answer for one character: its glyph number, advance and outline. */
struct GlyphAnswer
{
    bool valid = false;
    int glyph = 0;
    float advance = 0.0f;
    juce::Path outline;
};

GlyphAnswer askFace (juce::Typeface& face, juce::juce_wchar character)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face.getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

    GlyphAnswer answer;

    // A character outside the BMP comes back as two UTF-16 glyphs from Windows' typeface.
    if (glyphs.size() != 1 || offsets.size() != 2)
        return answer;

    answer.valid = true;
    answer.glyph = glyphs.getFirst();
    answer.advance = offsets[1] - offsets[0];
    face.getOutlineForGlyph (answer.glyph, answer.outline);
    return answer;
}

#if ! JUCE_WINDOWS
//==============================================================================
/** Reads the tables of a TrueType or OpenType file in memory. */
class SfntReader final
{
public:
    SfntReader (const void* d, size_t s) : data (static_cast<const juce::uint8*> (d)), size (s) {}

    /** Offset of a table, or 0 when it is missing or cut short. */
    size_t findTable (const char* tag, size_t minimumLength) const
    {
        const auto numTables = (size_t) u16 (4);

        for (size_t i = 0; i < numTables; ++i)
        {
            const auto record = 12 + 16 * i;

            if (record + 16 > size)
                return 0;

            if (std::memcmp (data + record, tag, 4) == 0)
            {
                const auto offset = (size_t) u32 (record + 8);
                const auto length = (size_t) u32 (record + 12);
                return length >= minimumLength && offset + minimumLength <= size ? offset : 0;
            }
        }

        return 0;
    }

    juce::uint32 u16 (size_t at) const { return at + 2 <= size ? (juce::uint32) ((data[at] << 8) | data[at + 1]) : 0u; }
    int s16 (size_t at) const { return (int) (juce::int16) u16 (at); }
    juce::uint32 u32 (size_t at) const { return (u16 (at) << 16) | u16 (at + 2); }

private:
    const juce::uint8* data;
    size_t size;
};

/** Em over ascender minus descender, the height FreeType's typeface normalises to. */
float emPerHeightFromFontFile (const void* data, size_t size)
{
    const SfntReader font (data, size);
    const auto head = font.findTable ("head", 54);
    const auto hhea = font.findTable ("hhea", 36);

    if (head == 0 || hhea == 0)
        return 0.0f;

    const auto unitsPerEm = (float) font.u16 (head + 18);
    auto height = font.s16 (hhea + 4) - font.s16 (hhea + 6);

    // FreeType takes the OS/2 metrics when the hhea table leaves them out.
    if (height == 0)
        if (const auto os2 = font.findTable ("OS/2", 78))
            height = font.s16 (os2 + 68) - font.s16 (os2 + 70);

    if (height == 0)
        if (const auto os2 = font.findTable ("OS/2", 78))
            height = (int) (font.u16 (os2 + 74) + font.u16 (os2 + 76));

    return height > 0 ? unitsPerEm / (float) height : 0.0f;
}
#endif
} // namespace

//==============================================================================
FallbackTypeface::FallbackTypeface (Face primaryFace, std::vector<Face> fallbackFaces)
    : juce::Typeface (primaryFace.typeface->getName(), primaryFace.typeface->getStyle()),
      primary (primaryFace.typeface)
{
    jassert (fallbackFaces.size() < (size_t) (std::numeric_limits<int>::max() / faceStride));

    for (auto& face : fallbackFaces)
    {
        const auto known = primaryFace.emPerHeight > 0.0f && face.emPerHeight > 0.0f;
        fallbacks.push_back ({ face.typeface, known ? primaryFace.emPerHeight / face.emPerHeight : 1.0f });
    }

    for (auto& entry : faceTable)
        entry.store (-1, std::memory_order_relaxed);
}

FallbackTypeface::~FallbackTypeface() = default;

bool FallbackTypeface::faceHasCharacter (juce::Typeface& face, juce::juce_wchar character)
{
    const auto answer = askFace (face, character);

    if (! answer.valid || answer.glyph < 0)
        return false;

    const auto missing = askFace (face, unmappedCharacter);

    // Windows' GDI typeface numbers every missing character 0xffff; DirectWrite gives glyph 0.
    if (missing.valid && answer.glyph == missing.glyph)
        return false;

    // FreeType's typeface numbers glyphs by character and gives a missing one the box's outline.
    if (missing.valid && answer.outline == missing.outline && answer.advance == missing.advance)
    {
        // With an empty box, a blank character the face has looks the same: trust the face there.
        return missing.outline.isEmpty() && juce::CharacterFunctions::isWhitespace (character);
    }

    return true;
}

float FallbackTypeface::measureEmPerHeight (juce::Typeface& face, const void* fontFileData, size_t fontFileSize)
{
#if JUCE_WINDOWS
    // Windows' typefaces normalise to their own height and report the em through this factor;
    // they measure with the file's Windows metrics, not the ones FreeType uses.
    juce::ignoreUnused (fontFileData, fontFileSize);
    return face.getHeightToPointsFactor();
#else
    if (fontFileData != nullptr)
        if (const auto fromFile = emPerHeightFromFontFile (fontFileData, fontFileSize); fromFile > 0.0f)
            return fromFile;

    // FreeType's typeface reports its ascent as the points factor; an em space is one em wide.
    if (faceHasCharacter (face, emSpace))
        return face.getStringWidth (juce::String::charToString (emSpace));

    return 0.0f;
#endif
}

//==============================================================================
int FallbackTypeface::faceFor (juce::juce_wchar character)
{
    if (juce::isPositiveAndBelow ((int) character, tableSize))
    {
        auto& entry = faceTable[(size_t) character];
        auto index = (int) entry.load (std::memory_order_relaxed);

        if (index < 0)
        {
            // Two threads may both look up a character; they store the same answer.
            index = findFaceFor (character);
            entry.store ((signed char) index, std::memory_order_relaxed);
        }

        return index;
    }

    {
        const juce::ScopedLock sl (otherFacesLock);

        if (const auto found = otherFaces.find (character); found != otherFaces.end())
            return found->second;
    }

    const auto index = findFaceFor (character);
    const juce::ScopedLock sl (otherFacesLock);
    otherFaces[character] = index;
    return index;
}

int FallbackTypeface::findFaceFor (juce::juce_wchar character)
{
    if (faceHasCharacter (*primary, character))
        return 0;

    for (size_t i = 0; i < fallbacks.size(); ++i)
        if (faceHasCharacter (*fallbacks[i].typeface, character))
            return (int) i + 1;

    return 0;
}

juce::Typeface::Ptr FallbackTypeface::getFace (int index) const
{
    if (index == 0)
        return primary;

    return juce::isPositiveAndNotGreaterThan (index, (int) fallbacks.size()) ? fallbacks[(size_t) index - 1].typeface : nullptr;
}

bool FallbackTypeface::allFromPrimary (const juce::String& text)
{
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
        if (faceFor (t.getAndAdvance()) != 0)
            return false;

    return true;
}

//==============================================================================
float FallbackTypeface::getAscent() const { return primary->getAscent(); }
float FallbackTypeface::getDescent() const { return primary->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return primary->getHeightToPointsFactor(); }
bool FallbackTypeface::isHinted() const { return primary->isHinted(); }
bool FallbackTypeface::isSuitableForFont (const juce::Font& font) const { return primary->isSuitableForFont (font); }

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    if (allFromPrimary (text))
        return primary->getStringWidth (text);

    // Measured as it is laid out, so that widths and caret positions agree.
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    return offsets.isEmpty() ? 0.0f : offsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    if (allFromPrimary (text))
    {
        primary->getGlyphPositions (text, glyphs, xOffsets);
        return;
    }

    // Runs of characters from one face, each laid out by that face after the runs before it.
    xOffsets.add (0.0f);
    float x = 0.0f;
    juce::Array<int> runGlyphs;
    juce::Array<float> runOffsets;

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto runStart = t;
        const auto face = faceFor (t.getAndAdvance());

        while (! t.isEmpty() && faceFor (*t) == face)
            ++t;

        const juce::String run (runStart, t);
        auto& typeface = face == 0 ? *primary : *fallbacks[(size_t) face - 1].typeface;
        const auto scale = face == 0 ? 1.0f : fallbacks[(size_t) face - 1].scale;

        runGlyphs.clearQuick();
        runOffsets.clearQuick();
        typeface.getGlyphPositions (run, runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            const auto glyph = runGlyphs.getUnchecked (i);
            glyphs.add (face == 0 || glyph < 0 ? glyph : glyph + face * faceStride);
            xOffsets.add (x + runOffsets[i + 1] * scale);
        }

        x += (runOffsets.isEmpty() ? 0.0f : runOffsets.getLast()) * scale;
    }
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    const auto face = glyphNumber < 0 ? 0 : glyphNumber / faceStride;

    if (face == 0 || face > (int) fallbacks.size())
        return primary->getOutlineForGlyph (glyphNumber, path);

    const auto& fallback = fallbacks[(size_t) face - 1];

    if (! fallback.typeface->getOutlineForGlyph (glyphNumber % faceStride, path))
        return false;

    path.applyTransform (juce::AffineTransform::scale (fallback.scale));
    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    const auto face = glyphNumber < 0 ? 0 : glyphNumber / faceStride;

    if (face == 0 || face > (int) fallbacks.size())
        return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    // The fallback face draws at the height that gives it the primary's em.
    const auto& fallback = fallbacks[(size_t) face - 1];
    return fallback.typeface->getEdgeTableForGlyph (glyphNumber % faceStride,
                                                    juce::AffineTransform::scale (fallback.scale).followedBy (transform),
                                                    fontHeight * fallback.scale);
}
