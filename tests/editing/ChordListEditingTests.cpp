/*
 * Drives a real editor through its chord list and checks what the processor stores and what the
 * rows show. It covers adding from the "Chord..." and "Bars" inputs, refused adds, short lengths,
 * and the different commit timing of chord and bars fields. It also covers row deletion, Clear,
 * and the module section, where edits reach only the selected module's list.
 */
#include "EditingTestSupport.h"

using namespace EditingTest;

namespace
{
// A fresh processor already holds this list, so tests that call open() without setSong start from
// these four rows. describe prints lengths with %g, so 2.0 reads "2".
const auto defaultChords = chordList ({ { "Cmaj7", 2.0 }, { "Am7", 2.0 }, { "Fmaj7", 2.0 }, { "G7", 2.0 } });
const std::string defaultChordsText = "Cmaj7:2 Am7:2 Fmaj7:2 G7:2";
} // namespace

TEST (ChordListEditing, AddTrimsTheNameAndAppendsARowFromEveryTrigger)
{
    EditorHarness h;
    auto& e = h.open();
    auto& chordInput = field (e, "Chord...");
    auto& barsInput = field (e, "Bars");
    // The length field starts at "2", which is the length Dm7 is given below.
    ASSERT_EQ (barsInput.getText(), "2");

    type (chordInput, "  Dm7 ");
    pressReturn (chordInput);

    EXPECT_EQ (describe (h.processor.getSingleChords()), defaultChordsText + " Dm7:2");
    EXPECT_EQ (describe (visibleRows (e)), defaultChordsText + " Dm7:2");
    EXPECT_TRUE (chordInput.isEmpty());
    EXPECT_EQ (barsInput.getText(), "2") << "the length stays for the next chord";

    // "+ Add" and Return in the bars field add the same way.
    barsInput.setText ("", false);
    type (barsInput, "1.5");
    type (chordInput, "E7");
    click (button (e, "+ Add"));
    type (chordInput, "A7sus4");
    pressReturn (barsInput);

    EXPECT_EQ (describe (h.processor.getSingleChords()), defaultChordsText + " Dm7:2 E7:1.5 A7sus4:1.5");
    EXPECT_EQ (describe (visibleRows (e)), defaultChordsText + " Dm7:2 E7:1.5 A7sus4:1.5");
}

TEST (ChordListEditing, AddRefusesBlankNamesAndLengthsThatAreNotPositive)
{
    struct Case
    {
        const char* name;
        const char* bars;
    };

    // Blank and whitespace-only names, and lengths that are empty, zero or unreadable as a number.
    // The loop tries all three triggers on each case.
    const Case cases[] = { { "", "2" }, { "   ", "2" }, { "Dm", "" }, { "Dm", "0" }, { "Dm", "." }, { "Dm", "0.000" } };

    EditorHarness h;
    auto& e = h.open();
    auto& chordInput = field (e, "Chord...");
    auto& barsInput = field (e, "Bars");

    for (const auto& c : cases)
    {
        // Tags any failure with the case it came from.
        SCOPED_TRACE (std::string ("name '") + c.name + "', bars '" + c.bars + "'");
        chordInput.setText (c.name, false);
        barsInput.setText (c.bars, false);

        pressReturn (chordInput);
        pressReturn (barsInput);
        click (button (e, "+ Add"));

        EXPECT_EQ (describe (h.processor.getSingleChords()), defaultChordsText);
        EXPECT_EQ (visibleRows (e).size(), 4u);
        // A refused add leaves both inputs as typed, whereas an accepted add empties the chord
        // field.
        EXPECT_EQ (chordInput.getText(), c.name);
        EXPECT_EQ (barsInput.getText(), c.bars);
    }
}

// A length under one sixteenth of a bar is stored as given when added. The next commit of the list
// stores it as 0.0625 instead.
TEST (ChordListEditing, AddKeepsShortLengthsButACommitRaisesThemToOneSixteenth)
{
    EditorHarness h;
    h.setSong (singleListSong (chordList ({ { "A", 2.0 } })));
    auto& e = h.open();

    field (e, "Bars").setText ("0.01", false);
    type (field (e, "Chord..."), "Tiny");
    pressReturn (field (e, "Chord..."));

    EXPECT_EQ (describe (h.processor.getSingleChords()), "A:2 Tiny:0.01");
    auto rows = visibleRows (e);
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[1]->barsEditor.getText(), "0.01");

    // Any edit of any row commits the whole list, raising short and unreadable lengths.
    type (rows[0]->chordEditor, "m");
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Am:2 Tiny:0.0625");
    EXPECT_EQ (rows[1]->barsEditor.getText(), "0.01") << "a commit does not rebuild the rows";

    // An emptied length cannot be read, so Return stores 0.0625 again and the list is unchanged.
    rows[1]->barsEditor.setText ("", false);
    pressReturn (rows[1]->barsEditor);
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Am:2 Tiny:0.0625");
}

TEST (ChordListEditing, EveryChordKeystrokeCommitsWhileTypingInTheBarsFieldWaitsForReturnOrFocusLoss)
{
    EditorHarness h;
    h.setSong (singleListSong (chordList ({ { "Am7", 2.0 }, { "D7", 2.0 } })));
    auto& e = h.open();
    auto rows = visibleRows (e);
    ASSERT_EQ (rows.size(), 2u);

    // The stored list after "b", then after "5", each typed into row 0's chord field.
    const char* afterEachKey[] = { "Am7b:2 D7:2", "Am7b5:2 D7:2" };
    int key = 0;

    for (auto c : juce::String ("b5"))
    {
        type (rows[0]->chordEditor, juce::String::charToString (c));
        EXPECT_EQ (describe (h.processor.getSingleChords()), afterEachKey[key++]);
    }

    rows[1]->barsEditor.setText ("", false);
    type (rows[1]->barsEditor, "3");
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Am7b5:2 D7:2") << "typing a length alone stores nothing";

    pressReturn (rows[1]->barsEditor);
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Am7b5:2 D7:3");

    // ".5" follows the "3" already in the field, and the focus leaving commits 3.5.
    type (rows[1]->barsEditor, ".5");
    leave (rows[1]->barsEditor);
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Am7b5:2 D7:3.5");

    // A length typed without Return still goes in with the next chord keystroke anywhere.
    type (rows[1]->barsEditor, "5");
    // The chord keystroke commits the whole list, so the bars field's pending "3.55" is stored
    // with it.
    type (rows[0]->chordEditor, "!");
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Am7b5!:2 D7:3.55");

    // Emptying a chord's name stores an empty name; the row stays.
    replaceText (rows[0]->chordEditor, {});
    EXPECT_EQ (describe (h.processor.getSingleChords()), ":2 D7:3.55");
    EXPECT_EQ (visibleRows (e).size(), 2u);
}

TEST (ChordListEditing, KeyPressesCommitThroughTheMessageQueue)
{
    EditorHarness h;
    h.setSong (singleListSong (chordList ({ { "Am7", 2.0 }, { "D7", 2.0 } })));
    auto& e = h.open();
    auto rows = visibleRows (e);
    ASSERT_EQ (rows.size(), 2u);
    // Drains whatever opening the editor posted, so each later delivery carries only the callbacks
    // of the keys just pressed.
    deliverPostedMessages();

    pressKeys (rows[0]->chordEditor, "b");
    deliverPostedMessages();
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Am7b:2 D7:2");
    pressKeys (rows[0]->chordEditor, "5");
    deliverPostedMessages();
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Am7b5:2 D7:2");

    // The bars field's filter drops "x", so "2" plus ".5" reads "2.5". It is not stored until the
    // Return key's callback is delivered.
    pressKeys (rows[1]->barsEditor, "x.5");
    deliverPostedMessages();
    EXPECT_EQ (rows[1]->barsEditor.getText(), "2.5") << "the bars field takes digits and the point only";
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Am7b5:2 D7:2");
    pressReturnKey (rows[1]->barsEditor);
    deliverPostedMessages();
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Am7b5:2 D7:2.5");
}

TEST (ChordListEditing, RowsAreRemovedByIdentitySoTheOthersStayUsable)
{
    EditorHarness h;
    h.setSong (singleListSong (chordList ({ { "A", 1.0 }, { "B", 2.0 }, { "C", 3.0 } })));
    auto& e = h.open();
    auto rows = visibleRows (e);
    ASSERT_EQ (rows.size(), 3u);
    // The row objects are kept, so the test can check that deletion removes the clicked row and
    // leaves these same objects in place.
    auto* first = rows[0];
    auto* third = rows[2];

    click (rows[1]->deleteButton);

    EXPECT_EQ (describe (h.processor.getSingleChords()), "A:1 C:3");
    EXPECT_EQ (visibleRows (e), (std::vector<ChordRowComponent*> { first, third }));
    // Rows sit at 4 + 32 × position. The third row moves from 68 to 36 once it is second.
    EXPECT_EQ (third->getY(), 36) << "the rows below close the gap";

    // The moved row still edits its own chord: "C" becomes "Cm" at its new place in the list.
    type (third->chordEditor, "m");
    EXPECT_EQ (describe (h.processor.getSingleChords()), "A:1 Cm:3");

    click (first->deleteButton);
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Cm:3");
    EXPECT_EQ (visibleRows (e), (std::vector<ChordRowComponent*> { third }));
    EXPECT_EQ (third->getY(), 4);

    // Deleting the only remaining row leaves an empty list and no rows.
    click (third->deleteButton);
    EXPECT_TRUE (h.processor.getSingleChords().isEmpty());
    EXPECT_TRUE (visibleRows (e).empty());
}

TEST (ChordListEditing, ClearEmptiesTheListAndItsRowsButNotTheInputs)
{
    EditorHarness h;
    auto& e = h.open();
    type (field (e, "Chord..."), "Dm");

    // Clear empties the list and rows but leaves the typed "Dm" in the chord input.
    click (button (e, "Clear"));
    EXPECT_TRUE (h.processor.getSingleChords().isEmpty());
    EXPECT_TRUE (visibleRows (e).empty());
    EXPECT_EQ (field (e, "Chord...").getText(), "Dm");

    // A second Clear on an empty list changes nothing.
    click (button (e, "Clear"));
    EXPECT_TRUE (h.processor.getSingleChords().isEmpty());
    EXPECT_TRUE (visibleRows (e).empty());

    // The list fills again from empty.
    pressReturn (field (e, "Chord..."));
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Dm:2");
}

TEST (ChordListEditing, ModuleSectionEditsOnlyTheSelectedModule)
{
    Song song;
    song.single = defaultChords;
    song.modules = moduleList ({ { "A", chordList ({ { "a1", 1.0 } }) }, { "B", chordList ({ { "b1", 2.0 }, { "b2", 4.0 } }) } });
    song.steps = stepList ({ { 0, 1 }, { 1, 1 } });
    song.modulesEnabled = true;

    EditorHarness h;
    h.setSong (song);
    auto& e = h.open();
    // Shows module B's list in the section, so every edit below goes to B.
    click (button (e, "B"));
    ASSERT_EQ (describe (visibleRows (e)), "b1:2 b2:4");

    // The padded name is trimmed to "b3", and the default length 2 is used.
    type (field (e, "Chord..."), " b3 ");
    click (button (e, "+ Add"));
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:1] B[b1:2 b2:4 b3:2]");
    EXPECT_EQ (describe (visibleRows (e)), "b1:2 b2:4 b3:2");
    EXPECT_TRUE (field (e, "Chord...").isEmpty());

    auto rows = visibleRows (e);
    type (rows[0]->chordEditor, "m");
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:1] B[b1m:2 b2:4 b3:2]");

    // The "0" is not committed until the delete, which commits the whole list: the row keeps
    // showing "0", and B stores 0.0625.
    rows[2]->barsEditor.setText ("0", false);
    click (rows[1]->deleteButton);
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:1] B[b1m:2 b3:0.0625]");
    EXPECT_EQ (describe (visibleRows (e)), "b1m:2 b3:0");
    // The single list and the arrangement stay as they were.
    EXPECT_EQ (describe (h.processor.getSingleChords()), defaultChordsText);
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x1 1x1");
}

// Module mode is on but there are no modules, so there is no list to add to.
TEST (ChordListEditing, ModuleAddDoesNothingWithoutModules)
{
    Song song;
    song.single = defaultChords;
    song.modulesEnabled = true;

    EditorHarness h;
    h.setSong (song);
    auto& e = h.open();
    type (field (e, "Chord..."), "Dm");

    pressReturn (field (e, "Chord..."));
    click (button (e, "+ Add"));

    EXPECT_TRUE (h.processor.getModules().isEmpty());
    EXPECT_TRUE (visibleRows (e).empty());
    // Neither Return nor the button adds anything, so both inputs keep their text.
    EXPECT_EQ (field (e, "Chord...").getText(), "Dm");
    EXPECT_EQ (field (e, "Bars").getText(), "2");
}
