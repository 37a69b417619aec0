/*
    Draws chord and module names with the editor's fonts on Windows' own typefaces
    and checks that every symbol musicians type renders as a glyph: its pixels differ
    from those of a character that no face has. Prints which face drew each symbol,
    and saves two pictures into a folder: the fonts' sample lines (fonts.png) and the
    editor showing such names (editor.png). Run under Wine by CTest:

        tonvela_win_fonts <folder for the pictures>
*/

#include "CheckReport.h"

#include "editor/FallbackTypeface.h"
#include "editor/TonvelEditor.h"
#include "editor/TonvelLookAndFeel.h"
#include "support/SamePixels.h"
#include "support/TestPlayHead.h"

// <windows.h> declares the GDI function Chord(), which hides the song's chord type.
using SongChord = Chord;

#include <windows.h>

#include <memory>

namespace
{
// Reference character: its drawing shows what a font produces for a character it lacks, and each
// symbol's drawing is compared against it.
constexpr juce::juce_wchar noFaceHasIt = 0xfdd0;
const juce::juce_wchar symbols[] { 0x266f, 0x266d, 0x266e, 0x25b3, 0x0394, 0x00b0, 0x00f8, 0x00e9, 0x00f1 };

juce::String charText (juce::juce_wchar c) { return juce::String::charToString (c); }

/** The family GDI really opens for a requested one (Wine substitutes missing families). */
juce::String familyGdiOpens (const juce::String& requested)
{
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks GDI for a character height of 64 pixels rather than a cell height;
    // any size would do, since only the face name is read back.
    lf.lfHeight = -64;
    requested.copyToUTF16 (lf.lfFaceName, sizeof (lf.lfFaceName));

    const auto font = CreateFontIndirectW (&lf);
    const auto dc = CreateCompatibleDC (nullptr);
    const auto previous = SelectObject (dc, font);
    WCHAR name[LF_FACESIZE] = {};
    // GetTextFaceW names the face actually selected into the context, which differs from the
    // request when a family is substituted.
    GetTextFaceW (dc, LF_FACESIZE, name);
    SelectObject (dc, previous);
    DeleteDC (dc);
    DeleteObject (font);
    return juce::String (name);
}

juce::Image drawText (const juce::Font& font, const juce::String& text)
{
    // The typeface cache is cleared so each drawing looks its typeface up afresh instead of
    // reusing one cached by an earlier drawing.
    juce::Typeface::clearTypefaceCache();
    // The picture is 700 pixels wide and twice the font height tall: the 60-pixel display font
    // gives 700 by 120, the 30-pixel mono fonts 700 by 60.
    juce::Image image (juce::Image::RGB, 700, (int) font.getHeight() * 2, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, image.getBounds(), juce::Justification::centredLeft, false);
    return image;
}

bool savePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream writes after any existing content, so an older picture is deleted first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <folder for the pictures>\n", argv[0]);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    folder.createDirectory();
    CheckReport report;

    TonvelLookAndFeel lookAndFeel;
    juce::TextButton button;
    button.setSize (90, 26);

    struct FontCase
    {
        const char* what;
        juce::Font font;
    };

    const FontCase fonts[] { { "display", displayFont (60.0f) },
                             { "mono", monoFont (30.0f) },
                             { "mono bold", monoFont (30.0f, true) },
                             { "button sans", lookAndFeel.getTextButtonFont (button, 48) } };

    // The sample line ends with the reference character, so every row of the sheet shows the
    // missing-glyph mark beside the real symbols.
    const auto sample = juce::String (juce::CharPointer_UTF8 ("C\xe2\x99\xafm7 B\xe2\x99\xad F\xe2\x99\xae C\xe2\x96\xb3"
                                                              "7 C\xce\x94 B\xc3\xb8 C\xc2\xb0 \xc3\xa9\xc3\xb1 "))
                        + charText (noFaceHasIt);
    juce::Image sheet (juce::Image::RGB, 700, 4 * 120, true);
    juce::Graphics sheetGraphics (sheet);

    for (size_t f = 0; f < std::size (fonts); ++f)
    {
        const auto& c = fonts[f];
        // A font whose typeface is not a FallbackTypeface fails this check and skips the remaining
        // checks for that font.
        auto* wrapper = dynamic_cast<FallbackTypeface*> (c.font.getTypefacePtr().get());

        if (! report.expect (wrapper != nullptr, juce::String (c.what) + " has a fallback face"))
            continue;

        // Face 0 is the primary and face 1 the fallback; each is printed with the family GDI opens
        // for its name, which shows any substitution.
        const auto faceName = [wrapper] (int index)
        {
            const auto face = wrapper->getFace (index);
            return face->getName() + " " + face->getStyle() + " (GDI opens " + familyGdiOpens (face->getName()) + ")";
        };

        std::printf ("%s: primary %s, fallback %s\n", c.what, faceName (0).toRawUTF8(), faceName (1).toRawUTF8());

        const auto box = drawText (c.font, charText (noFaceHasIt));

        for (const auto symbol : symbols)
        {
            const auto face = wrapper->faceFor (symbol);
            // A symbol counts as drawn only when its picture is not the same as the reference
            // character's; faceFor only names the face in the message.
            report.expect (! samePixels (drawText (c.font, charText (symbol)), box),
                           juce::String (c.what) + " draws " + charText (symbol) + " as a glyph, from the "
                               + (face == 0 ? "primary" : "fallback") + " face");
        }

        const auto ascii = juce::String ("Verse 2: C#m7 Bb/D (x4) 0123456789");
        // Face 0 alone at the same height: identical pictures show that the wrapper leaves plain
        // ASCII text to its primary face.
        const auto primaryOnly = juce::Font (wrapper->getFace (0)).withHeight (c.font.getHeight());
        report.expect (samePixels (drawText (c.font, ascii), drawText (primaryOnly, ascii)),
                       juce::String (c.what) + " draws ASCII exactly as its primary face does");

        // Row f of the sheet starts at y = f * 120, so the mono bold sample, f = 2, lands at y =
        // 240.
        sheetGraphics.drawImageAt (drawText (c.font, sample), 0, (int) f * 120);
    }

    report.expect (savePng (sheet, folder.getChildFile ("fonts.png")), "fonts.png saved");

    // The editor with such names in every place they show.
    TestPlayHead playHead;
    std::unique_ptr<TonvelProcessor> processor;
    {
        // The wrapper type is set only while this processor is built, so it is created as a VST3
        // instance and processors made later are not affected.
        const ScopedWrapperType type (juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<TonvelProcessor>();
    }

    const juce::String chordName (juce::CharPointer_UTF8 ("C\xe2\x99\xafm7\xe2\x99\xad"
                                                          "5"));
    const juce::String nextName (juce::CharPointer_UTF8 ("B\xe2\x99\xad\xe2\x96\xb3"));
    const juce::String moduleName (juce::CharPointer_UTF8 ("Refr\xc3\xa3o \xce\x94\xc2\xb0\xc3\xb8 F\xe2\x99\xae"));

    processor->prepareToPlay (48000.0, 512);
    processor->setPlayHead (&playHead);
    processor->numNext.store (2);
    processor->modulesEnabled.store (true);
    processor->setModules ({ Module { moduleName, { SongChord { chordName, 2.0 }, SongChord { nextName, 2.0 } } } });
    processor->setArrangement ({ Step { 0, 2 } });

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        editor->setSize (1000, 620);
        playHead.set (1.0, true);
        runBlock (*processor);

        // Calling the timer callback directly makes the editor take in the new snapshot before the
        // picture is taken, without waiting for its timer.
        if (auto* tonvel = dynamic_cast<TonvelEditor*> (editor.get()))
            tonvel->timerCallback();

        const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        report.expect (savePng (snapshot, folder.getChildFile ("editor.png")), "editor.png saved");
    }

    processor->setPlayHead (nullptr);
    return report.finish();
}
