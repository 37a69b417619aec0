/*
 * Checks which side effects each editor write has on the processor's transport and timeline flag.
 * Every case drives the editor through the EditingTest helpers, then compares the stored song
 * before and after to prove the write really happened. Single-list edits must rewind a playing
 * standalone transport to zero, leave a VST3 position alone and keep the timeline fresh. Module
 * and arrangement edits must instead mark the timeline stale and leave the transport and the
 * single list untouched. Each case builds its own harness, so no edit sees another's state.
 */
#include "EditingTestSupport.h"

using namespace EditingTest;

namespace
{
struct EditCase
{
    const char* name;
    std::function<void (TonvelEditor&)> edit;
};

// Clears the flag under dataLock, the same lock timelineStale reads it under, so a true read after
// the edit can only come from the edit.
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

// Each case changes the single chord list; the row cases index rows that exist before the edit, so
// index 1 needs at least two rows.
const std::vector<EditCase> singleListEdits {
    { "add", [] (TonvelEditor& e)
      {
          type (field (e, "Chord..."), "Dm");
          pressReturn (field (e, "Chord..."));
      } },
    { "row keystroke", [] (TonvelEditor& e)
      { type (visibleRows (e)[0]->chordEditor, "m"); } },
    { "row length Return", [] (TonvelEditor& e)
      {
          type (visibleRows (e)[1]->barsEditor, "1");
          pressReturn (visibleRows (e)[1]->barsEditor);
      } },
    { "row removal", [] (TonvelEditor& e)
      { click (visibleRows (e)[1]->deleteButton); } },
    { "Clear", [] (TonvelEditor& e)
      { click (button (e, "Clear")); } },
};

const std::vector<EditCase> moduleAndArrangementEdits {
    { "module chord add", [] (TonvelEditor& e)
      {
          type (field (e, "Chord..."), "Dm");
          click (button (e, "+ Add"));
      } },
    { "module row keystroke", [] (TonvelEditor& e)
      { type (visibleRows (e)[0]->chordEditor, "m"); } },
    { "module row removal", [] (TonvelEditor& e)
      { click (visibleRows (e)[0]->deleteButton); } },
    { "+ Module", [] (TonvelEditor& e)
      { click (button (e, "+ Module")); } },
    { "Duplicate", [] (TonvelEditor& e)
      { click (button (e, "Duplicate")); } },
    { "Delete Module", [] (TonvelEditor& e)
      { click (button (e, "Delete Module")); } },
    { "rename", [] (TonvelEditor& e)
      {
          type (field (e, "Module name..."), "!");
          leave (field (e, "Module name..."));
      } },
    { "+ Step", [] (TonvelEditor& e)
      { click (button (e, "+ Step")); } },
    { "step module", [] (TonvelEditor& e)
      { choose (*stepControls (e)[0].moduleBox, 2); } },
    { "step repeat", [] (TonvelEditor& e)
      { choose (*stepControls (e)[1].repeatBox, 4); } },
    { "step removal", [] (TonvelEditor& e)
      { click (*stepControls (e)[0].removeButton); } },
};

// Its single list, C:2 G:2, is what the second test expects to survive every module or arrangement
// edit, and its two modules and two steps give the step cases something to change.
Song twoModuleSong()
{
    Song song;
    song.single = chordList ({ { "C", 2.0 }, { "G", 2.0 } });
    song.modules = moduleList ({ { "A", chordList ({ { "a1", 1.0 } }) }, { "B", chordList ({ { "b1", 2.0 } }) } });
    song.steps = stepList ({ { 0, 1 }, { 1, 2 } });
    song.modulesEnabled = true;
    return song;
}
} // namespace

TEST (EditSideEffects, SingleListWritesRewindTheStandaloneTransportAndNeverTouchTheVst3)
{
    for (auto wrapper : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        const auto standalone = wrapper == juce::AudioProcessor::wrapperType_Standalone;

        for (const auto& c : singleListEdits)
        {
            SCOPED_TRACE (std::string (standalone ? "standalone, " : "VST3, ") + c.name);
            EditorHarness h (wrapper);
            auto& e = h.open();
            const auto before = describe (h.processor.getSingleChords());
            // Playing plus a nonzero position lets one check tell a rewind (position 0, still
            // playing) from a stop or from no effect.
            h.processor.transportPlaying.store (true);
            h.processor.transportPositionBeats.store (6.0);
            markTimelineFresh (h.processor);

            c.edit (e);

            EXPECT_NE (describe (h.processor.getSingleChords()), before) << "the edit was stored";
            // Standalone goes from 6.0 to 0.0; VST3 stays at 6.0.
            EXPECT_EQ (h.processor.transportPositionBeats.load(), standalone ? 0.0 : 6.0);
            EXPECT_TRUE (h.processor.transportPlaying.load()) << "a rewind, not a stop";
            EXPECT_FALSE (timelineStale (h.processor));
        }
    }
}

TEST (EditSideEffects, ModuleAndArrangementWritesMarkTheTimelineStaleAndLeaveTheTransport)
{
    for (const auto& c : moduleAndArrangementEdits)
    {
        SCOPED_TRACE (c.name);
        EditorHarness h (juce::AudioProcessor::wrapperType_Standalone);
        h.setSong (twoModuleSong());
        auto& e = h.open();
        const auto modulesBefore = describe (h.processor.getModules());
        const auto stepsBefore = describe (h.processor.getArrangement());
        h.processor.transportPositionBeats.store (6.0);
        markTimelineFresh (h.processor);

        c.edit (e);

        // Either list may hold the change, since some cases edit modules and others edit steps.
        EXPECT_TRUE (modulesBefore != describe (h.processor.getModules())
                     || stepsBefore != describe (h.processor.getArrangement()))
            << "the edit was stored";
        EXPECT_TRUE (timelineStale (h.processor));
        EXPECT_EQ (h.processor.transportPositionBeats.load(), 6.0);
        // Playback was never started here, so this also shows that the edit starts none.
        EXPECT_FALSE (h.processor.transportPlaying.load());
        EXPECT_EQ (describe (h.processor.getSingleChords()), "C:2 G:2");
    }
}
