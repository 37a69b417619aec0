/*
 * Drives a TonvelEditor through its real processor with EditorFixture and checks what one refresh
 * leaves on screen. Each test builds the song with EditorSetup, moves the transport with playAt or
 * runBlock, calls timerCallback where needed, and then reads the editor's labels, colours, beat
 * strips, row highlights and scroll position. The single-list cases run from one table against the
 * default song of four two-bar chords, with a fresh fixture for each row. The later tests cover
 * hidden slots, the count of upcoming columns, the standalone transport row, module mode with its
 * step boxes and module buttons, arrangement scrolling and the painted row highlight.
 */
#include "EditorTestSupport.h"

#include <functional>
#include <optional>
#include <vector>

using editortest::EditorFixture;
using editortest::EditorSetup;

namespace
{
using Strip = TonvelEditor::BeatStripState;

// Status text colours the table expects: red for no playhead and for recording, green for playing,
// grey for stopped or finished.
const juce::Colour red { 0xffe05252 };
const juce::Colour green { 0xff4caf7d };
const juce::Colour grey { 0xff555560 };

/** What one upcoming column shows; a hidden slot's texts are not checked. */
struct Slot
{
    bool visible;
    const char* chord = "";
    const char* bars = "";
};

// Only the flag is brace-initialised, so the chord and bars members keep their empty defaults.
const Slot hidden { false };

// One row of the single-list table: setup builds the fixture, drive puts the processor and editor
// into the state under test, and the remaining fields are what the editor must show afterwards.
struct SnapshotCase
{
    const char* name;
    EditorSetup setup;
    std::function<void (EditorFixture&)> drive;
    const char* chord;
    const char* bar;
    const char* status;
    juce::Colour statusColour;
    // Must hold four entries, because the check loop indexes it for columns 0 to 3 without testing
    // its size.
    std::vector<Slot> slots; // columns 1..4
    Strip nowStrip;
    // May be shorter than slots; columns past its size have their strips left unchecked.
    std::vector<Strip> nextStrips; // checked for the visible slots, in order
    // Expected -1 while stopped or finished, even when a chord is still shown.
    int highlightedRow; // -1: none
};

// Builds the juce::Array that withChords takes from a braced list of name and bar-length pairs.
juce::Array<Chord> chords (std::initializer_list<Chord> items) { return juce::Array<Chord> (items); }

// Returns a drive step that captures its arguments by value, so the table can keep it after this
// call returns; numerator is the time signature's top number, 3 for the three-four case.
auto playAt (double ppq, bool playing, bool recording = false, int numerator = 4)
{
    return [=] (EditorFixture& f)
    { f.playAt (ppq, playing, recording, numerator); };
}
} // namespace

// The expected nowStrip values fit the beat within the chord, counted from 1. At ppq 13, Am7 began
// at 8, so 13 - 8 = 5 beats have gone and the value is 6. At ppq -5, before the first chord at 0,
// it is -5 + 1 = -4. When stopped, the value restarts at 1. The second value is the chord's beat
// count: 8 for two bars of 4/4, 6 in 3/4 and 4 for one bar. In the late-entry case the last value
// is 1 because B starts one beat into its bar.
TEST (EditorRefresh, SnapshotsOfTheRealProcessorInSingleListMode)
{
    // The default song: Cmaj7, Am7, Fmaj7, G7, two bars each, 4/4.
    const std::vector<SnapshotCase> cases {
        { "before the first block", {}, [] (EditorFixture& f)
          { f.editor->timerCallback(); },
          "--",
          "",
          "NO PLAYHEAD",
          red,
          { hidden, hidden, hidden, hidden },
          { 0, 0, 4, 0 },
          {},
          -1 },
        { "playing the second chord", {}, playAt (9.0, true), "Am7", "Bar 1 / 2   4/4", "PLAYING   Chord 2/4", green, { { true, "Fmaj7", "2 bars" }, hidden, hidden, hidden }, { 2, 8, 4, 0 }, { { 0, 8, 4, 0 } }, 1 },
        { "playing in the chord's second bar", {}, playAt (13.0, true), "Am7", "Bar 2 / 2   4/4", "PLAYING   Chord 2/4", green, { { true, "Fmaj7", "2 bars" }, hidden, hidden, hidden }, { 6, 8, 4, 0 }, { { 0, 8, 4, 0 } }, 1 },
        { "stopped: the chord shows from its start", {}, playAt (13.0, false), "Am7", "Bar 1 / 2   4/4", "STOPPED   Chord 2/4", grey, { { true, "Fmaj7", "2 bars" }, hidden, hidden, hidden }, { 1, 8, 4, 0 }, { { 0, 8, 4, 0 } }, -1 },
        { "recording", {}, playAt (1.5, true, true), "Cmaj7", "Bar 1 / 2   4/4", "REC   Chord 1/4", red, { { true, "Am7", "2 bars" }, hidden, hidden, hidden }, { 2, 8, 4, 0 }, { { 0, 8, 4, 0 } }, 0 },
        { "more columns than chords left", EditorSetup().upcoming (3), playAt (17.0, true), "Fmaj7", "Bar 1 / 2   4/4", "PLAYING   Chord 3/4", green, { { true, "G7", "2 bars" }, { true, "", "" }, { true, "", "" }, hidden }, { 2, 8, 4, 0 }, { { 0, 8, 4, 0 }, { 0, 0, 4, 0 }, { 0, 0, 4, 0 } }, 2 },
        { "loop wraps the upcoming chords", EditorSetup().upcoming (4).looping(), playAt (25.0, true), "G7", "Bar 1 / 2   4/4", "PLAYING   Chord 4/4", green, { { true, "Cmaj7", "2 bars" }, { true, "Am7", "2 bars" }, { true, "Fmaj7", "2 bars" }, { true, "G7", "2 bars" } }, { 2, 8, 4, 0 }, { { 0, 8, 4, 0 }, { 0, 8, 4, 0 }, { 0, 8, 4, 0 }, { 0, 8, 4, 0 } }, 3 },
        { "finished: stopped past the end", {}, playAt (40.0, false), "--", "", "STOPPED   Chord 1/4", grey, { hidden, hidden, hidden, hidden }, { 0, 0, 4, 0 }, {}, -1 },
        { "one-bar chords", EditorSetup().upcoming (2).withChords (chords ({ { "A", 1.0 }, { "B", 1.0 }, { "C", 2.0 } })), playAt (0.5, true), "A", "Bar 1 / 1   4/4", "PLAYING   Chord 1/3", green, { { true, "B", "1 bar" }, { true, "C", "2 bars" }, hidden, hidden }, { 1, 4, 4, 0 }, { { 0, 4, 4, 0 }, { 0, 8, 4, 0 } }, 0 },
        { "a chord entering its bar late", EditorSetup().withChords (chords ({ { "A", 0.25 }, { "B", 2.0 } })), playAt (2.0, true), "B", "Bar 1 / 2   4/4", "PLAYING   Chord 2/2", green, { { true, "", "" }, hidden, hidden, hidden }, { 2, 8, 4, 1 }, { { 0, 0, 4, 0 } }, 1 },
        { "three-four time", {}, playAt (7.0, true, false, 3), "Am7", "Bar 1 / 2   3/4", "PLAYING   Chord 2/4", green, { { true, "Fmaj7", "2 bars" }, hidden, hidden, hidden }, { 2, 6, 3, 0 }, { { 0, 6, 3, 0 } }, 1 },
        { "pre-roll, last beat before the song", {}, playAt (-2.0, true), "Cmaj7", "Bar 1 / 2   4/4", "PLAYING   Chord 1/4", green, { { true, "Am7", "2 bars" }, hidden, hidden, hidden }, { -1, 8, 4, 0 }, { { 0, 8, 4, 0 } }, 0 },
        { "pre-roll, a bar earlier", {}, playAt (-5.0, true), "Cmaj7", "Bar 0 / 2   4/4", "PLAYING   Chord 1/4", green, { { true, "Am7", "2 bars" }, hidden, hidden, hidden }, { -4, 8, 4, 0 }, { { 0, 8, 4, 0 } }, 0 },
        { "host stops supplying a playhead", {}, [] (EditorFixture& f)
          {
              // Plays Am7 first, so the display has something to keep once the playhead is gone.
              f.playAt (9.0, true);
              // Without a playhead the status turns to NO PLAYHEAD in red, while the chord, bar,
              // slot and strip keep their values from ppq 9.
              f.processor->setPlayHead (nullptr);
              // The block lets the processor notice the missing playhead before timerCallback
              // reads its state.
              runBlock (*f.processor);
              f.editor->timerCallback();
          },
          "Am7",
          "Bar 1 / 2   4/4",
          "NO PLAYHEAD",
          red,
          { { true, "Fmaj7", "2 bars" }, hidden, hidden, hidden },
          { 2, 8, 4, 0 },
          { { 0, 8, 4, 0 } },
          1 },
        { "an empty song with a playhead", EditorSetup().withChords ({}), [] (EditorFixture& f)
          {
              // Clears the processor's single chords before playing, which gives the status Chord
              // 1/0, no chord text and every slot hidden.
              f.processor->setSingleChords ({});
              f.playAt (3.0, false);
          },
          "--",
          "",
          "STOPPED   Chord 1/0",
          grey,
          { hidden, hidden, hidden, hidden },
          { 0, 0, 4, 0 },
          {},
          -1 },
    };

    // A fresh fixture per case keeps labels, strips and highlights from carrying over from the row
    // before; SCOPED_TRACE tags each failure with the case name.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorFixture f (c.setup);
        auto& e = *f.editor;
        c.drive (f);

        EXPECT_EQ (e.nowChordLabel.getText(), c.chord);
        EXPECT_EQ (e.nowBarLabel.getText(), c.bar);
        EXPECT_EQ (e.statusLabel.getText(), c.status);
        EXPECT_EQ (e.statusLabel.findColour (juce::Label::textColourId), c.statusColour);
        EXPECT_EQ (e.nowBeats, c.nowStrip);

        // Single-list mode shows no module and no repeat counter.
        EXPECT_FALSE (e.nowModuleLabel.isVisible());
        EXPECT_TRUE (e.nowModuleLabel.getText().isEmpty());
        EXPECT_FALSE (e.nowRepeatLabel.isVisible());

        // All four columns are checked whatever the upcoming count is, so any column beyond that
        // count must be hidden.
        for (size_t i = 0; i < 4; ++i)
        {
            const auto& slot = e.nextSlots[i];
            SCOPED_TRACE ("column " + std::to_string (i + 1));
            EXPECT_EQ (slot.chordLabel.isVisible(), c.slots[i].visible);
            EXPECT_EQ (slot.barsLabel.isVisible(), c.slots[i].visible);
            EXPECT_FALSE (slot.moduleLabel.isVisible());

            // A visible slot past the song's end, with no loop, expects empty chord and bars
            // texts.
            if (c.slots[i].visible)
            {
                EXPECT_EQ (slot.chordLabel.getText(), c.slots[i].chord);
                EXPECT_EQ (slot.barsLabel.getText(), c.slots[i].bars);
                EXPECT_TRUE (slot.moduleLabel.getText().isEmpty());
            }

            if (i < c.nextStrips.size())
            {
                EXPECT_EQ (e.nextBeats[i], c.nextStrips[i]);
            }
        }

        // Every built row is compared against highlightedRow, so exactly one row is lit, or none
        // when the expected row is -1.
        for (int j = 0; j < e.singleChordRows.size(); ++j)
            EXPECT_EQ (e.singleChordRows[j]->highlighted, j == c.highlightedRow) << "row " << j;
    }
}

TEST (EditorRefresh, HiddenSlotsKeepTheirLastStrips)
{
    EditorFixture f (EditorSetup().upcoming (2));
    auto& e = *f.editor;

    // At ppq 9 Am7 plays, so the two columns hold Fmaj7 and G7, each eight beats long in 4/4.
    f.playAt (9.0, true);
    EXPECT_EQ (e.nextBeats[0], (Strip { 0, 8, 4, 0 }));
    EXPECT_EQ (e.nextBeats[1], (Strip { 0, 8, 4, 0 }));
    EXPECT_EQ (e.nextSlots[1].chordLabel.getText(), "G7");

    // Past the end there is no chord: the slots hide but keep what they showed.
    f.playAt (40.0, false);
    // With no current chord only the now strip is zeroed; the next strips below are left as they
    // were.
    EXPECT_EQ (e.nowBeats, (Strip { 0, 0, 4, 0 }));
    EXPECT_EQ (e.nextBeats[0], (Strip { 0, 8, 4, 0 }));
    EXPECT_EQ (e.nextBeats[1], (Strip { 0, 8, 4, 0 }));
    EXPECT_FALSE (e.nextSlots[1].chordLabel.isVisible());
    EXPECT_EQ (e.nextSlots[1].chordLabel.getText(), "G7");
}

TEST (EditorRefresh, FollowsNumNextBeforeTheProcessorDoes)
{
    EditorFixture f (EditorSetup().upcoming (3));
    auto& e = *f.editor;
    f.playAt (1.0, true);
    // The processor has published three upcoming chords. The steps below refresh only the editor,
    // without a block, so this count stays 3 while numNext changes.
    EXPECT_EQ (f.processor->getDisplayState().upcomingCount, 3);

    // Right after "-": more upcoming chords than columns, the surplus is not shown.
    f.processor->numNext.store (1);
    // Only the editor's timer runs here, so the column count it shows has to come from numNext and
    // not from the published upcomingCount.
    e.timerCallback();
    EXPECT_EQ (e.numNextShown, 1);
    EXPECT_EQ (e.numNextLabel.getText(), "1");
    EXPECT_TRUE (e.nextSlots[0].chordLabel.isVisible());
    EXPECT_FALSE (e.nextSlots[1].chordLabel.isVisible());
    EXPECT_FALSE (e.nextSlots[2].chordLabel.isVisible());

    // Right after "+": the new column is blank until the processor has computed its chord.
    f.processor->numNext.store (4);
    // Column 4 has no chord in the published state yet, so it shows with empty texts and a zeroed
    // strip.
    e.timerCallback();
    EXPECT_TRUE (e.nextSlots[3].chordLabel.isVisible());
    EXPECT_TRUE (e.nextSlots[3].chordLabel.getText().isEmpty());
    EXPECT_TRUE (e.nextSlots[3].barsLabel.getText().isEmpty());
    EXPECT_EQ (e.nextBeats[3], (Strip { 0, 0, 4, 0 }));
    // The labels keep the positions of the last layout: the timer does not lay out.
    EXPECT_EQ (e.nextSlots[3].chordLabel.getX(), 4 * 200 + 10);
}

TEST (EditorRefresh, StandaloneTransportRow)
{
    EditorFixture f (EditorSetup().inStandalone());
    auto& e = *f.editor;

    // Before any block the transport row already shows 120 BPM and 4/4, and the play button has
    // its idle background.
    e.timerCallback();
    EXPECT_EQ (e.bpmValue.getText(), "120");
    EXPECT_EQ (e.timeSigValue.getText(), "4/4");
    EXPECT_EQ (e.playButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1c1c1f));

    // After one stopped block the first chord shows, but its row stays unlit because rows light
    // only while playing.
    runBlock (*f.processor);
    e.timerCallback();
    EXPECT_EQ (e.statusLabel.getText(), "STOPPED   Chord 1/4");
    EXPECT_EQ (e.nowChordLabel.getText(), "Cmaj7");
    EXPECT_FALSE (e.singleChordRows[0]->highlighted);

    f.processor->transportBpm = 93.5;
    f.processor->transportPlaying.store (true);
    runBlock (*f.processor);
    e.timerCallback();
    // The tempo of 93.5 is shown rounded to a whole number, 94.
    EXPECT_EQ (e.bpmValue.getText(), "94");
    EXPECT_EQ (e.playButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1a2e1a));
    EXPECT_EQ (e.statusLabel.getText(), "PLAYING   Chord 1/4");
    EXPECT_TRUE (e.singleChordRows[0]->highlighted);
}

namespace
{
// Gives every chord in the module the same length, two bars unless bars says otherwise.
Module module (const char* name, std::initializer_list<const char*> chordNames, double bars = 2.0)
{
    Module m { name, {} };

    for (auto* chordName : chordNames)
        m.chords.add ({ chordName, bars });

    return m;
}

juce::Colour comboColour (const juce::ComboBox& box, int id) { return box.findColour (id); }

struct ButtonColours
{
    juce::uint32 background, text;
};

// Checks the background and off-state text colours; the button text is streamed into each failure
// to tell the buttons apart.
void expectButton (const juce::TextButton& b, ButtonColours expected)
{
    EXPECT_EQ (b.findColour (juce::TextButton::buttonColourId), juce::Colour (expected.background)) << b.getButtonText();
    EXPECT_EQ (b.findColour (juce::TextButton::textColourOffId), juce::Colour (expected.text)) << b.getButtonText();
}

// litStep is the step row expected to be lit. -1, or any index with no built row, expects every
// row in its unlit colours. A lit row's module and repeat boxes share one outline but differ in
// background and text.
void expectStepBoxes (const TonvelEditor& e, int litStep)
{
    for (int i = 0; i < e.stepModuleBoxes.size(); ++i)
    {
        const auto lit = i == litStep;
        const auto& box = *e.stepModuleBoxes[i];
        const auto& repeat = *e.stepRepeatBoxes[i];
        SCOPED_TRACE ("step " + std::to_string (i));

        EXPECT_EQ (comboColour (box, juce::ComboBox::backgroundColourId), juce::Colour (lit ? 0xff252510 : 0xff1c1c1f));
        EXPECT_EQ (comboColour (box, juce::ComboBox::outlineColourId), lit ? juce::Colour (0xff7a5010) : lineColour);
        EXPECT_EQ (comboColour (box, juce::ComboBox::textColourId), lit ? accentColour : juce::Colour (0xff888894));
        EXPECT_EQ (comboColour (repeat, juce::ComboBox::backgroundColourId), juce::Colour (lit ? 0xff1e1a08 : 0xff1c1c1f));
        EXPECT_EQ (comboColour (repeat, juce::ComboBox::outlineColourId), lit ? juce::Colour (0xff7a5010) : lineColour);
        EXPECT_EQ (comboColour (repeat, juce::ComboBox::textColourId), juce::Colour (lit ? 0xffb87820 : 0xff999999));
    }
}

// The four module-button looks: playing and selected, playing only, selected only, and neither.
// The bright text comes with selection and the warm background with playing.
constexpr ButtonColours playingAndSelected { 0xff2e2a08, 0xfff5a623 };
constexpr ButtonColours playingOnly { 0xff1e1c08, 0xffcb8a18 };
constexpr ButtonColours selectedOnly { 0xff252510, 0xfff5a623 };
constexpr ButtonColours neither { 0xff1c1c1f, 0xffc8c8cc };

/** Verse (C, D) twice, then Chorus (E) once: entries C D C D E of two bars each. */
EditorSetup verseTwiceThenChorus()
{
    // Each entry lasts 8 ppq at two bars of 4/4, so the entries start at ppq 0, 8, 16, 24 and 32
    // and the song ends at 40.
    return EditorSetup()
        .inModuleMode()
        .upcoming (2)
        .withModules ({ module ("Verse", { "C", "D" }), module ("Chorus", { "E" }) })
        .withSteps (juce::Array<Step> ({ Step { 0, 2 }, Step { 1, 1 } }));
}
} // namespace

TEST (EditorRefresh, ModuleModeWhilePlaying)
{
    EditorFixture f (verseTwiceThenChorus());
    auto& e = *f.editor;
    ASSERT_EQ (e.moduleButtons.size(), 2);

    // Before the first tick the module boxes carry the accent text of their build.
    EXPECT_EQ (comboColour (*e.stepModuleBoxes[1], juce::ComboBox::textColourId), accentColour);

    // ppq 1 falls in entry 1, the first C of the first Verse pass. Step 0 lights, and module 0 is
    // both playing and selected, since selection starts at module 0.
    f.playAt (1.0, true);
    EXPECT_EQ (e.nowChordLabel.getText(), "C");
    EXPECT_TRUE (e.nowModuleLabel.isVisible());
    EXPECT_EQ (e.nowModuleLabel.getText(), "Verse");
    EXPECT_TRUE (e.nowRepeatLabel.isVisible());
    EXPECT_EQ (e.nowRepeatLabel.getText(), "1x / 2x");
    EXPECT_EQ (e.nowRepeatLabel.findColour (juce::Label::textColourId), juce::Colour (0xffb87820));
    EXPECT_EQ (e.statusLabel.getText(), "PLAYING   [Verse]  Chord 1/5");
    EXPECT_TRUE (e.nextSlots[0].moduleLabel.isVisible());
    EXPECT_EQ (e.nextSlots[0].chordLabel.getText(), "D");
    EXPECT_EQ (e.nextSlots[0].moduleLabel.getText(), "Verse");
    EXPECT_EQ (e.nextSlots[1].chordLabel.getText(), "C");
    expectStepBoxes (e, 0);
    expectButton (*e.moduleButtons[0], playingAndSelected);
    expectButton (*e.moduleButtons[1], neither);

    // No single-list row lights up in module mode.
    for (auto* row : e.singleChordRows)
        EXPECT_FALSE (row->highlighted);

    // ppq 17 falls in entry 3, the second Verse pass. Two entries ahead is E, so column 2 names
    // Chorus.
    f.playAt (17.0, true);
    EXPECT_EQ (e.nowRepeatLabel.getText(), "2x / 2x");
    EXPECT_EQ (e.statusLabel.getText(), "PLAYING   [Verse]  Chord 3/5");
    EXPECT_EQ (e.nextSlots[1].chordLabel.getText(), "E");
    EXPECT_EQ (e.nextSlots[1].moduleLabel.getText(), "Chorus");

    // The chorus plays once: the counter hides and keeps its text.
    f.playAt (33.0, true);
    EXPECT_EQ (e.nowModuleLabel.getText(), "Chorus");
    EXPECT_FALSE (e.nowRepeatLabel.isVisible());
    EXPECT_EQ (e.nowRepeatLabel.getText(), "2x / 2x");
    EXPECT_EQ (e.statusLabel.getText(), "PLAYING   [Chorus]  Chord 5/5");
    // Without a loop nothing follows the last entry, so column 1 stays visible but empty.
    EXPECT_TRUE (e.nextSlots[0].chordLabel.isVisible());
    EXPECT_TRUE (e.nextSlots[0].chordLabel.getText().isEmpty());
    expectStepBoxes (e, 1);
    // Module 0 is still selected and keeps that mark, while module 1 carries the playing mark.
    expectButton (*e.moduleButtons[0], selectedOnly);
    expectButton (*e.moduleButtons[1], playingOnly);

    // Selecting the playing module combines both marks.
    e.selectedModule = 1;
    e.timerCallback();
    expectButton (*e.moduleButtons[0], neither);
    expectButton (*e.moduleButtons[1], playingAndSelected);
}

TEST (EditorRefresh, ModuleModeWhileStopped)
{
    EditorFixture f (verseTwiceThenChorus());
    auto& e = *f.editor;

    // Playing the chorus first lights step 1 and module 1, so the stopped refresh has to clear
    // those marks.
    f.playAt (33.0, true);
    f.playAt (1.0, false);
    EXPECT_EQ (e.statusLabel.getText(), "STOPPED   [Verse]  Chord 1/5");
    EXPECT_TRUE (e.nowRepeatLabel.isVisible());
    // When stopped the repeat counter stays visible, but in a dimmer colour than while playing.
    EXPECT_EQ (e.nowRepeatLabel.findColour (juce::Label::textColourId), juce::Colour (0xff7a5a18));
    expectStepBoxes (e, -1);
    expectButton (*e.moduleButtons[0], selectedOnly);
    expectButton (*e.moduleButtons[1], neither);

    // Finished: no chord, no module, no slots.
    f.playAt (48.0, false);
    EXPECT_EQ (e.nowChordLabel.getText(), "--");
    EXPECT_FALSE (e.nowModuleLabel.isVisible());
    EXPECT_FALSE (e.nowRepeatLabel.isVisible());
    EXPECT_FALSE (e.nextSlots[0].chordLabel.isVisible());
    EXPECT_FALSE (e.nextSlots[0].moduleLabel.isVisible());
    // With no current entry the status drops the bracketed module name.
    EXPECT_EQ (e.statusLabel.getText(), "STOPPED   Chord 1/5");
}

TEST (EditorRefresh, PlayingStepOutsideTheBuiltRowsLeavesTheButtonsAlone)
{
    EditorFixture f (verseTwiceThenChorus());
    auto& e = *f.editor;
    f.playAt (33.0, true);
    expectButton (*e.moduleButtons[1], playingOnly);

    // The arrangement grows behind the editor's back: the playing step has no row yet.
    f.processor->setArrangement (juce::Array<Step> ({ Step { 0, 2 }, Step { 1, 1 }, Step { 1, 1 } }));
    f.playAt (41.0, true);
    EXPECT_EQ (f.processor->getDisplayState().stepIndex, 2);
    // A step index past the built rows lights no box, and the module button keeps its playing
    // mark.
    expectStepBoxes (e, -1);
    expectButton (*e.moduleButtons[1], playingOnly);
}

TEST (EditorRefresh, ArrangementScrollsToThePlayingStep)
{
    juce::Array<Step> steps;

    for (int i = 0; i < 9; ++i)
        steps.add ({ 0, 1 });

    // Nine one-bar steps: content 1918 px, view 718 px, so at most 1200 px of scroll.
    EditorFixture f (EditorSetup().inModuleMode().withModules ({ module ("A", { "C" }, 1.0) }).withSteps (steps));
    auto& e = *f.editor;
    ASSERT_EQ (e.arrangementContent.getWidth(), 1918);

    // The expected offsets advance 212 px per step and trail the playing step by one. Step 2 gives
    // 212 and step 5 gives 4 × 212 = 848. Step 8 would give 1484, which is held at the 1200 px
    // limit. Steps 0 and 1 give 0, and returning to step 1 scrolls back to 0.
    for (auto [step, x] : { std::pair { 0, 0 }, std::pair { 1, 0 }, std::pair { 2, 212 }, std::pair { 5, 848 }, std::pair { 8, 1200 }, std::pair { 1, 0 } })
    {
        // Each step is one bar of 4 ppq, so 4 × step + 0.5 lands half a beat into that step.
        f.playAt (4.0 * step + 0.5, true);
        EXPECT_EQ (f.processor->getDisplayState().stepIndex, step);
        EXPECT_EQ (e.arrangementViewport.getViewPositionX(), x) << "step " << step;
    }

    // Stopped, the view stays where it is.
    f.playAt (4.0 * 6 + 0.5, false);
    EXPECT_EQ (e.arrangementViewport.getViewPositionX(), 0);
}

TEST (EditorRefresh, RowHighlightFollowsTheChordAndRepaintsTheRows)
{
    EditorFixture f;
    auto& e = *f.editor;

    // ppq 17 is in Fmaj7 (row 2) and ppq 25 is in G7 (row 3); the old row must unlight when the
    // chord moves on.
    f.playAt (17.0, true);
    EXPECT_TRUE (e.singleChordRows[2]->highlighted);
    f.playAt (25.0, true);
    EXPECT_FALSE (e.singleChordRows[2]->highlighted);
    EXPECT_TRUE (e.singleChordRows[3]->highlighted);

    // The highlight shows in the row's margin on screen.
    const auto image = f.snapshot();
    // Rows are 32 px apart. The pixel at x 2, 15 px into row 3, must show the highlight
    // background, and the same point in row 2 must show the plain one.
    const auto rowTop = e.sectionTop() + 32 * 3 + 4;
    EXPECT_EQ (image.getPixelAt (2, rowTop + 15), juce::Colour (0xff252510));
    EXPECT_EQ (image.getPixelAt (2, rowTop - 32 + 15), juce::Colour (0xff1c1c1f));

    // Stopping clears the highlight even though G7 stays current.
    f.playAt (25.0, false);
    EXPECT_FALSE (e.singleChordRows[3]->highlighted);
}
