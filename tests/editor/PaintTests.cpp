/*
 * Checks what the editor paints: the coloured bands and divider lines of the window, the beat
 * strips of the current and upcoming chords, and drawBeatStrip's box layout on its own. Window
 * tests snapshot an EditorFixture and probe single pixels against the band colours and against
 * blends computed with over. Strip tests call drawBeatStrip into a small image at (10, 10) and
 * probe the centre, top and surroundings of each expected box. The expectations place boxes 22 px
 * wide at a 25 px pitch, with 8 px extra between bars, and show a box only when it ends within the
 * strip's width.
 */
#include "EditorTestSupport.h"

#include <vector>

using editortest::colourNear;
using editortest::EditorFixture;
using editortest::EditorSetup;
using editortest::over;

namespace
{
using Strip = TonvelEditor::BeatStripState;

// These band colours are what the pixel probes expect; the line, accent and field colours come
// from the support header.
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
    // 600 × 60 leaves room for a strip up to 382 px wide plus the pixels the tests probe to its
    // right and below.
    juce::Image image (juce::Image::ARGB, 600, 60, true);
    juce::Graphics g (image);
    g.fillAll (background);
    editor.drawBeatStrip (g, 10, 10, width, strip, opacity);
    return image;
}

// left is a box's x in the image. accent marks the first box of a bar, which starts 8 px higher
// than the others.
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
        // The box's horizontal centre, 11 px into its 22 px width.
        const auto x = b.left + 11;
        // y + 24 lies inside every box, whether or not it is an accent.
        EXPECT_TRUE (colourNear (image.getPixelAt (x, 10 + 24), b.filled ? filled : empty, 1));
        // Accent boxes start 8 px higher; all share the bottom edge at y + 36.
        EXPECT_TRUE (colourNear (image.getPixelAt (x, 10 + 3), b.accent ? (b.filled ? filled : empty) : background, 1));
        EXPECT_EQ (image.getPixelAt (x, 10 + 37), background);
        // left + 23 lies past the box's right edge and its outline, before the next box 25 px
        // along.
        EXPECT_EQ (image.getPixelAt (b.left + 23, 10 + 24), background);
    }
}

// True when every pixel still equals the plain background, meaning drawStrip painted nothing.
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

    // toolbarTop is the first row of the toolbar band, just below the header's line: 26 in the
    // plug-in and 48 lower in the standalone window.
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

        // The toolbar spans 28 px down to the display's top line at 54, or 102 in the standalone
        // window. That line's two half rows blend over the toolbar above and the background below.
        EXPECT_EQ (px (400, c.toolbarTop), toolbarBand);
        EXPECT_EQ (px (600, c.toolbarTop + 14), toolbarBand);
        EXPECT_TRUE (colourNear (px (600, c.toolbarTop + 27), halfLine (toolbarBand)));
        EXPECT_TRUE (colourNear (px (600, c.toolbarTop + 28), halfLine (background)));

        // The display: background, the column divider at 400, the strip line and the bottom line.
        EXPECT_EQ (px (300, 100 + shift), background);
        // The divider at x = 400 = colW straddles columns 399 and 400, the same way horizontal
        // lines straddle two rows.
        EXPECT_TRUE (colourNear (px (399, 150 + shift), halfLine (background)));
        EXPECT_TRUE (colourNear (px (400, 150 + shift), halfLine (background)));
        EXPECT_EQ (px (402, 150 + shift), background);
        // Rows 193 and 194 are the strip's top line at 194, and rows 247 and 248 are the display's
        // bottom line at 248.
        EXPECT_TRUE (colourNear (px (300, 193 + shift), halfLine (background)));
        EXPECT_TRUE (colourNear (px (300, 194 + shift), halfLine (background)));
        EXPECT_TRUE (colourNear (px (300, 247 + shift), halfLine (background)));
        EXPECT_TRUE (colourNear (px (300, 248 + shift), halfLine (background)));
        // The divider ends at the display's bottom line.
        EXPECT_EQ (px (400, 255 + shift), background);

        // The footer line at 598 and the band below it do not shift in the standalone window; both
        // are pinned to the bottom of the 620 px editor.
        EXPECT_TRUE (colourNear (px (400, 597), halfLine (background)));
        EXPECT_TRUE (colourNear (px (400, 598), halfLine (footerBand)));
        EXPECT_EQ (px (400, 610), footerBand);

        // The strip area starts at the strip line and is 56 px tall, ending at 250 in the plug-in.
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

    // Midway between two dividers the display shows plain background.
    EXPECT_EQ (image.getPixelAt (200, 150), background);
}

TEST (EditorPaint, BeatStripsOfTheCurrentAndNextChord)
{
    EditorFixture f;
    f.playAt (9.0, true);
    // Position 9.0 in the default song gives a strip with two beats filled out of eight, four per
    // bar, with no offset.
    ASSERT_EQ (f.editor->nowBeats, (Strip { 2, 8, 4, 0 }));
    const auto image = f.snapshot();
    const auto px = [&] (int x, int y)
    { return image.getPixelAt (x, y); };
    // This is beatStripTop in the plug-in window. Only accent boxes reach y + 3, while every box
    // covers y + 24.
    const auto y = 196;

    // Current chord at x 14: two bars of four, the first two beats filled.
    EXPECT_EQ (px (25, y + 3), accentColour);
    EXPECT_EQ (px (25, y + 24), accentColour);
    // Box k's centre is 14 + 25k + 8(k / 4) + 11. x 50 is beat 2, a non-accent box, so its top
    // rows show background.
    EXPECT_EQ (px (50, y + 3), background);
    EXPECT_EQ (px (50, y + 24), accentColour);
    EXPECT_EQ (px (75, y + 24), fieldColour);
    EXPECT_EQ (px (133, y + 3), fieldColour); // second bar's downbeat
    // 208 is the centre of the eighth box at 14 + 175 + 8 = 197; 230 lies past it, where no ninth
    // beat exists.
    EXPECT_EQ (px (208, y + 24), fieldColour);
    EXPECT_EQ (px (230, y + 24), background);

    // The empty boxes are outlined in the line colour.
    EXPECT_TRUE (colourNear (px (75, y + 8), over (fieldColour, lineColour, 0.5f), 3));

    // The next chord at x 410, at 42 % opacity and never filled.
    EXPECT_TRUE (colourNear (px (421, y + 3), over (background, fieldColour, 107.0f / 255.0f), 2));
    // 107 / 255 is 42 % rounded to a byte.
    EXPECT_TRUE (colourNear (px (446, y + 24), over (background, fieldColour, 107.0f / 255.0f), 2));
    // The next chord's second box is not an accent, so its top rows stay background.
    EXPECT_EQ (px (446, y + 3), background);
}

TEST (EditorPaint, UpcomingStripsFadeWithDistance)
{
    EditorFixture f (EditorSetup().upcoming (4).looping());
    f.playAt (9.0, true);
    const auto image = f.snapshot();

    // colW 160; strip i starts at (i + 1) * 160 + 10 with alpha 107, 87, 66 and 46.
    const int alphas[] { 107, 87, 66, 46 };

    // The alphas are max(0.42 − 0.08 i, 0.15) × 255, rounded; for example, 0.34 gives 86.7, so 87.
    for (int i = 0; i < 4; ++i)
    {
        // The centre of each upcoming strip's first box, an accent box, probed at its top row.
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
        // Eight boxes in two bars: the lefts step by 25, with 8 px extra before the second bar (85
        // to 118), and the first three are filled.
        expectBoxes (drawStrip (e, { 3, 8, 4, 0 }, 382),
                     { { 10, true, true }, { 35, false, true }, { 60, false, true }, { 85, false, false }, { 118, true, false }, { 143, false, false }, { 168, false, false }, { 193, false, false } });
    }

    {
        SCOPED_TRACE ("entering the first bar on beat 2");
        // A fourth value of 1 starts the first bar one beat in, so that bar has three boxes and
        // the bar break comes after them at 93. Eight beats then make 3 + 4 + 1 boxes, and no box
        // appears at 226.
        const auto image = drawStrip (e, { 0, 8, 4, 1 }, 382);
        expectBoxes (image, { { 10, false, false }, { 35, false, false }, { 60, false, false }, { 93, true, false }, { 118, false, false }, { 143, false, false }, { 168, false, false }, { 201, true, false } });
        EXPECT_EQ (image.getPixelAt (237, 34), background);
    }

    {
        SCOPED_TRACE ("bars wider than the strip: the last one started shows only the boxes that end within it");
        // The strip ends at 10 + 382 = 392. Bars start at 10, 118, 226 and 334. In the fourth bar,
        // boxes at 334 and 359 end by 381, but the box at 384 would end at 406, past the strip.
        const auto image = drawStrip (e, { 16, 20, 4, 0 }, 382);
        expectBoxes (image, { { 10, true, true }, { 118, true, true }, { 226, true, true }, { 334, true, true }, { 359, false, true } });

        // The boxes at x + 374 and x + 399 would end past x + 382; no fifth bar starts.
        for (const auto left : { 384, 409, 10 + 432 })
            for (const auto row : { 13, 34 })
                EXPECT_EQ (image.getPixelAt (left + 11, row), background) << left;

        EXPECT_EQ (image.getPixelAt (10 + 382 + 1, 34), background);
    }

    {
        SCOPED_TRACE ("a bar that starts but whose first box does not fit shows nothing");
        // Width 125 ends at 135: the first bar fits to 85 + 22 = 107, but the second bar's first
        // box would end at 140.
        const auto image = drawStrip (e, { 8, 8, 4, 0 }, 125);
        expectBoxes (image, { { 10, true, true }, { 85, false, true } });

        for (int x = 10 + 100; x < 10 + 140; ++x)
            EXPECT_EQ (image.getPixelAt (x, 34), background) << x;
    }

    {
        SCOPED_TRACE ("a last box ending exactly at the strip's end is drawn");
        // 143 + 22 = 165 = 10 + 155, so the fourth box is kept.
        expectBoxes (drawStrip (e, { 0, 8, 4, 0 }, 155), { { 10, true, false }, { 85, false, false }, { 118, true, false }, { 143, false, false } });
    }

    {
        SCOPED_TRACE ("a narrow column shows only the first bar");
        // With width 110 the strip ends at 120, before the second bar's first box could end at
        // 140.
        const auto image = drawStrip (e, { 0, 8, 4, 0 }, 110);
        expectBoxes (image, { { 10, true, false }, { 85, false, false } });
        EXPECT_EQ (image.getPixelAt (10 + 108 + 11, 34), background);
    }

    {
        SCOPED_TRACE ("every beat played");
        // Nine filled beats out of three still fill each of the three boxes once.
        expectBoxes (drawStrip (e, { 9, 3, 3, 0 }, 382), { { 10, true, true }, { 35, false, true }, { 60, false, true } });
    }

    {
        SCOPED_TRACE ("opacity");
        const auto faded = over (background, accentColour, 46.0f / 255.0f);
        // 0.18 × 255 = 45.9, which becomes alpha 46 blended over the background.
        expectBoxes (drawStrip (e, { 1, 2, 4, 0 }, 382, 0.18f), { { 10, true, true } }, faded);
        EXPECT_EQ (drawStrip (e, { 1, 2, 4, 0 }, 382, 1.0f).getPixelAt (21, 34), accentColour);
    }

    struct Empty
    {
        const char* what;
        Strip strip;
        int width;
    };

    // Zero beats, zero beats per bar, an offset of a full bar and a width under the 22 px box each
    // draw nothing.
    for (const auto& c : { Empty { "no beats", { 0, 0, 4, 0 }, 382 }, Empty { "no boxes per bar", { 0, 8, 0, 0 }, 382 }, Empty { "offset a whole bar", { 0, 8, 4, 4 }, 382 }, Empty { "narrower than a box", { 0, 8, 4, 0 }, 21 } })
        EXPECT_TRUE (blank (drawStrip (e, c.strip, c.width))) << c.what;

    // At 22 px the first box fits exactly and is drawn.
    EXPECT_FALSE (blank (drawStrip (e, { 0, 8, 4, 0 }, 22)));
}

//==============================================================================
namespace
{
/**
    Every column's strip stays within its width: from the right end of one strip
    to the left edge of the next, and after the last strip, only background and
    the column divider may show, in every row of the strips.
*/
void expectColumnGapsBlank (const juce::Image& image, int width, int upcoming, int stripTop)
{
    // c is the column width. Column 0's strip starts at 14 and the others start 10 px into their
    // column; each strip ends c − 18 px after its start.
    const auto c = width / (upcoming + 1);

    for (int column = 0; column <= upcoming; ++column)
    {
        SCOPED_TRACE ("after the strip of column " + std::to_string (column));
        const auto stripLeft = column == 0 ? 14 : column * c + 10;
        const auto stripRight = stripLeft + c - 18;
        // The next strip's first outline reaches half a pixel to the left of it.
        const auto gapEnd = column < upcoming ? (column + 1) * c + 10 - 1 : width;
        // The divider at (column + 1) × c blends into two pixel columns, which the scan skips.
        const auto divider = (column + 1) * c;

        // Rows run from the strip's top through y + 36, the bottom edge that all boxes share.
        for (int y = stripTop; y <= stripTop + 36; ++y)
        {
            for (int x = stripRight + 1; x < gapEnd; ++x)
            {
                if (column < upcoming && (x == divider - 1 || x == divider))
                    continue;

                if (image.getPixelAt (x, y) != background)
                {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << image.getPixelAt (x, y).toDisplayString (true);
                    // Stops at the first stray pixel, so a spill is reported once instead of at
                    // every pixel.
                    return;
                }
            }
        }
    }
}

/** Plays to a position and refreshes; the standalone runs its own transport there. */
void playTo (EditorFixture& f, bool standalone, double position)
{
    if (standalone)
    {
        // The standalone window reads position and play state from the processor's own fields. A
        // block is run, then timerCallback is called directly so the editor picks up the new state
        // without waiting for its timer.
        f.processor->transportPositionBeats = position;
        f.processor->transportPlaying = true;
        runBlock (*f.processor, 0);
        f.editor->timerCallback();
    }
    else
    {
        f.playAt (position, true);
    }
}
} // namespace

TEST (EditorPaint, StripsStayInTheirColumns)
{
    struct Case
    {
        const char* what;
        int upcoming;
        juce::Array<Chord> song;
        double position;
        Strip now;
    };

    // Chords of 4.0 and 2.0 give the 16- and 8-beat strips that each case expects in 4/4.
    const auto fourBars = juce::Array<Chord> ({ Chord { "A", 4.0 }, Chord { "B", 4.0 } });
    const auto twoBars = juce::Array<Chord> ({ Chord { "C", 2.0 }, Chord { "D", 2.0 }, Chord { "E", 2.0 }, Chord { "F", 2.0 }, Chord { "G", 2.0 } });

    const Case cases[] = {
        { "one upcoming, 4-bar chords, in the fourth bar", 1, fourBars, 14.0, { 15, 16, 4, 0 } },
        { "three upcoming, 2-bar chords", 3, twoBars, 7.0, { 8, 8, 4, 0 } },
        { "four upcoming, 2-bar chords", 4, twoBars, 5.0, { 6, 8, 4, 0 } },
    };

    for (const auto standalone : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (standalone ? "standalone, " : "plug-in, ") + c.what);
            auto setup = EditorSetup().upcoming (c.upcoming).withChords (c.song).looping();

            if (standalone)
                setup.inStandalone();

            EditorFixture f (setup);
            ASSERT_EQ (f.editor->getWidth(), 800);
            playTo (f, standalone, c.position);
            // Looping keeps upcoming chords coming, and since all chords in each song are equally
            // long, every upcoming strip has the current strip's beat count.
            ASSERT_EQ (f.editor->nowBeats, c.now);

            for (int i = 0; i < c.upcoming; ++i)
                ASSERT_EQ (f.editor->nextBeats[(size_t) i].totalBeats, c.now.totalBeats) << i;

            const auto image = f.snapshot();
            const auto top = standalone ? 244 : 196;
            expectColumnGapsBlank (image, 800, c.upcoming, top);

            // The current strip still shows its played beats and every box that fits.
            const auto colW = 800 / (c.upcoming + 1);
            const auto right = 14 + colW - 18;
            int boxes = 0;

            for (int k = 0; k < c.now.totalBeats; ++k)
            {
                const auto left = 14 + 25 * k + 8 * (k / 4);

                if (left + 22 > right)
                    break;

                ++boxes;
                const auto expected = k < c.now.filledBeats ? accentColour : fieldColour;
                EXPECT_EQ (image.getPixelAt (left + 11, top + 24), expected) << "box " << k;
            }

            // With colW 400 the right edge is 396: box 13 ends at 385 and box 14 would end at 410,
            // so 14 boxes show. colW 200 gives 7 and colW 160 gives 5.
            EXPECT_EQ (boxes, c.upcoming == 1 ? 14 : (c.upcoming == 3 ? 7 : 5));

            // So does each upcoming strip, faded.
            for (int i = 0; i < c.upcoming; ++i)
            {
                const auto x = (i + 1) * colW + 10;
                // Each further column fades by 0.08, down to a floor of 0.15 opacity.
                const auto faded = over (background, fieldColour, juce::jmax (0.42f - 0.08f * (float) i, 0.15f));
                EXPECT_TRUE (colourNear (image.getPixelAt (x + 11, top + 3), faded, 2)) << "upcoming " << i;
            }
        }
    }
}
