/*
 * Tests the chord row component on its own: how it formats a length, how it builds and styles its
 * fields, how it lays them out at several widths, how it reports edits and deletion through
 * onChange and onDelete, and how it paints its highlight. The text editors deliver their callbacks
 * through the message queue, so each check of a counter follows dispatchPendingMessages.
 * RowFixture wires both callbacks to counters and gives the row an 800 by 30 size, which the
 * geometry and highlight tests then change.
 */
#include "EditorTestSupport.h"

using editortest::colourNear;
using editortest::dispatchPendingMessages;

namespace
{
using Rect = juce::Rectangle<int>;

/** A row that counts its callbacks. */
struct RowFixture
{
    // Defaults to Cmaj7 over 2 bars, the texts the construction test expects to find in the
    // fields.
    explicit RowFixture (Chord chord = { "Cmaj7", 2.0 })
        : row (chord)
    {
        row.onChange = [this]
        { ++changes; };
        row.onDelete = [this]
        { ++deletes; };
        row.setBounds (0, 0, 800, 30);
    }

    ChordRowComponent row;
    int changes = 0;
    int deletes = 0;
};
} // namespace

TEST (ChordRow, BarsTextOfALength)
{
    struct Case
    {
        double bars;
        const char* text;
    };

    // Worked cases: whole values print without a point (16 gives 16, and 12345678 stays whole),
    // fractions keep at most three decimals (0.0625 gives 0.062), and 1.0004 gives "1.".
    for (const auto& c : { Case { 2.0, "2" }, Case { 16.0, "16" }, Case { 2.5, "2.5" }, Case { 0.25, "0.25" }, Case { 0.1, "0.1" }, Case { 0.0625, "0.062" }, Case { 0.375, "0.375" }, Case { 1.0004, "1." }, Case { 0.0, "0" }, Case { 12345678.0, "12345678" } })
        EXPECT_EQ (ChordRowComponent::barsText (c.bars), c.text) << c.bars;
}

TEST (ChordRow, BuildsItsFieldsFromTheChordWithoutCallingBack)
{
    RowFixture f;
    // Flushing the queue first shows that setting the initial texts posts no change callback
    // either.
    dispatchPendingMessages();

    EXPECT_EQ (f.row.chordEditor.getText(), "Cmaj7");
    EXPECT_EQ (f.row.barsEditor.getText(), "2");
    EXPECT_EQ (f.row.deleteButton.getButtonText(), "x");
    EXPECT_FALSE (f.row.highlighted);
    EXPECT_EQ (f.changes, 0);
    EXPECT_EQ (f.deletes, 0);

    EXPECT_EQ (f.row.chordEditor.findColour (juce::TextEditor::textColourId), juce::Colour (0xffc8c8cc));
    EXPECT_EQ (f.row.chordEditor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff1c1c1f));
    EXPECT_EQ (f.row.chordEditor.findColour (juce::TextEditor::outlineColourId), lineColour);
    EXPECT_EQ (f.row.barsEditor.findColour (juce::TextEditor::textColourId), accentColour);
    EXPECT_EQ (f.row.deleteButton.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff555560));

    // The initial texts carry the fields' fonts, not the text editor's default.
    EXPECT_FLOAT_EQ (f.row.chordEditor.getFont().getHeight(), 16.0f);
    EXPECT_EQ (f.row.chordEditor.getFont().getTypefaceName(), monoFont (16.0f, true).getTypefaceName());
    EXPECT_EQ (f.row.chordEditor.getFont().getTypefaceStyle(), monoFont (16.0f, true).getTypefaceStyle());
    EXPECT_FLOAT_EQ (f.row.barsEditor.getFont().getHeight(), 15.0f);
    EXPECT_EQ (f.row.barsEditor.getFont().getTypefaceStyle(), monoFont (15.0f).getTypefaceStyle());
}

TEST (ChordRow, GeometryAtTwoWidths)
{
    struct Case
    {
        int width;
        Rect chord, bars, button;
    };

    // The fixed parts take 112 pixels: a 4 left margin, a 6 gap, the 72 bars field, a 4 gap, the
    // 22 button and a 4 right margin. So at width 800 the chord field gets 800 - 112 = 688, and at
    // 300 it gets 188. At 100 the chord field is 0 wide and its gap goes too, leaving the bars
    // field 100 - 34 = 66. At 20 only the button keeps any width, 20 - 8 = 12.
    for (const auto& c : { Case { 800, { 4, 2, 688, 26 }, { 698, 2, 72, 26 }, { 774, 2, 22, 26 } },
                           Case { 300, { 4, 2, 188, 26 }, { 198, 2, 72, 26 }, { 274, 2, 22, 26 } },
                           // Narrower than the fixed parts: the chord field goes first, then the bars field.
                           Case { 100, { 4, 2, 0, 26 }, { 4, 2, 66, 26 }, { 74, 2, 22, 26 } },
                           Case { 20, { 4, 2, 0, 26 }, { 4, 2, 0, 26 }, { 4, 2, 12, 26 } } })
    {
        RowFixture f;
        f.row.setSize (c.width, 30);
        EXPECT_EQ (f.row.chordEditor.getBounds(), c.chord) << c.width;
        EXPECT_EQ (f.row.barsEditor.getBounds(), c.bars) << c.width;
        EXPECT_EQ (f.row.deleteButton.getBounds(), c.button) << c.width;
    }
}

TEST (ChordRow, EventsAndTheirCallbacks)
{
    RowFixture f;

    // Every change of the chord text commits.
    f.row.chordEditor.moveCaretToEnd();
    f.row.chordEditor.insertTextAtCaret ("a");
    f.row.chordEditor.insertTextAtCaret ("b");
    f.row.chordEditor.insertTextAtCaret ("c");
    dispatchPendingMessages();
    EXPECT_EQ (f.row.chordEditor.getText(), "Cmaj7abc");
    // One callback per inserted character, not one per field.
    EXPECT_EQ (f.changes, 3);

    // Typing a length alone does not; Return and leaving the field do.
    f.row.barsEditor.selectAll();
    f.row.barsEditor.insertTextAtCaret ("4");
    dispatchPendingMessages();
    // Still 3: the bars field holds its text back until Return or focus loss.
    EXPECT_EQ (f.changes, 3);

    f.row.barsEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    dispatchPendingMessages();
    EXPECT_EQ (f.changes, 4);

    // Focus loss commits again even though Return has just committed the same text, so the count
    // goes to 5.
    f.row.barsEditor.focusLost (juce::Component::focusChangedByMouseClick);
    dispatchPendingMessages();
    EXPECT_EQ (f.changes, 5);

    // Return in the chord field commits nothing.
    f.row.chordEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    dispatchPendingMessages();
    EXPECT_EQ (f.changes, 5);

    // The bars field refuses anything but digits and a point, and a ninth character.
    f.row.barsEditor.setText ("", false);
    // The minus sign, comma and letter are dropped, leaving 15.
    f.row.barsEditor.insertTextAtCaret ("-1,5a");
    EXPECT_EQ (f.row.barsEditor.getText(), "15");
    f.row.barsEditor.insertTextAtCaret ("1234567.9");
    // 15 plus nine more characters would make 11, but input stops at 8.
    EXPECT_EQ (f.row.barsEditor.getText().length(), 8);

    f.row.deleteButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (f.deletes, 1);
}

TEST (ChordRow, OwnerMayDeleteTheRowFromItsDeleteCallback)
{
    auto row = std::make_unique<ChordRowComponent> (Chord { "G7", 1.0 });
    auto deleted = false;
    // The flag is set first: the lambda itself dies with the row.
    row->onDelete = [&]
    { deleted = true; row.reset(); };
    // Passes only if the row does nothing with itself once onDelete has returned, since the
    // callback destroyed it.
    row->deleteButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (deleted);
    EXPECT_EQ (row, nullptr);

    // Without callbacks, edits and clicks only change the fields.
    ChordRowComponent quiet ({ "Am", 1.0 });
    // Unset callbacks are skipped rather than called, so these steps must not crash.
    quiet.chordEditor.insertTextAtCaret ("x");
    quiet.deleteButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (quiet.chordEditor.getText(), "Amx");
}

TEST (ChordRow, HighlightFillsTheMarginsAndDrawsAnOutline)
{
    RowFixture f;
    f.row.setSize (300, 30);

    const auto plain = f.row.createComponentSnapshot (f.row.getLocalBounds());
    // Unlit, the margins and gaps show the plain background: x 2 is the left margin, and x 195 is
    // the gap between the chord field (ends at 192) and the bars field (starts at 198).
    EXPECT_EQ (plain.getPixelAt (0, 0), juce::Colour (0xff1c1c1f));
    EXPECT_EQ (plain.getPixelAt (2, 15), juce::Colour (0xff1c1c1f));
    EXPECT_EQ (plain.getPixelAt (195, 1), juce::Colour (0xff1c1c1f));

    f.row.highlighted = true;
    const auto lit = f.row.createComponentSnapshot (f.row.getLocalBounds());

    // Outline along the bounds, highlight fill in the margins and the gaps between the fields.
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 150, 0 }, std::pair { 299, 15 }, std::pair { 150, 29 }, std::pair { 0, 15 } })
        EXPECT_TRUE (colourNear (lit.getPixelAt (x, y), juce::Colour (0xff7a5010), 1)) << x << "," << y;

    // Fill points at width 300: x 2 and x 297 are the side margins, y 1 at x 150 is the top margin
    // above the fields, x 195 is the chord-to-bars gap, and x 272 is the gap between the bars
    // field (198 to 270) and the button (from 274). A tolerance of 1 absorbs blending.
    for (auto [x, y] : { std::pair { 2, 15 }, std::pair { 150, 1 }, std::pair { 195, 15 }, std::pair { 272, 15 }, std::pair { 297, 15 } })
        EXPECT_TRUE (colourNear (lit.getPixelAt (x, y), juce::Colour (0xff252510), 1)) << x << "," << y;
}
