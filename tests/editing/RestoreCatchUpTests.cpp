/*
 * Checks that a song the host restores while the editor is open takes over the editor. Controls
 * still showing the song from before the restore write nothing back, and the next timer tick, or a
 * refused store, brings every control up to the restored song. openedSong and restoredSong differ
 * in every list and setting, so expectShowsRestoredSong can tell whether the catch-up reached each
 * control. The parameterised suite runs one kind of edit between the restore and the tick. The
 * other tests cover the tick alone, a queued keystroke, edits after catching up, an empty module
 * list, stores refused mid-action and a selection past the restored modules.
 */
#include "EditingTestSupport.h"

#include "editor/EditorStores.h"

using namespace EditingTest;

namespace
{
/** The song the editor opens on. */
Song openedSong (bool modulesEnabled)
{
    Song song;
    song.single = chordList ({ { "Cmaj7", 2.0 }, { "Am7", 2.0 }, { "Fmaj7", 2.0 }, { "G7", 2.0 } });
    song.modules = moduleList ({ { "A", chordList ({ { "a1", 1.0 } }) }, { "B", chordList ({ { "b1", 2.0 } }) }, { "C", chordList ({ { "c1", 3.0 }, { "c2", 1.0 } }) } });
    // Each step pairs a module index with a repeat count: restoredSong's {1, 2} shows in the step
    // strip as Outro/x2.
    song.steps = stepList ({ { 0, 1 }, { 1, 1 }, { 2, 1 } });
    // This flag picks whether the editor opens on the single chord list or on the modules.
    song.modulesEnabled = modulesEnabled;
    return song;
}

/** The song a host restores while the editor is open: every list and setting differs. */
Song restoredSong()
{
    Song song;
    song.single = chordList ({ { "Rs1", 1.0 }, { "Rs2", 3.0 } });
    song.modules = moduleList ({ { "Intro", chordList ({ { "i1", 1.0 } }) }, { "Outro", chordList ({ { "o1", 2.0 }, { "o2", 4.0 } }) } });
    // Two steps where the opened song has three, so a step control at index 2 exists only in the
    // layout from before the restore.
    song.steps = stepList ({ { 1, 2 }, { 0, 1 } });
    song.loop = true;
    song.modulesEnabled = true;
    song.numNext = 3;
    return song;
}

/** Checks that every control shows restoredSong() with this module selected. */
void expectShowsRestoredSong (TonvelEditor& e, int selected)
{
    EXPECT_TRUE (button (e, "Loop").getToggleState());
    EXPECT_TRUE (button (e, "Structure").getToggleState());
    EXPECT_EQ (e.numNextShown, 3);
    EXPECT_EQ (e.numNextLabel.getText(), "3");
    EXPECT_EQ (describe (findAll<ChordRowComponent> (e.singleChordViewport)), "Rs1:1 Rs2:3");

    const auto buttons = moduleButtons (e);
    // ASSERT ends the check here, so buttons[selected] is never indexed when the module buttons
    // are not the restored ones.
    ASSERT_EQ (describe (buttons), "Intro|Outro");
    EXPECT_EQ (e.selectedModule, selected);
    // The selected module's button must carry the highlight colour, so the selection is shown and
    // not only stored.
    EXPECT_EQ (buttons[(size_t) selected]->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff252510));
    // With index 0 the name field and rows show Intro and its one chord i1; with index 1 they show
    // Outro with o1 and o2.
    EXPECT_EQ (field (e, "Module name...").getText(), selected == 0 ? "Intro" : "Outro");
    EXPECT_EQ (describe (visibleRows (e)), selected == 0 ? "i1:1" : "o1:2 o2:4");

    juce::StringArray strip;

    for (const auto& s : stepControls (e))
        strip.add (s.moduleBox->getText() + "/" + s.repeatBox->getText());

    EXPECT_EQ (strip.joinIntoString (" "), "Outro/x2 Intro/x1");
    EXPECT_TRUE (button (e, "Delete Module").isEnabled());
}

// One kind of edit aimed at a control that still shows openedSong. name names the test case;
// opensInModuleMode sets the opened song's mode and whether module B is selected before the
// restore.
struct StaleEdit
{
    const char* name;
    bool opensInModuleMode;
    std::function<void (TonvelEditor&)> edit;
};

// Lets GoogleTest print a parameter by its name in failure messages.
std::ostream& operator<< (std::ostream& os, const StaleEdit& c) { return os << c.name; }

// Hovers, keystrokes, Return, focus loss, clicks and box choices, each on a control laid out for
// openedSong, such as step index 2 or module button A, which the restored song lacks.
const StaleEdit staleEdits[] = {
    { "LoopHover", false, [] (TonvelEditor& e)
      { hover (button (e, "Loop")); } },
    { "StructureHover", false, [] (TonvelEditor& e)
      { hover (button (e, "Structure")); } },
    { "SingleRowKeystroke", false, [] (TonvelEditor& e)
      { type (visibleRows (e)[0]->chordEditor, "m"); } },
    { "SingleRowLengthReturn", false, [] (TonvelEditor& e)
      { pressReturn (visibleRows (e)[1]->barsEditor); } },
    { "SingleRowRemoval", false, [] (TonvelEditor& e)
      { click (visibleRows (e)[1]->deleteButton); } },
    { "SingleAdd", false, [] (TonvelEditor& e)
      {
          type (field (e, "Chord..."), "Dm");
          pressReturn (field (e, "Chord..."));
      } },
    { "Clear", false, [] (TonvelEditor& e)
      { click (button (e, "Clear")); } },
    { "Minus", false, [] (TonvelEditor& e)
      { click (button (e, "-")); } },
    { "Plus", false, [] (TonvelEditor& e)
      { click (button (e, "+")); } },
    { "ModuleRowKeystroke", true, [] (TonvelEditor& e)
      { type (visibleRows (e)[1]->chordEditor, "m"); } },
    { "ModuleRowRemoval", true, [] (TonvelEditor& e)
      { click (visibleRows (e)[0]->deleteButton); } },
    { "ModuleChordAdd", true, [] (TonvelEditor& e)
      {
          type (field (e, "Chord..."), "Dm");
          click (button (e, "+ Add"));
      } },
    { "RenameOnFocusLoss", true, [] (TonvelEditor& e)
      {
          type (field (e, "Module name..."), "oda");
          // Leaving the field is the step that would store the typed name, so a stale rename would
          // reach the processor here.
          leave (field (e, "Module name..."));
      } },
    { "RenameOnReturn", true, [] (TonvelEditor& e)
      { pressReturn (field (e, "Module name...")); } },
    { "StepModuleChoice", true, [] (TonvelEditor& e)
      { choose (*stepControls (e)[2].moduleBox, 1); } },
    { "StepRepeatChoice", true, [] (TonvelEditor& e)
      { choose (*stepControls (e)[0].repeatBox, 5); } },
    { "StepRemoval", true, [] (TonvelEditor& e)
      { click (*stepControls (e)[1].removeButton); } },
    { "AddStep", true, [] (TonvelEditor& e)
      { click (button (e, "+ Step")); } },
    { "AddModule", true, [] (TonvelEditor& e)
      { click (button (e, "+ Module")); } },
    { "Duplicate", true, [] (TonvelEditor& e)
      { click (button (e, "Duplicate")); } },
    { "DeleteModule", true, [] (TonvelEditor& e)
      { click (button (e, "Delete Module")); } },
    { "ModuleButton", true, [] (TonvelEditor& e)
      { click (button (e, "A")); } },
};

// An empty fixture: each case is carried entirely by its StaleEdit parameter.
class StaleEditAfterRestore : public ::testing::TestWithParam<StaleEdit>
{
};
} // namespace

TEST_P (StaleEditAfterRestore, WritesNothingBackAndTheEditorShowsTheRestoredSong)
{
    const auto& c = GetParam();
    EditorHarness h;
    // In module mode, clicking B selects index 1; the restored Intro|Outro still has an index 1,
    // so the expected selection stays 1.
    h.setSong (openedSong (c.opensInModuleMode));
    auto& e = h.open();

    if (c.opensInModuleMode)
        click (button (e, "B"));

    h.restore (restoredSong());
    // The state saved right after the restore is the baseline; a write from the stale edit or from
    // the tick would change it.
    const auto restored = h.savedState();

    c.edit (e);
    EXPECT_TRUE (h.savedState() == restored) << "the edit wrote back what the editor showed before the restore";

    // The tick then does the catch-up and must store nothing either.
    e.timerCallback();
    EXPECT_TRUE (h.savedState() == restored);

    expectShowsRestoredSong (e, c.opensInModuleMode ? 1 : 0);
}

// Each test case is named after its StaleEdit's name.
INSTANTIATE_TEST_SUITE_P (EveryKindOfEdit,
                          StaleEditAfterRestore,
                          ::testing::ValuesIn (staleEdits),
                          [] (const auto& param)
                          { return std::string (param.param.name); });

TEST (RestoreCatchUp, TheNextTickShowsTheRestoredSongWithoutRunningAnyAction)
{
    EditorHarness h;
    h.setSong (openedSong (false));
    auto& e = h.open();

    int actionsRun = 0;
    // Replaces a callback with one that counts the call and then runs the callback it replaced.
    // The old callback is captured by copy, so assigning the wrapper to the same std::function
    // does not make it call itself.
    const auto count = [&actionsRun] (std::function<void()>& callback)
    {
        callback = [&actionsRun, original = callback]
        {
            ++actionsRun;
            original();
        };
    };
    // These are the actions that refreshing the toggles and the name field during a catch-up could
    // set off.
    count (e.loopToggle.onStateChange);
    count (e.structureToggle.onStateChange);
    count (e.moduleNameEditor.onFocusLost);
    count (e.moduleNameEditor.onReturnKey);

    h.restore (restoredSong());
    const auto restored = h.savedState();
    e.timerCallback();

    EXPECT_EQ (actionsRun, 0);
    EXPECT_TRUE (h.savedState() == restored);
    expectShowsRestoredSong (e, 0);

    // Once caught up, ticks rebuild nothing.
    auto* row = visibleRows (e).front();
    e.timerCallback();
    EXPECT_EQ (visibleRows (e).front(), row);

    // The name field was refreshed too, so leaving it now renames nothing.
    leave (field (e, "Module name..."));
    EXPECT_TRUE (h.savedState() == restored);
}

TEST (RestoreCatchUp, AKeystrokeStillQueuedWhenTheRestoreArrivesWritesNothing)
{
    for (const auto tickFirst : { false, true })
    {
        SCOPED_TRACE (tickFirst ? "the tick comes before the keystroke's message" : "the keystroke's message comes first");
        EditorHarness h;
        h.setSong (openedSong (false));
        auto& e = h.open();
        // Delivers the messages posted while opening, so the keystroke's message is the only one
        // still queued.
        deliverPostedMessages();

        // The keystroke's message stays queued until deliverPostedMessages, so it arrives after
        // the restore.
        pressKeys (visibleRows (e)[0]->chordEditor, "m");
        h.restore (restoredSong());
        const auto restored = h.savedState();

        if (tickFirst)
            e.timerCallback();

        deliverPostedMessages();
        e.timerCallback();

        EXPECT_TRUE (h.savedState() == restored);
        expectShowsRestoredSong (e, 0);
    }
}

TEST (RestoreCatchUp, EditsAfterCatchingUpBuildOnTheRestoredSong)
{
    EditorHarness h;
    h.setSong (openedSong (false));
    auto& e = h.open();
    h.restore (restoredSong());

    hover (button (e, "Loop")); // catches up instead of storing "off"
    EXPECT_TRUE (h.processor.loop.load());
    hover (button (e, "Loop")); // now shows "on" and stores it
    EXPECT_TRUE (h.processor.loop.load());
    clickToggle (button (e, "Loop"));
    EXPECT_FALSE (h.processor.loop.load());

    // The restored song is in module mode with Intro selected, so the first row holds i1, which
    // becomes i1m.
    type (visibleRows (e)[0]->chordEditor, "m");
    EXPECT_EQ (describe (h.processor.getModules()), "Intro[i1m:1] Outro[o1:2 o2:4]");

    click (button (e, "Duplicate"));
    EXPECT_EQ (describe (h.processor.getModules()), "Intro[i1m:1] Outro[o1:2 o2:4] Intro (2)[i1m:1]");
    // Duplicate appends the copy as module 2 and a step 2x1 after the restored steps 1x2 and 0x1.
    EXPECT_EQ (describe (h.processor.getArrangement()), "1x2 0x1 2x1");
    EXPECT_EQ (describe (h.processor.getSingleChords()), "Rs1:1 Rs2:3");
}

TEST (RestoreCatchUp, ARestoreWithoutModulesLeavesNothingToSelect)
{
    EditorHarness h;
    h.setSong (openedSong (true));
    auto& e = h.open();
    click (button (e, "B"));
    auto& nameField = field (e, "Module name...");

    auto song = restoredSong();
    // With no modules, no index is left for the selection to keep.
    song.modules.clear();
    h.restore (song);
    e.timerCallback();

    // The selection falls back to 0 even though no module has that index.
    EXPECT_EQ (e.selectedModule, 0);
    EXPECT_TRUE (moduleButtons (e).empty());
    EXPECT_FALSE (button (e, "Delete Module").isEnabled());
    EXPECT_TRUE (visibleRows (e).empty());
    EXPECT_EQ (nameField.getText(), "B") << "nothing to show, so the field keeps its text";

    // With no module, Return in the name field and Duplicate have nothing to act on and store no
    // module.
    pressReturn (nameField);
    click (button (e, "Duplicate"));
    EXPECT_TRUE (h.processor.getModules().isEmpty());

    // + Module creates Module 1 at index 0 and appends step 0x1; the restored steps keep pointing
    // at index 1.
    click (button (e, "+ Module"));
    EXPECT_EQ (describe (h.processor.getModules()), "Module 1[]");
    EXPECT_EQ (describe (h.processor.getArrangement()), "1x2 0x1 0x1");
}

TEST (RestoreCatchUp, AStoreThatFindsARestoreInBetweenIsRefused)
{
    // A host may restore from its own thread between an action's check and its store.
    EditorHarness h;
    h.setSong (openedSong (true));
    auto& e = h.open();
    // A copy of the opened modules with the first one renamed, as an action might hold it from
    // before the restore.
    auto staleModules = h.processor.getModules();
    staleModules.getReference (0).name = "Stale";

    const std::function<bool()> stores[] = {
        [&]
        { return EditorStores::storeModules (e, staleModules); },
        [&]
        { return EditorStores::storeArrangement (e, {}); },
        [&]
        { return EditorStores::storeSingleChords (e, {}); },
    };

    for (const auto& store : stores)
    {
        // Restoring again each round means every store meets a restore the editor has not caught
        // up with.
        h.restore (restoredSong());
        const auto restored = h.savedState();
        // Resets the selection to 0, which expectShowsRestoredSong is told to expect whatever the
        // previous round left selected.
        e.selectedModule = 0;

        // The refused store does the catch-up itself: the editor shows the restored song with no
        // tick in between.
        EXPECT_FALSE (store());
        EXPECT_TRUE (h.savedState() == restored);
        expectShowsRestoredSong (e, 0);
    }

    EXPECT_TRUE (EditorStores::storeModules (e, staleModules)) << "stores go through once the editor is current";
    EXPECT_EQ (h.processor.getModules()[0].name, "Stale");
}

TEST (RestoreCatchUp, ASelectionPastTheEndOfTheRestoredModulesMovesToTheLastOne)
{
    EditorHarness h;
    h.setSong (openedSong (true));
    auto& e = h.open();
    // C is index 2, one past the end of the two restored modules.
    click (button (e, "C"));

    h.restore (restoredSong());
    e.timerCallback();
    // The selection moves to index 1, Outro, the last restored module.
    expectShowsRestoredSong (e, 1);

    // Duplicate copies Outro, so actions use the moved selection.
    click (button (e, "Duplicate"));
    EXPECT_EQ (describe (h.processor.getModules()), "Intro[i1:1] Outro[o1:2 o2:4] Outro (2)[o1:2 o2:4]");
}
