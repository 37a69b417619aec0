/*
 * Tests the editor's arrangement strip through EditorHarness. Each test sets or restores a song,
 * opens the editor, acts through its controls or its step methods, then checks both the
 * processor's arrangement, written as module index "x" repeat count, and the strip's visible
 * texts. The helpers markTimelineFresh and timelineStale clear and read timelineDirty under
 * dataLock, so a test can tell whether an edit stored the arrangement.
 */
#include "EditingTestSupport.h"

using namespace EditingTest;

namespace
{
// Every module gets one one-bar chord "c", and modules are enabled, so only the names and steps
// vary between tests.
Song songWithModules (const juce::StringArray& names, juce::Array<Step> steps)
{
    Song song;
    song.single = chordList ({ { "S", 2.0 } });
    song.modulesEnabled = true;
    song.steps = steps;

    for (const auto& name : names)
        song.modules.add ({ name, chordList ({ { "c", 1.0 } }) });

    return song;
}

// Clearing the flag first means a later stale flag can only come from the edit under test.
void markTimelineFresh (TonvelProcessor& p)
{
    const juce::ScopedLock sl (p.dataLock);
    p.timelineDirty = false;
}

bool timelineStale (TonvelProcessor& p)
{
    const juce::ScopedLock sl (p.dataLock);
    return p.timelineDirty;
}

/** What the strip shows: "module text/repeat text" per step. */
std::string describeStrip (TonvelEditor& e)
{
    juce::StringArray parts;

    for (const auto& s : stepControls (e))
        parts.add (s.moduleBox->getText() + "/" + s.repeatBox->getText());

    return parts.joinIntoString (" ").toStdString();
}
} // namespace

TEST (ArrangementEditing, AddStepAppendsTheSelectedModuleOnce)
{
    EditorHarness h;
    h.setSong (songWithModules ({ "Intro", "Verse", "Chorus" }, {}));
    auto& e = h.open();
    EXPECT_TRUE (stepControls (e).empty());
    EXPECT_EQ (e.arrangementContent.getWidth(), e.getWidth());

    click (button (e, "+ Step"));
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x1");
    EXPECT_EQ (describeStrip (e), "Intro/x1");

    // Clicking a module's button selects it, so the next "+ Step" appends module 2.
    click (button (e, "Chorus"));
    click (button (e, "+ Step"));
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x1 2x1");
    EXPECT_EQ (describeStrip (e), "Intro/x1 Chorus/x1");
    EXPECT_EQ (describe (h.processor.getModules()), "Intro[c:1] Verse[c:1] Chorus[c:1]");
    EXPECT_EQ (e.selectedModule, 2);
}

TEST (ArrangementEditing, ChoosingAModuleOrRepeatChangesOnlyThatStep)
{
    EditorHarness h;
    h.setSong (songWithModules ({ "A", "B", "C" }, stepList ({ { 0, 1 }, { 1, 2 }, { 2, 3 } })));
    auto& e = h.open();
    auto steps = stepControls (e);
    ASSERT_EQ (steps.size(), 3u);

    markTimelineFresh (h.processor);
    // Repeat box item ids are the counts themselves, so id 7 means x7.
    choose (*steps[2].repeatBox, 7);
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x1 1x2 2x7");
    EXPECT_TRUE (timelineStale (h.processor));

    markTimelineFresh (h.processor);
    // Module box item ids are the module index plus 1, so id 3 picks module 2, "C".
    choose (*steps[0].moduleBox, 3);
    EXPECT_EQ (describe (h.processor.getArrangement()), "2x1 1x2 2x7");
    EXPECT_TRUE (timelineStale (h.processor));

    // No rebuild: the very same controls show the choices.
    auto after = stepControls (e);
    EXPECT_EQ (after[0].moduleBox, steps[0].moduleBox);
    EXPECT_EQ (describeStrip (e), "C/x1 B/x2 C/x7");
}

TEST (ArrangementEditing, RemoveRebuildsTheStripWithTheNewIndexes)
{
    EditorHarness h;
    h.setSong (songWithModules ({ "A", "B", "C", "D" }, stepList ({ { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 } })));
    auto& e = h.open();
    // Four steps of 212 each plus 10: 858.
    EXPECT_EQ (e.arrangementContent.getWidth(), 4 * 212 + 10);

    click (*stepControls (e)[0].removeButton);
    EXPECT_EQ (describe (h.processor.getArrangement()), "1x2 2x3 3x4");
    EXPECT_EQ (describeStrip (e), "B/x2 C/x3 D/x4");
    EXPECT_EQ (e.arrangementContent.getWidth(), e.getWidth());

    // The rebuilt controls act on the steps' new places.
    auto steps = stepControls (e);
    choose (*steps[2].repeatBox, 9);
    EXPECT_EQ (describe (h.processor.getArrangement()), "1x2 2x3 3x9");
    click (*steps[1].removeButton);
    EXPECT_EQ (describe (h.processor.getArrangement()), "1x2 3x9");
    EXPECT_EQ (describeStrip (e), "B/x2 D/x9");
}

TEST (ArrangementEditing, OutOfRangeStepIndexesAreHarmless)
{
    EditorHarness h;
    h.setSong (songWithModules ({ "A" }, stepList ({ { 0, 1 } })));
    auto& e = h.open();

    markTimelineFresh (h.processor);
    // The editor has one step, so step indexes 3 and -1 name no step; neither the arrangement nor
    // the stale flag changes.
    e.setStepModule (3);
    e.setStepRepeat (-1);
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x1");
    EXPECT_FALSE (timelineStale (h.processor));

    e.removeStep (1);
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x1");
    EXPECT_TRUE (timelineStale (h.processor)) << "a removal stores the list even when it removed nothing";
    EXPECT_EQ (stepControls (e).size(), 1u);
}

TEST (ArrangementEditing, ModulesWithEmptyNamesAreLeftOutOfTheModuleBox)
{
    EditorHarness h;
    h.setSong (songWithModules ({ "A", "", "C" }, stepList ({ { 0, 1 }, { 1, 1 } })));
    auto& e = h.open();
    auto steps = stepControls (e);
    ASSERT_EQ (steps.size(), 2u);

    auto& box = *steps[0].moduleBox;
    ASSERT_EQ (box.getNumItems(), 2);
    // Ids keep index plus 1 even across the left-out module, so the ids run 1 then 3.
    EXPECT_EQ (box.getItemId (0), 1);
    EXPECT_EQ (box.getItemText (0), "A");
    EXPECT_EQ (box.getItemId (1), 3);
    EXPECT_EQ (box.getItemText (1), "C");
    EXPECT_TRUE (steps[1].moduleBox->getText().isEmpty()) << "a step naming the unnamed module shows nothing";

    choose (box, 3);
    EXPECT_EQ (describe (h.processor.getArrangement()), "2x1 1x1");
}

TEST (ArrangementEditing, ARepeatCountAbove32FromARestoredStateShowsEmptyUntilChosen)
{
    EditorHarness h;
    auto& e = h.open();
    h.restore (songWithModules ({ "A" }, stepList ({ { 0, 40 } })));
    // Runs the editor's timer by hand so that it takes up the restored song without waiting.
    e.timerCallback();

    auto steps = stepControls (e);
    ASSERT_EQ (steps.size(), 1u);
    EXPECT_EQ (steps[0].repeatBox->getSelectedId(), 0);
    EXPECT_TRUE (steps[0].repeatBox->getText().isEmpty());
    // The box offers 32 counts, so 40 matches no item and the selected id stays 0.
    EXPECT_EQ (steps[0].repeatBox->getNumItems(), 32);
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x40");

    choose (*steps[0].repeatBox, 3);
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x3");
}
