#include "EditorTestSupport.h"

#include <vector>

using editortest::colourNear;
using editortest::EditorFixture;
using editortest::EditorSetup;
using editortest::over;

namespace
{
using Strip = TonvelEditor::BeatStripState;

const juce::Colour background { 0xff0e0e0f };
const juce::Colour headerBand { 0xff111113 };
const juce::Colour toolbarBand { 0xff131315 };
const juce::Colour footerBand { 0xff0b0b0c };

/** A 1 px line drawn along y = k covers half of rows k - 1 and k. */
juce::Colour halfLine (juce::Colour under)
{
    return over (under, lineColour, 0.5f);
}

/** Draws one strip at (10, 10) on a plain background. */
juce::Image drawStrip (const TonvelEditor& editor, const Strip& strip, int width, float opacity = 1.0f)
{
    juce::Image image (juce::Image::ARGB, 600, 60, true);
    juce::Graphics g (image);
    g.fillAll (background);
    editor.drawBeatStrip (g, 10, 10, width, strip, opacity);
    return image;
}

struct Box
{
    int left;
    bool accent, filled;
};

/** Checks each box's fill below its top, the space above a short box and the gap after it. */
void expectBoxes (const juce::Image& image, const std::vector<Box>& boxes, juce::Colour filled = accentColour, juce::Colour empty = fieldColour)
{
    for (const auto& b : boxes)
    {
        SCOPED_TRACE ("box at x + " + std::to_string (b.left - 10));
        const auto x = b.left + 11;
        EXPECT_TRUE (colourNear (image.getPixelAt (x, 10 + 24), b.filled ? filled : empty, 1));
        // Accent boxes start 8 px higher; all share the bottom edge at y + 36.
        EXPECT_TRUE (colourNear (image.getPixelAt (x, 10 + 3), b.accent ? (b.filled ? filled : empty) : background, 1));
        EXPECT_EQ (image.getPixelAt (x, 10 + 37), background);
        EXPECT_EQ (image.getPixelAt (b.left + 23, 10 + 24), background);
    }
}

bool blank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != background)
                return false;

    return true;
}
} // namespace

TEST (EditorPaint, BandsAndDividerLines)
{
    struct Case
    {
        bool standalone;
        int toolbarTop;
    };

    for (const auto& c : { Case { false, 26 }, Case { true, 74 } })
    {
        SCOPED_TRACE (c.standalone ? "standalone" : "plug-in");
        EditorFixture f (c.standalone ? EditorSetup().inStandalone() : EditorSetup());
        const auto image = f.snapshot();
        const auto shift = c.standalone ? 48 : 0;
        const auto px = [&] (int x, int y)
        { return image.getPixelAt (x, y); };

        EXPECT_EQ (px (400, 10), headerBand);
        EXPECT_TRUE (colourNear (px (400, 25), halfLine (headerBand)));

        if (c.standalone)
        {
            // The transport band continues the header's colour down to its own line at 74; each band
            // is filled after the line above it, so only the row above a line shows it.
            EXPECT_EQ (px (400, 26), headerBand);
            EXPECT_EQ (px (400, 50), headerBand);
            EXPECT_TRUE (colourNear (px (400, 73), halfLine (headerBand)));
        }

        EXPECT_EQ (px (400, c.toolbarTop), toolbarBand);
        EXPECT_EQ (px (600, c.toolbarTop + 14), toolbarBand);
        EXPECT_TRUE (colourNear (px (600, c.toolbarTop + 27), halfLine (toolbarBand)));
        EXPECT_TRUE (colourNear (px (600, c.toolbarTop + 28), halfLine (background)));

        // The display: background, the column divider at 400, the strip line and the bottom line.
        EXPECT_EQ (px (300, 100 + shift), background);
        EXPECT_TRUE (colourNear (px (399, 150 + shift), halfLine (background)));
        EXPECT_TRUE (colourNear (px (400, 150 + shift), halfLine (background)));
        EXPECT_EQ (px (402, 150 + shift), background);
        EXPECT_TRUE (colourNear (px (300, 193 + shift), halfLine (background)));
        EXPECT_TRUE (colourNear (px (300, 194 + shift), halfLine (background)));
        EXPECT_TRUE (colourNear (px (300, 247 + shift), halfLine (background)));
        EXPECT_TRUE (colourNear (px (300, 248 + shift), halfLine (background)));
        // The divider ends at the display's bottom line.
        EXPECT_EQ (px (400, 255 + shift), background);

        EXPECT_TRUE (colourNear (px (400, 597), halfLine (background)));
        EXPECT_TRUE (colourNear (px (400, 598), halfLine (footerBand)));
        EXPECT_EQ (px (400, 610), footerBand);

        EXPECT_EQ (f.editor->beatStripArea, juce::Rectangle<int> (0, 194 + shift, 800, 56));
    }
}

TEST (EditorPaint, ColumnDividersFollowTheUpcomingCount)
{
    EditorFixture f (EditorSetup().upcoming (4));
    f.editor->setSize (640, 480);
    const auto image = f.snapshot();

    // colW = 128: dividers at 128, 256, 384 and 512.
    for (int x : { 128, 256, 384, 512 })
        EXPECT_TRUE (colourNear (image.getPixelAt (x, 150), halfLine (background))) << x;

    EXPECT_EQ (image.getPixelAt (200, 150), background);
}

TEST (EditorPaint, BeatStripsOfTheCurrentAndNextChord)
{
    EditorFixture f;
    f.playAt (9.0, true);
    ASSERT_EQ (f.editor->nowBeats, (Strip { 2, 8, 4, 0 }));
    const auto image = f.snapshot();
    const auto px = [&] (int x, int y)
    { return image.getPixelAt (x, y); };
    const auto y = 196;

    // Current chord at x 14: two bars of four, the first two beats filled.
    EXPECT_EQ (px (25, y + 3), accentColour);
    EXPECT_EQ (px (25, y + 24), accentColour);
    EXPECT_EQ (px (50, y + 3), background);
    EXPECT_EQ (px (50, y + 24), accentColour);
    EXPECT_EQ (px (75, y + 24), fieldColour);
    EXPECT_EQ (px (133, y + 3), fieldColour); // second bar's downbeat
    EXPECT_EQ (px (208, y + 24), fieldColour);
    EXPECT_EQ (px (230, y + 24), background);

    // The empty boxes are outlined in the line colour.
    EXPECT_TRUE (colourNear (px (75, y + 8), over (fieldColour, lineColour, 0.5f), 3));

    // The next chord at x 410, at 42 % opacity and never filled.
    EXPECT_TRUE (colourNear (px (421, y + 3), over (background, fieldColour, 107.0f / 255.0f), 2));
    EXPECT_TRUE (colourNear (px (446, y + 24), over (background, fieldColour, 107.0f / 255.0f), 2));
    EXPECT_EQ (px (446, y + 3), background);
}

TEST (EditorPaint, UpcomingStripsFadeWithDistance)
{
    EditorFixture f (EditorSetup().upcoming (4).looping());
    f.playAt (9.0, true);
    const auto image = f.snapshot();

    // colW 160; strip i starts at (i + 1) * 160 + 10 with alpha 107, 87, 66 and 46.
    const int alphas[] { 107, 87, 66, 46 };

    for (int i = 0; i < 4; ++i)
    {
        const auto x = (i + 1) * 160 + 10 + 11;
        const auto expected = over (background, fieldColour, (float) alphas[i] / 255.0f);
        EXPECT_TRUE (colourNear (image.getPixelAt (x, 196 + 3), expected, 2)) << "slot " << i;
    }
}

TEST (EditorPaint, BeatStripBoxes)
{
    EditorFixture f;
    const auto& e = *f.editor;

    {
        SCOPED_TRACE ("two bars of 4/4, three beats played");
        expectBoxes (drawStrip (e, { 3, 8, 4, 0 }, 382),
                     { { 10, true, true }, { 35, false, true }, { 60, false, true }, { 85, false, false }, { 118, true, false }, { 143, false, false }, { 168, false, false }, { 193, false, false } });
    }

    {
        SCOPED_TRACE ("entering the first bar on beat 2");
        const auto image = drawStrip (e, { 0, 8, 4, 1 }, 382);
        expectBoxes (image, { { 10, false, false }, { 35, false, false }, { 60, false, false }, { 93, true, false }, { 118, false, false }, { 143, false, false }, { 168, false, false }, { 201, true, false } });
        EXPECT_EQ (image.getPixelAt (237, 34), background);
    }

    {
        SCOPED_TRACE ("bars wider than the strip: the last one started is drawn whole");
        const auto image = drawStrip (e, { 16, 20, 4, 0 }, 382);
        expectBoxes (image, { { 10, true, true }, { 118, true, true }, { 226, true, true }, { 334, true, true }, { 409, false, true } });
        EXPECT_EQ (image.getPixelAt (10 + 432 + 11, 34), background);
    }

    {
        SCOPED_TRACE ("a narrow column shows only the first bar");
        const auto image = drawStrip (e, { 0, 8, 4, 0 }, 110);
        expectBoxes (image, { { 10, true, false }, { 85, false, false } });
        EXPECT_EQ (image.getPixelAt (10 + 108 + 11, 34), background);
    }

    {
        SCOPED_TRACE ("every beat played");
        expectBoxes (drawStrip (e, { 9, 3, 3, 0 }, 382), { { 10, true, true }, { 35, false, true }, { 60, false, true } });
    }

    {
        SCOPED_TRACE ("opacity");
        const auto faded = over (background, accentColour, 46.0f / 255.0f);
        expectBoxes (drawStrip (e, { 1, 2, 4, 0 }, 382, 0.18f), { { 10, true, true } }, faded);
        EXPECT_EQ (drawStrip (e, { 1, 2, 4, 0 }, 382, 1.0f).getPixelAt (21, 34), accentColour);
    }

    struct Empty
    {
        const char* what;
        Strip strip;
        int width;
    };

    for (const auto& c : { Empty { "no beats", { 0, 0, 4, 0 }, 382 }, Empty { "no boxes per bar", { 0, 8, 0, 0 }, 382 }, Empty { "offset a whole bar", { 0, 8, 4, 4 }, 382 }, Empty { "narrower than a box", { 0, 8, 4, 0 }, 21 } })
        EXPECT_TRUE (blank (drawStrip (e, c.strip, c.width))) << c.what;

    EXPECT_FALSE (blank (drawStrip (e, { 0, 8, 4, 0 }, 22)));
}
