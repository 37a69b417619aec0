/*
 * Checks that the processor tells an attached listener about a change to its saved state when, and
 * only when, a user's edit in the window changes what getStateInformation writes. HostSide
 * attaches as an AudioProcessorListener and counts notices; at each state notice it records the
 * state written then and whether the processor's data lock was held. Every UserAction case starts
 * from its own song and runs under the VST3 and standalone wrapper types. Each run compares the
 * saved state before and after the action to confirm the case's changesState flag. Restores and a
 * notice sent from another thread get tests of their own.
 */
#include "EditingTestSupport.h"

#include <atomic>
#include <thread>

using namespace EditingTest;

// A host offers to save a project only when a plug-in says its state changed. The
// processor says so through its listeners, which is where a plug-in wrapper hears it.
namespace
{
// Tries the lock from a new thread and releases it at once if it got it. juce::CriticalSection is
// re-entrant, so a try on the calling thread would succeed even while that thread holds the lock.
// In these tests, false means the thread that called holds it.
bool freeOnAnotherThread (juce::CriticalSection& lock)
{
    auto free = false;
    std::thread other ([&]
                       {
                           free = lock.tryEnter();

                           if (free)
                               lock.exit(); });
    // Joining before the read means free holds the other thread's answer, not its initial false.
    other.join();
    return free;
}

/** What a host learns through the processor's listeners while it is attached. */
struct HostSide final : public juce::AudioProcessorListener
{
    // Attached for the object's whole lifetime; the destructor detaches it so the processor keeps
    // no pointer to it after it is gone.
    explicit HostSide (TonvelProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostSide() override { processor.removeListener (this); }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // A state notice must carry the non-parameter flag and none of the latency, parameter-info
        // or program flags. Anything else counts as an other notice, and every test expects zero
        // of those.
        if (! details.nonParameterStateChanged || details.latencyChanged || details.parameterInfoChanged
            || details.programChanged)
        {
            ++otherNotices;
            return;
        }

        ++stateNotices;
        // Sticky: one notice off the message thread keeps the flag set, even if later notices
        // arrive on the right thread.
        offMessageThread = offMessageThread || ! juce::MessageManager::existsAndIsCurrentThread();

        // A host may save at once, and its audio thread must not wait meanwhile.
        processor.getStateInformation (stateAtLastNotice);

        // Probes the lock while still inside the callback. If another thread cannot take it, the
        // processor was notifying with its data lock held, and the test fails that case.
        dataLockHeld = dataLockHeld || ! freeOnAnotherThread (processor.dataLock);
    }

    // Parameter changes are not counted; only the state notices above matter here.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    TonvelProcessor& processor;
    // Atomic because the notice in the cross-thread test could be counted on a thread other than
    // the one reading the counters.
    std::atomic<int> stateNotices { 0 }, otherNotices { 0 };
    std::atomic<bool> offMessageThread { false };
    bool dataLockHeld = false;
    // Overwritten at each state notice, so after an action it holds what the last notice saw. The
    // test compares it with the final state to catch a notice sent before the last write.
    juce::MemoryBlock stateAtLastNotice;
};

/** Chords C and G in the single list, one module A, and the settings given. */
Song singleList (bool loop = false, int numNext = 1)
{
    auto song = singleListSong (chordList ({ { "C", 2.0 }, { "G", 2.0 } }));
    song.loop = loop;
    // numNext is what + and - change. The cases below expect - at 1 and + at 4 to leave it as it
    // is.
    song.numNext = numNext;
    song.modules = moduleList ({ { "A", chordList ({ { "a1", 2.0 } }) } });
    song.steps = stepList ({ { 0, 1 } });
    return song;
}

/** Modules A and B, steps {A x1} {B x2}, module mode on, A selected. */
Song twoModules()
{
    // Built from singleList, so the single list, loop and numNext match the other cases; only the
    // modules, the steps and the mode differ.
    auto song = singleList();
    song.modules = moduleList ({ { "A", chordList ({ { "a1", 2.0 } }) }, { "B", chordList ({ { "b1", 2.0 } }) } });
    song.steps = stepList ({ { 0, 1 }, { 1, 2 } });
    song.modulesEnabled = true;
    return song;
}

/** One thing a user does in the window, and whether it changes what the project saves. */
struct UserAction
{
    const char* name;
    Song song;
    // Gets the harness as well, so a case can close the window through h.editor or drive the
    // processor directly.
    std::function<void (EditorHarness&, TonvelEditor&)> act;
    // Checked against the real before and after states, so a case whose action does not do what
    // this flag claims fails on its own.
    bool changesState;
    // When set, the case is left out of the VST3 run.
    bool standaloneOnly = false;
};

// With an empty chord, the table expects the click to store nothing.
void typeAndAdd (TonvelEditor& e, const juce::String& chord)
{
    type (field (e, "Chord..."), chord);
    click (button (e, "+ Add"));
}

// Each case starts from its own song. True means the saved state must differ afterwards and at
// least one state notice must reach the host; false means the state stays the same and no state
// notice arrives.
const UserAction userActions[] {
    // The single chord list.
    { "+ Add with a chord typed", singleList(), [] (EditorHarness&, TonvelEditor& e)
      { typeAndAdd (e, "Dm"); },
      true },
    { "Return in the add field", singleList(), [] (EditorHarness&, TonvelEditor& e)
      {
          type (field (e, "Chord..."), "Dm");
          pressReturn (field (e, "Chord..."));
      },
      true },
    { "+ Add with the add field empty", singleList(), [] (EditorHarness&, TonvelEditor& e)
      { typeAndAdd (e, ""); },
      false },
    { "typing into a row's chord", singleList(), [] (EditorHarness&, TonvelEditor& e)
      { type (visibleRows (e)[0]->chordEditor, "7"); },
      true },
    { "a row's length, Return", singleList(), [] (EditorHarness&, TonvelEditor& e)
      {
          auto& bars = visibleRows (e)[1]->barsEditor;
          // setText with false sends no change message, so only the Return that follows commits
          // the new length.
          bars.setText ("4", false);
          pressReturn (bars);
      },
      true },
    { "a row's length, keys and Return through the queue", singleList(), [] (EditorHarness&, TonvelEditor& e)
      {
          auto& bars = visibleRows (e)[1]->barsEditor;
          // Unlike the case above, this goes through key presses, '5' after the existing length
          // and then Return. Messages posted in response are delivered before the action ends.
          bars.moveCaretToEnd();
          pressKeys (bars, "5");
          pressReturnKey (bars);
          deliverPostedMessages();
      },
      true },
    { "Return and leaving a row left as it was", singleList(), [] (EditorHarness&, TonvelEditor& e)
      {
          // Neither Return nor leaving the field may count as an edit when the text is unchanged.
          pressReturn (visibleRows (e)[1]->barsEditor);
          leave (visibleRows (e)[1]->barsEditor);
      },
      false },
    { "a row's length, then the window closes", singleList(), [] (EditorHarness& h, TonvelEditor& e)
      {
          // The length is set without a change message and no Return commits it. Closing the
          // window must still store it, since the case expects a state change.
          visibleRows (e)[1]->barsEditor.setText ("3", false);
          h.editor.reset();
      },
      true },
    { "a row's x", singleList(), [] (EditorHarness&, TonvelEditor& e)
      { click (visibleRows (e)[0]->deleteButton); },
      true },
    { "Clear", singleList(), [] (EditorHarness&, TonvelEditor& e)
      { click (button (e, "Clear")); },
      true },
    { "the window opened and closed", singleList(), [] (EditorHarness& h, TonvelEditor& e)
      {
          // One timer tick, then closing: opening, refreshing and closing the window alone must
          // not count as an edit.
          e.timerCallback();
          h.editor.reset();
      },
      false },

    // Modules.
    { "+ Module", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { click (button (e, "+ Module")); },
      true },
    { "Duplicate", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { click (button (e, "Duplicate")); },
      true },
    { "Delete Module", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { click (button (e, "Delete Module")); },
      true },
    { "rename, Return", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      {
          // type appends, so the selected module A becomes "A!".
          type (field (e, "Module name..."), "!");
          pressReturn (field (e, "Module name..."));
      },
      true },
    { "rename, the field left", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      {
          // Focus loss must commit a rename just as Return does.
          type (field (e, "Module name..."), "!");
          leave (field (e, "Module name..."));
      },
      true },
    { "another module selected", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { click (*moduleButtons (e)[1]); },
      false },
    { "a chord added to a module", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { typeAndAdd (e, "a2"); },
      true },
    { "a module row's chord typed into", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { type (visibleRows (e)[0]->chordEditor, "m"); },
      true },
    { "a module row's x", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { click (visibleRows (e)[0]->deleteButton); },
      true },

    // The arrangement.
    { "+ Step", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { click (button (e, "+ Step")); },
      true },
    { "a step's module", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { choose (*stepControls (e)[0].moduleBox, 2); },
      true },
    { "a step's repeats", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { choose (*stepControls (e)[0].repeatBox, 3); },
      true },
    { "a step's module picked again", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { choose (*stepControls (e)[0].moduleBox, 1); },
      false },
    { "a step's X", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { click (*stepControls (e)[1].removeButton); },
      true },

    // The settings.
    { "Loop ticked", singleList(), [] (EditorHarness&, TonvelEditor& e)
      { clickToggle (button (e, "Loop")); },
      true },
    { "Loop unticked", singleList (true), [] (EditorHarness&, TonvelEditor& e)
      { clickToggle (button (e, "Loop")); },
      true },
    { "the pointer over Loop", singleList(), [] (EditorHarness&, TonvelEditor& e)
      { hover (button (e, "Loop")); },
      false },
    { "Structure ticked", singleList(), [] (EditorHarness&, TonvelEditor& e)
      { clickToggle (button (e, "Structure")); },
      true },
    { "Structure unticked", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { clickToggle (button (e, "Structure")); },
      true },
    { "the pointer over Structure", twoModules(), [] (EditorHarness&, TonvelEditor& e)
      { hover (button (e, "Structure")); },
      false },
    { "+", singleList(), [] (EditorHarness&, TonvelEditor& e)
      { click (button (e, "+")); },
      true },
    { "-", singleList (false, 3), [] (EditorHarness&, TonvelEditor& e)
      { click (button (e, "-")); },
      true },
    { "- at one", singleList(), [] (EditorHarness&, TonvelEditor& e)
      { click (button (e, "-")); },
      false },
    { "+ at four", singleList (false, 4), [] (EditorHarness&, TonvelEditor& e)
      { click (button (e, "+")); },
      false },

    // The standalone program's own transport is not saved.
    { "PLAY, STOP, PLAY, RESET", singleList(), [] (EditorHarness& h, TonvelEditor& e)
      {
          // Prepared so that runBlock can process a block between the clicks. None of the
          // transport clicks may change the saved state.
          h.processor.prepareToPlay (48000.0, 480);
          click (button (e, "PLAY"));
          runBlock (h.processor, 480);
          click (button (e, "STOP"));
          click (button (e, "PLAY"));
          runBlock (h.processor, 480);
          click (button (e, "RESET"));
      },
      false,
      true },
};
} // namespace

TEST (HostNotification, EveryEditInTheWindowTellsTheHostAndNothingElseDoes)
{
    // Each run gets a new harness, so the cases do not share a song, a window or a listener.
    const auto run = [] (const UserAction& action, juce::AudioProcessor::WrapperType type)
    {
        SCOPED_TRACE (std::string (action.name)
                      + (type == juce::AudioProcessor::wrapperType_Standalone ? ", standalone" : ", VST3"));
        EditorHarness h (type);
        // The song is set before HostSide attaches, so setting it is not counted as a notice.
        h.setSong (action.song);
        HostSide host (h.processor);
        // The window opens after the listener attaches, and cases expecting no change also expect
        // zero notices, so opening must not notify.
        auto& e = h.open();
        const auto before = h.savedState();

        action.act (h, e);
        // Notices posted to the message thread are delivered before they are counted.
        deliverPostedMessages();

        const auto after = h.savedState();
        // Guards the table itself: a case whose action fails to change, or unexpectedly changes,
        // the state stops here.
        ASSERT_EQ (after != before, action.changesState) << "the case does not do what its name says";

        if (action.changesState)
        {
            EXPECT_GE (host.stateNotices.load(), 1);
            EXPECT_EQ (host.stateAtLastNotice, after) << "the host was told before the last write";
        }
        else
        {
            EXPECT_EQ (host.stateNotices.load(), 0);
        }

        EXPECT_EQ (host.otherNotices.load(), 0);
        EXPECT_FALSE (host.offMessageThread.load());
        EXPECT_FALSE (host.dataLockHeld) << "the host was told while the audio thread would wait";
    };

    // Each action runs under VST3 unless it is standalone-only, then always under the standalone
    // wrapper.
    for (const auto& action : userActions)
    {
        if (! action.standaloneOnly)
            run (action, juce::AudioProcessor::wrapperType_VST3);

        run (action, juce::AudioProcessor::wrapperType_Standalone);
    }
}

TEST (HostNotification, RestoresTellTheHostNothing)
{
    // Differs from singleList in the single list, modules, steps, mode, loop and numNext, so each
    // restore really changes the state.
    auto restored = twoModules();
    restored.single = chordList ({ { "E", 1.0 } });
    restored.loop = true;
    restored.numNext = 4;

    struct Restore
    {
        const char* name;
        std::function<void (EditorHarness&)> act;
    };

    const Restore restores[] {
        { "with no window open", [&] (EditorHarness& h)
          { h.restore (restored); } },
        { "into an open window that catches up", [&] (EditorHarness& h)
          {
              auto& e = h.open();
              h.restore (restored);
              e.timerCallback();
              h.editor.reset();
          } },
        // A click that meets the restore first stores nothing and shows the restored song.
        { "between a typed chord and its + Add", [&] (EditorHarness& h)
          {
              auto& e = h.open();
              type (field (e, "Chord..."), "Dm");
              // Set without a change message, so the row's length is still uncommitted when the
              // restore lands.
              visibleRows (e)[0]->barsEditor.setText ("7", false);
              h.restore (restored);
              click (button (e, "+ Add"));
          } },
        { "of an unreadable block", [&] (EditorHarness& h)
          {
              h.open();
              // A block the processor cannot read; the following timer tick must not turn the
              // failed restore into a notice.
              const char junk[] = { 0, 'x', 'y' };
              h.processor.setStateInformation (junk, (int) sizeof (junk));
              h.editor->timerCallback();
          } },
    };

    for (const auto& restore : restores)
    {
        SCOPED_TRACE (restore.name);
        EditorHarness h;
        // The starting song is set before the listener attaches, so only what the restore case
        // does is counted.
        h.setSong (singleList());
        HostSide host (h.processor);

        restore.act (h);
        deliverPostedMessages();

        EXPECT_EQ (host.stateNotices.load(), 0);
        EXPECT_EQ (host.otherNotices.load(), 0);
    }
}

TEST (HostNotification, ANoticeFromAnotherThreadReachesTheHostOnTheMessageThread)
{
    EditorHarness h;
    HostSide host (h.processor);

    // Called off the message thread, the notice must not reach the listener until posted messages
    // are delivered.
    std::thread other ([&]
                       { h.processor.notifyStateEdited(); });
    other.join();
    EXPECT_EQ (host.stateNotices.load(), 0) << "told on the wrong thread";

    deliverPostedMessages();
    EXPECT_EQ (host.stateNotices.load(), 1);
    EXPECT_FALSE (host.offMessageThread.load());
}
