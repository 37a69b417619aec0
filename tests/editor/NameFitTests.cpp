/*
 * Checks that chord and module names in the display are drawn whole, by rendering labels to images
 * and comparing pixels. NamedDisplay builds an editor of a given size and mode in which every
 * chord carries one name and every module one other name, then plays it so the display fills.
 * nameLabels lists the labels that then show names. The tests compare two displays whose names
 * differ only in their last character, compare against a default juce::Label, and measure the
 * extent of the drawn ink. They also call NameLabelLookAndFeel::fittedFont directly to check how
 * the font shrinks.
 */
#include "EditorTestSupport.h"

#include "editor/NameLabelLookAndFeel.h"

using editortest::EditorFixture;
using editortest::EditorSetup;

namespace
{
/** The labels of the display that show a chord or module name, with what each is called in failures. */
std::vector<std::pair<std::string, juce::Label*>> nameLabels (TonvelEditor& e, bool moduleMode)
{
    // The current chord label is always listed, module labels only in module mode, and next slots
    // only up to numNextShown. Every module label's description contains "module" and no chord
    // label's does; the main test relies on that to pick the expected text.
    std::vector<std::pair<std::string, juce::Label*>> labels { { "now chord", &e.nowChordLabel } };

    if (moduleMode)
        labels.push_back ({ "now module", &e.nowModuleLabel });

    for (int i = 0; i < e.numNextShown; ++i)
    {
        auto& slot = e.nextSlots[(size_t) i];
        labels.push_back ({ "next " + std::to_string (i + 1) + " chord", &slot.chordLabel });

        if (moduleMode)
            labels.push_back ({ "next " + std::to_string (i + 1) + " module", &slot.moduleLabel });
    }

    return labels;
}

/** An editor of a given size whose display shows one chord name everywhere and one module name. */
struct NamedDisplay
{
    // The fixture is built in the initialiser list from makeSetup, which is static so it can run
    // there. The editor is then resized and played at position 1.0, because the display stays
    // empty until the first tick.
    NamedDisplay (bool standalone, bool moduleMode, int upcoming, int width, int height, const juce::String& chord, const juce::String& module)
        : fixture (makeSetup (standalone, moduleMode, upcoming, chord, module))
    {
        fixture.editor->setSize (width, height);
        fixture.playAt (1.0, true);
    }

    static EditorSetup makeSetup (bool standalone, bool moduleMode, int upcoming, const juce::String& chord, const juce::String& module)
    {
        juce::Array<Chord> chords;

        // Five equal chords of length 2.0 make the current chord and up to four upcoming ones all
        // show the same name.
        for (int i = 0; i < 5; ++i)
            chords.add ({ chord, 2.0 });

        EditorSetup setup;
        setup.upcoming (upcoming).withChords (chords);

        if (standalone)
            setup.inStandalone();

        if (moduleMode)
        {
            juce::Array<Module> modules;
            // In module mode one module holds the same chords and a single step refers to it, so
            // every module label shows the one module name.
            modules.add ({ module, chords });
            juce::Array<Step> steps;
            steps.add ({ 0, 1 });
            setup.inModuleMode().withModules (modules).withSteps (steps);
        }

        return setup;
    }

    EditorFixture fixture;
};

juce::Image render (juce::Component& c)
{
    // A snapshot at scale 1, clipped to the component's own bounds, so two labels of the same size
    // can be compared pixel for pixel.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** The smallest rectangle holding every pixel that differs from the image's top-left pixel (the background). */
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    // The top-left pixel is taken as background, so nothing drawn at that corner counts as ink. An
    // image of a single colour gives an empty rectangle.
    const auto background = image.getPixelAt (0, 0);
    juce::Rectangle<int> ink;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != background)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    return ink;
}

/** A label drawn over an opaque background, so that ink shows against it. */
juce::Image renderOnBackground (juce::Label& label)
{
    juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
    juce::Graphics g (image);
    // The image starts cleared; filling it black makes the corner pixel opaque, so inkBounds sees
    // the text against it.
    g.fillAll (juce::Colours::black);
    label.paintEntireComponent (g, false);
    return image;
}
} // namespace

// A name cut to an ellipsis or clipped at the label's edge looks the same whatever its
// last characters are; a name drawn whole does not.
TEST (NameFit, EveryNameInTheDisplayIsDrawnWholeAtEverySizeCountAndMode)
{
    struct Names
    {
        const char* chord;
        const char* module;
    };

    const Names names[] {
        { "Em7b5", "Verse" },
        { "Dm9", "Chorus" },
        { "G13", "Bridge" },
        { "Cmaj7#11", "Outro" },
        { "Dbmaj7#11/Ab", "Pre-Chorus 2" }, // twelve characters each
        { "WWWWWWWWWWWW", "MMMMMMMMMMMM" },
    };

    const juce::Point<int> sizes[] { { 640, 480 }, { 800, 620 }, { 1100, 760 }, { 1920, 1200 } };

    // Swaps the last character for W, or for i when it already is W, so the two names always
    // differ, and only at the end.
    const auto withOtherEnding = [] (const juce::String& s)
    { return s.dropLastCharacters (1) + (s.getLastCharacter() == 'W' ? "i" : "W"); };

    // Every combination of window kind, mode, size, upcoming count and name: 2 × 2 × 4 × 4 × 6 =
    // 384 cases, each building two editors.
    for (const auto standalone : { false, true })
    {
        for (const auto moduleMode : { false, true })
        {
            for (const auto& size : sizes)
            {
                for (int upcoming = 1; upcoming <= 4; ++upcoming)
                {
                    for (const auto& n : names)
                    {
                        SCOPED_TRACE (std::string (standalone ? "standalone" : "plug-in") + (moduleMode ? ", modules" : ", single list")
                                      + ", " + std::to_string (size.x) + "x" + std::to_string (size.y) + ", " + std::to_string (upcoming)
                                      + " upcoming, " + n.chord + " / " + n.module);

                        NamedDisplay shown (standalone, moduleMode, upcoming, size.x, size.y, n.chord, n.module);
                        NamedDisplay changed (standalone, moduleMode, upcoming, size.x, size.y, withOtherEnding (n.chord), withOtherEnding (n.module));

                        auto& e = *shown.fixture.editor;
                        const auto labels = nameLabels (e, moduleMode);
                        const auto changedLabels = nameLabels (*changed.fixture.editor, moduleMode);
                        ASSERT_EQ (labels.size(), changedLabels.size());

                        for (size_t i = 0; i < labels.size(); ++i)
                        {
                            auto& label = *labels[i].second;
                            // Module labels are told apart by the description nameLabels gives
                            // them.
                            const auto expectedText = labels[i].first.find ("module") != std::string::npos ? n.module : n.chord;
                            EXPECT_EQ (label.getText(), expectedText) << labels[i].first;
                            EXPECT_TRUE (label.isVisible()) << labels[i].first;
                            EXPECT_TRUE (e.getLocalBounds().contains (label.getBounds())) << labels[i].first << " lies outside the window";
                            // If the last character were cut off or replaced by an ellipsis, both
                            // renderings would be identical.
                            EXPECT_FALSE (samePixels (render (label), render (*changedLabels[i].second)))
                                << labels[i].first << " is not drawn whole";
                        }
                    }
                }
            }
        }
    }
}

TEST (NameFit, ANameThatFitsIsDrawnExactlyAsAPlainLabelDrawsIt)
{
    for (const auto moduleMode : { false, true })
    {
        NamedDisplay shown (false, moduleMode, 1, 800, 620, "C7", "Intro");

        for (const auto& [what, label] : nameLabels (*shown.fixture.editor, moduleMode))
        {
            SCOPED_TRACE (what);
            // The width passed is the label's width minus 10, its 5 px border on each side; a name
            // that fits there comes back in the label's own font.
            EXPECT_EQ (NameLabelLookAndFeel::fittedFont (label->getFont(), label->getText(), (float) label->getWidth() - 10.0f),
                       label->getFont());

            // A default juce::Label with the same font, justification, colour, text and bounds
            // must paint identical pixels, so the fitted drawing changes nothing when no shrink is
            // needed.
            juce::Label plain;
            plain.setFont (label->getFont());
            plain.setJustificationType (label->getJustificationType());
            plain.setColour (juce::Label::textColourId, label->findColour (juce::Label::textColourId));
            plain.setText (label->getText(), juce::dontSendNotification);
            plain.setBounds (label->getBounds());
            EXPECT_TRUE (samePixels (renderOnBackground (*label), renderOnBackground (plain)));
        }
    }
}

TEST (NameFit, AWideNameShrinksUniformlyAndKeepsItsJustification)
{
    // The same names wide open, and in labels too narrow for them: the current chord at the
    // smallest window with four upcoming chords, its module at 1100 wide with two.
    NamedDisplay roomy (false, true, 1, 1920, 1200, "Cmaj7#11", "Pre-Chorus 2");
    // At 640 px with four upcoming chords, the current chord label is 70 px wide. At 1100 px with
    // two, colW is 366 and the module label is 366 − 201 − 24 = 141 px. The roomy display gives
    // 528 and 408 px instead.
    NamedDisplay narrowChord (false, true, 4, 640, 480, "Cmaj7#11", "Pre-Chorus 2");
    NamedDisplay narrowModule (false, true, 2, 1100, 760, "Cmaj7#11", "Pre-Chorus 2");

    for (const auto module : { false, true })
    {
        SCOPED_TRACE (module ? "module label" : "chord label");
        auto& wideLabel = module ? roomy.fixture.editor->nowModuleLabel : roomy.fixture.editor->nowChordLabel;
        auto& narrowLabel = module ? narrowModule.fixture.editor->nowModuleLabel : narrowChord.fixture.editor->nowChordLabel;

        const auto wideInk = inkBounds (renderOnBackground (wideLabel));
        const auto narrowInk = inkBounds (renderOnBackground (narrowLabel));
        ASSERT_FALSE (wideInk.isEmpty());
        ASSERT_FALSE (narrowInk.isEmpty());
        // Ink less than half the roomy width proves the narrow label really shrank the name.
        ASSERT_LT (narrowInk.getWidth() * 2, wideInk.getWidth()) << "the name fits the roomy label, not the narrow one";

        // Uniform: the ink keeps its proportions (a squeezed line would be narrower for its height).
        const auto ratio = [] (juce::Rectangle<int> r)
        { return (double) r.getWidth() / (double) r.getHeight(); };
        // Shrinking only the horizontal scale would lower this width-to-height ratio; it must stay
        // within 15 % of the roomy one.
        EXPECT_NEAR (ratio (narrowInk), ratio (wideInk), 0.15 * ratio (wideInk));

        // Within the text area (a 5 px border left and right), starting at its left edge.
        EXPECT_GE (narrowInk.getX(), 5);
        EXPECT_LE (narrowInk.getX(), 7);
        EXPECT_LE (narrowInk.getRight(), narrowLabel.getWidth() - 5);

        // The module label keeps its bottom alignment and the chord label its vertical centring
        // after shrinking.
        if (module)
            EXPECT_GE (narrowInk.getBottom(), narrowLabel.getHeight() - 1 - 8) << "bottom-left stays at the bottom";
        else
            EXPECT_NEAR (narrowInk.getCentreY(), narrowLabel.getHeight() / 2, 4) << "centred-left stays centred";
    }
}

TEST (NameFit, FittedFontKeepsTheFaceAndShrinksOnlyWhatDoesNotFit)
{
    const auto font = displayFont (90.0f);

    // A name that already fits, and an empty name even at zero width, return the font unchanged.
    EXPECT_EQ (NameLabelLookAndFeel::fittedFont (font, "C", 100.0f), font);
    EXPECT_EQ (NameLabelLookAndFeel::fittedFont (font, "", 0.0f), font);

    const auto shrunk = NameLabelLookAndFeel::fittedFont (font, "Cmaj7#11b13", 60.0f);
    EXPECT_LT (shrunk.getHeight(), font.getHeight());
    EXPECT_EQ (shrunk.getTypefaceName(), font.getTypefaceName());
    // A horizontal scale of 1 means the height shrank instead of the glyphs being squeezed.
    EXPECT_EQ (shrunk.getHorizontalScale(), 1.0f);
    EXPECT_LT (shrunk.getStringWidthFloat ("Cmaj7#11b13"), 60.0f);
    // Between 59 and 60 px the result is the largest size under the limit to within a pixel, not a
    // coarse step down.
    EXPECT_GT (shrunk.getStringWidthFloat ("Cmaj7#11b13"), 59.0f) << "shrunk no more than needed";

    // An absurd name stops at the least height, where it is cut.
    const auto absurd = NameLabelLookAndFeel::fittedFont (font, juce::String::repeatedString ("Cmaj7", 2000), 60.0f);
    EXPECT_EQ (absurd.getHeight(), NameLabelLookAndFeel::minimumHeight);
}
