#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <map>
#include <vector>

/**
    A typeface that draws each character from the first of its faces that has it:
    the primary face, then its fallbacks in order. A character that no face has is
    left to the primary face, which draws its own missing-glyph box.

    Text made only of characters the primary face has is measured and drawn by the
    primary face alone, so it looks exactly as it would without the wrapper. Glyphs
    of fallback faces are scaled so that their em matches the primary face's em.

    Glyph numbers of fallback face k (1, 2…) are the face's own numbers plus
    k * faceStride, so that the glyphs of different faces never share a number.
*/
class FallbackTypeface final : public juce::Typeface
{
public:
    /** One face and the size of its em as a proportion of JUCE's font height (0 when unknown). */
    struct Face
    {
        juce::Typeface::Ptr typeface; ///< the face
        float emPerHeight = 0.0f; ///< em size at a JUCE font height of 1
    };

    /** Wraps a primary face with fallback faces tried in order. Takes the primary's name and style. */
    FallbackTypeface (Face primary, std::vector<Face> fallbacks);
    ~FallbackTypeface() override;

    /** Added to a fallback face's glyph numbers once per position in the chain. */
    static constexpr int faceStride = 1 << 24;

    /** The index of the face that draws a character: 0 for the primary face (also when no face has
        it), k for the k-th fallback face. */
    int faceFor (juce::juce_wchar character);

    /** The face at an index of faceFor(). */
    juce::Typeface::Ptr getFace (int index) const;

    /** True when a face maps the character to a glyph of its own rather than to its missing-glyph
        box, as far as JUCE's typeface interface shows it. */
    static bool faceHasCharacter (juce::Typeface& face, juce::juce_wchar character);

    /** The em size of a face at a JUCE font height of 1: from the font file's tables when its data
        is given, else from what the platform's typeface reports; 0 when it cannot be told. */
    static float measureEmPerHeight (juce::Typeface& face, const void* fontFileData = nullptr, size_t fontFileSize = 0);

    //==============================================================================
    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;
    bool isHinted() const override;
    bool isSuitableForFont (const juce::Font& font) const override;

private:
    /** A fallback face and the factor that brings its em to the primary face's em. */
    struct Fallback
    {
        juce::Typeface::Ptr typeface;
        float scale = 1.0f;
    };

    int findFaceFor (juce::juce_wchar character);
    bool allFromPrimary (const juce::String& text);

    juce::Typeface::Ptr primary;
    std::vector<Fallback> fallbacks;

    // faceFor() answers from here: -1 not looked up yet. Characters up to tableSize cover the
    // Latin, Greek and symbol blocks musicians type; the rest go through the locked map.
    static constexpr int tableSize = 0x3000;
    std::array<std::atomic<signed char>, tableSize> faceTable;
    std::map<juce::juce_wchar, int> otherFaces;
    juce::CriticalSection otherFacesLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
};
