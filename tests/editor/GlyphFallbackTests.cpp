#include "EditorTestSupport.h"

#include "editor/FallbackTypeface.h"

#include <functional>
#include <stdexcept>

using editortest::EditorFixture;
using editortest::EditorSetup;

namespace
{
// A noncharacter: no face maps it, so it shows the primary face's missing-glyph box.
constexpr juce::juce_wchar noFaceHasIt = 0xfdd0;

// What musicians type in chord and module names that the editor's faces may lack.
const juce::juce_wchar symbols[] { 0x266f, 0x266d, 0x266e, 0x25b3, 0x0394, 0x00b0, 0x00f8, 0x00e9, 0x00f1 };

juce::String charText (juce::juce_wchar c) { return juce::String::charToString (c); }

FallbackTypeface& wrapperOf (const juce::Font& font)
{
    auto* wrapper = dynamic_cast<FallbackTypeface*> (font.getTypefacePtr().get());

    if (wrapper == nullptr)
        throw std::runtime_error ("not a font with a fallback");

    return *wrapper;
}

/** The font on the wrapped face alone, without its fallbacks. */
juce::Font primaryOf (const juce::Font& font)
{
    return juce::Font (wrapperOf (font).getFace (0)).withHeight (font.getHeight());
}

/** Draws a line of text the way a label does, from an empty glyph cache. */
juce::Image drawText (const juce::Font& font, const juce::String& text)
{
    // Fonts that differ only in their typeface share cached glyphs; start afresh each time.
    juce::Typeface::clearTypefaceCache();

    juce::Image image (juce::Image::ARGB, 900, (int) font.getHeight() * 2, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, image.getBounds().toFloat().translated (3.3f, 0.0f), juce::Justification::centredLeft, false);
    return image;
}

/** Puts one name everywhere a chord or module name shows, through the song and the editor's own rebuilds. */
void showName (EditorFixture& f, const juce::String& name)
{
    auto& e = *f.editor;
    f.processor->setSingleChords ({ Chord { name, 2.0 }, Chord { name, 2.0 } });
    f.processor->setModules ({ Module { name, { Chord { name, 2.0 }, Chord { name, 2.0 } } } });
    f.processor->setArrangement ({ Step { 0, 1 } });
    e.rebuildSingleChordRows();
    e.refreshModuleEditor();
    e.singleChordInput.setText (name, false);
    e.moduleChordInput.setText (name, false);
    f.playAt (1.0, true);
}

juce::Image snapshotOf (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** A row of the step box's popup list, drawn by the look-and-feel the popup takes from the box. */
juce::Image popupItemOf (juce::ComboBox& box)
{
    juce::Image image (juce::Image::ARGB, 160, 24, true);
    juce::Graphics g (image);
    box.getLookAndFeel().drawPopupMenuItem (g, image.getBounds(), false, true, false, false, false, box.getItemText (0), {}, nullptr, nullptr);
    return image;
}

struct Place
{
    const char* what;
    bool modules;
    std::function<juce::Image (TonvelEditor&)> render;
};

const Place places[] {
    { "now chord", false, [] (TonvelEditor& e)
      { return snapshotOf (e.nowChordLabel); } },
    { "next chord", false, [] (TonvelEditor& e)
      { return snapshotOf (e.nextSlots[0].chordLabel); } },
    { "chord row", false, [] (TonvelEditor& e)
      { return snapshotOf (e.singleChordRows[0]->chordEditor); } },
    { "chord input", false, [] (TonvelEditor& e)
      { return snapshotOf (e.singleChordInput); } },
    { "now module", true, [] (TonvelEditor& e)
      { return snapshotOf (e.nowModuleLabel); } },
    { "next module", true, [] (TonvelEditor& e)
      { return snapshotOf (e.nextSlots[0].moduleLabel); } },
    { "module chord row", true, [] (TonvelEditor& e)
      { return snapshotOf (e.moduleChordRows[0]->chordEditor); } },
    { "module chord input", true, [] (TonvelEditor& e)
      { return snapshotOf (e.moduleChordInput); } },
    { "module name field", true, [] (TonvelEditor& e)
      { return snapshotOf (e.moduleNameEditor); } },
    { "module button", true, [] (TonvelEditor& e)
      { return snapshotOf (*e.moduleButtons[0]); } },
    { "step box", true, [] (TonvelEditor& e)
      { return snapshotOf (*e.stepModuleBoxes[0]); } },
    { "step box list", true, [] (TonvelEditor& e)
      { return popupItemOf (*e.stepModuleBoxes[0]); } },
};
} // namespace

TEST (GlyphFallback, EverySymbolRendersAsAGlyphWhereverANameShows)
{
    for (const auto modules : { false, true })
    {
        EditorFixture f (modules ? EditorSetup().inModuleMode() : EditorSetup());

        // Each place drawn with a character no face has: the primary face's missing-glyph box.
        showName (f, charText (noFaceHasIt));
        std::vector<juce::Image> boxes;

        for (const auto& place : places)
            boxes.push_back (place.modules == modules ? place.render (*f.editor) : juce::Image());

        for (const auto symbol : symbols)
        {
            showName (f, charText (symbol));

            for (size_t i = 0; i < std::size (places); ++i)
            {
                if (places[i].modules != modules)
                    continue;

                EXPECT_FALSE (samePixels (places[i].render (*f.editor), boxes[i]))
                    << places[i].what << " draws " << charText (symbol) << " as the missing-glyph box";
            }
        }
    }
}

TEST (GlyphFallback, TextTheFaceHasLooksAsBefore)
{
    // ASCII, a letter the primary face has and a character no face has (its own box).
    const auto text = "Verse 2: C#m7 Bb/D (x4) -- 0123456789 " + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")) + charText (noFaceHasIt);

    struct Case
    {
        const char* what;
        juce::Font wrapped, plain;
    };

    for (const auto& c : { Case { "display", displayFont (90.0f), primaryOf (displayFont (90.0f)) },
                           Case { "module display", displayFont (50.0f), primaryOf (displayFont (50.0f)) },
                           Case { "mono", monoFont (14.0f), primaryOf (monoFont (14.0f)) },
                           Case { "mono bold", monoFont (16.0f, true), primaryOf (monoFont (16.0f, true)) },
                           Case { "small mono", monoFont (9.0f), primaryOf (monoFont (9.0f)) },
                           // JUCE's own default font, as buttons and boxes drew before.
                           Case { "sans", sansFont (15.0f), juce::Font (15.0f) },
                           Case { "popup sans", sansFont (17.0f), juce::Font (17.0f) } })
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (samePixels (drawText (c.wrapped, text), drawText (c.plain, text)));
        EXPECT_EQ (c.wrapped.getStringWidthFloat (text), c.plain.getStringWidthFloat (text));
        EXPECT_EQ (c.wrapped.getAscent(), c.plain.getAscent());

        juce::Array<int> glyphs, plainGlyphs;
        juce::Array<float> offsets, plainOffsets;
        c.wrapped.getGlyphPositions (text, glyphs, offsets);
        c.plain.getGlyphPositions (text, plainGlyphs, plainOffsets);
        EXPECT_EQ (glyphs, plainGlyphs);
        EXPECT_EQ (offsets, plainOffsets);
    }
}

TEST (GlyphFallback, EachCharacterComesFromTheFirstFaceThatHasIt)
{
    struct Case
    {
        const char* what;
        juce::Font font;
        juce::juce_wchar character;
        int face;
    };

    // Lato Black has é but no music signs; Liberation Mono has ♯ but not ♭ or △.
    for (const auto& c : { Case { "display C", displayFont (20.0f), 'C', 0 },
                           Case { "display e acute", displayFont (20.0f), 0xe9, 0 },
                           Case { "display sharp", displayFont (20.0f), 0x266f, 1 },
                           Case { "display flat", displayFont (20.0f), 0x266d, 1 },
                           Case { "display triangle", displayFont (20.0f), 0x25b3, 1 },
                           Case { "display nowhere", displayFont (20.0f), noFaceHasIt, 0 },
                           Case { "mono sharp", monoFont (20.0f), 0x266f, 0 },
                           Case { "mono natural", monoFont (20.0f), 0x266e, 1 },
                           Case { "mono bold flat", monoFont (20.0f, true), 0x266d, 1 },
                           Case { "mono bold space", monoFont (20.0f, true), ' ', 0 },
                           Case { "sans flat", sansFont (20.0f), 0x266d, 1 } })
    {
        auto& wrapper = wrapperOf (c.font);
        EXPECT_EQ (wrapper.faceFor (c.character), c.face) << c.what;

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        c.font.getGlyphPositions (charText (c.character), glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1) << c.what;
        EXPECT_EQ (glyphs[0] / FallbackTypeface::faceStride, c.face) << c.what;
    }

    // A fallback glyph is DejaVu's outline brought from DejaVu's em (2048 of 2384 units of
    // height) to Lato's (2000 of 2400), not just drawn at the same JUCE height.
    auto& display = wrapperOf (displayFont (20.0f));
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    displayFont (20.0f).getGlyphPositions (charText (0x266d), glyphs, offsets);

    juce::Path wrapped, own;
    ASSERT_TRUE (display.getOutlineForGlyph (glyphs[0], wrapped));
    ASSERT_TRUE (display.getFace (1)->getOutlineForGlyph (glyphs[0] % FallbackTypeface::faceStride, own));
    const auto scale = (2000.0f / 2400.0f) / (2048.0f / 2384.0f);
    EXPECT_NEAR (wrapped.getBounds().getHeight(), own.getBounds().getHeight() * scale, 1.0e-4f);
    EXPECT_NEAR (wrapped.getBounds().getX(), own.getBounds().getX() * scale, 1.0e-4f);
}

TEST (GlyphFallback, MixedTextKeepsItsAdvancesAndCaretPositions)
{
    const juce::String text (juce::CharPointer_UTF8 ("C\xe2\x99\xafm7\xe2\x99\xad"
                                                     "5 \xe2\x96\xb3 \xc3\xb8 F\xe2\x99\xae"));

    // The mono faces stay monospaced with fallback glyphs: DejaVu Sans Mono's advance is within
    // 0.4 % of Liberation Mono's per em, but 2.5 % narrower per JUCE height unit.
    for (const auto bold : { false, true })
    {
        const auto font = monoFont (16.0f, bold);
        const auto cell = font.getStringWidthFloat ("M");

        for (auto t = text.getCharPointer(); ! t.isEmpty();)
        {
            const auto c = t.getAndAdvance();
            EXPECT_NEAR (font.getStringWidthFloat (charText (c)), cell, cell * 0.01f) << charText (c) << (bold ? " bold" : "");
        }

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getGlyphPositions (text, glyphs, offsets);
        ASSERT_EQ (glyphs.size(), text.length());
        EXPECT_FLOAT_EQ (offsets.getLast(), font.getStringWidthFloat (text));
    }

    // In a chord row's field the caret steps through the text as the font measures it.
    EditorFixture f (EditorSetup().withChords ({ Chord { text, 2.0 } }));
    auto& field = f.editor->singleChordRows[0]->chordEditor;
    const auto font = field.getFont();
    field.setCaretPosition (0);
    const auto left = field.getCaretRectangle().getX();
    auto previous = left - 1;

    for (int i = 0; i <= text.length(); ++i)
    {
        field.setCaretPosition (i);
        const auto x = field.getCaretRectangle().getX();
        EXPECT_GT (x, previous) << "caret " << i;
        EXPECT_NEAR (x - left, font.getStringWidthFloat (text.substring (0, i)), 1.0f) << "caret " << i;
        EXPECT_EQ (field.getTextIndexAt (x + 1, field.getCaretRectangle().getCentreY()), i) << "caret " << i;
        previous = x;
    }
}
