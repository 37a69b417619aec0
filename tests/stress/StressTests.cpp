/*
 * Drives the processor and its editor under concurrent load to show that display snapshots, saved
 * states and transport rewinds stay consistent while the song is edited. AudioThread runs
 * processing blocks on its own thread, with a moving host playhead unless standalone, and checks
 * each snapshot. StateThread saves, reads back and restores states alongside it. Meanwhile the
 * test thread edits the song, either through the processor's copy-and-set calls via SongEditor or
 * through the editor's action methods. Failures gathers problems from all threads under a mutex
 * and is read only after those threads have been joined.
 */
#include "editor/TonvelEditor.h"
#include "engine/StateReader.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// Every name that can ever be in a song during a run: the default song's and the ones the edits use.
const juce::StringArray chordNames { "Cmaj7", "Am7", "Fmaj7", "G7", "A", "Bb", "C#m", "D7", "Esus4", "F/G" };
// Names reachable through SongEditor. The editor-driven test passes anyModuleName because the
// editor chooses module names itself.
const juce::StringArray moduleNames { "Verse", "Intro", "Chorus", "Bridge" };

/** Collects failures from any thread; gtest's own assertions would flood the output from a hot loop. */
struct Failures
{
    void add (const juce::String& what)
    {
        // add is called from the audio, state and test threads at once.
        const std::lock_guard<std::mutex> lock (mutex);

        // Every failure is counted, but only the first ten messages are kept, so the report shows
        // the total without flooding the output.
        if (++count <= 10)
            messages.add (what);
    }

    std::mutex mutex;
    int count = 0;
    juce::StringArray messages;
};

void checkSnapshot (const DisplayState& s, Failures& failures, bool anyModuleName = false)
{
    // An empty current chord skips the index check; otherwise the index must lie in [0,
    // entryCount).
    if (s.currentChord.isNotEmpty() && (s.currentIndex < 0 || s.currentIndex >= s.entryCount))
        failures.add ("index " + juce::String (s.currentIndex) + " of " + juce::String (s.entryCount));

    // Four is the largest value numNext is given, so more upcoming entries than that means a torn
    // or stale snapshot.
    if (s.upcomingCount < 0 || s.upcomingCount > 4)
        failures.add ("upcoming count " + juce::String (s.upcomingCount));

    if (s.currentChord.isNotEmpty() && ! chordNames.contains (s.currentChord))
        failures.add ("current chord " + s.currentChord);

    if (s.currentModule.isNotEmpty() && ! anyModuleName && ! moduleNames.contains (s.currentModule))
        failures.add ("current module " + s.currentModule);

    // The bound is clamped, so a count already reported as out of range never reads past the four
    // upcoming slots. For example, a count of 7 checks 4 entries and a count of -1 checks none.
    for (int i = 0; i < juce::jlimit (0, 4, s.upcomingCount); ++i)
    {
        const auto& u = s.upcoming[(size_t) i];

        if (! chordNames.contains (u.chordName) || (u.moduleName.isNotEmpty() && ! anyModuleName && ! moduleNames.contains (u.moduleName)))
            failures.add ("upcoming " + u.chordName + " / " + u.moduleName);
    }
}

/** Random edits from the names above, made the way the editor makes them: copy, edit, write back. */
struct SongEditor
{
    Chord randomChord()
    {
        // pick (12) gives 0 to 11, so bars range from 0.25 * 1 = 0.25 up to 0.25 * 12 = 3.0 in
        // quarter steps.
        return { chordNames[pick (chordNames.size())], 0.25 * (1 + pick (12)) };
    }

    void editSingleChords (TonvelProcessor& p)
    {
        // The whole list is copied, changed and written back in one setter call, so the processor
        // only ever receives complete lists.
        auto chords = p.getSingleChords();

        // Above twelve chords the list always shrinks; when empty it always grows; otherwise it
        // shrinks one time in three. The insert position pick (size + 1) allows appending at the
        // end.
        if (chords.size() > 12 || (! chords.isEmpty() && pick (3) == 0))
            chords.remove (pick (chords.size()));
        else
            chords.insert (pick (chords.size() + 1), randomChord());

        p.setSingleChords (chords);
    }

    void editModules (TonvelProcessor& p)
    {
        auto modules = p.getModules();

        // A module is added when none exist, or with a 1-in-4 chance while fewer than four exist,
        // so the list never exceeds four through this path.
        if (modules.isEmpty() || (modules.size() < 4 && pick (4) == 0))
            modules.add ({ moduleNames[pick (moduleNames.size())], {} });
        else if (pick (8) == 0)
            modules.remove (pick (modules.size()));
        else
        {
            // The reference edits the local copy only; the processor sees the change only when
            // setModules is called.
            auto& chords = modules.getReference (pick (modules.size())).chords;

            if (chords.size() > 8 || (! chords.isEmpty() && pick (3) == 0))
                chords.remove (pick (chords.size()));
            else
                chords.add (randomChord());
        }

        p.setModules (modules);
    }

    void editArrangement (TonvelProcessor& p)
    {
        auto steps = p.getArrangement();

        if (steps.size() > 8 || (! steps.isEmpty() && pick (3) == 0))
            steps.remove (pick (steps.size()));
        else
            steps.add ({ pick (6) - 1, pick (4) });

        p.setArrangement (steps);
    }

    // Returns 0 for n of 0 or 1, so an empty or one-element list never causes a modulo by zero.
    int pick (int n) { return n <= 1 ? 0 : (int) (random() % (unsigned) n); }

    // The fixed seed repeats the choice sequence between runs, though its interleaving with the
    // other threads still varies.
    std::mt19937 random { 20261217 };
};

/** A state with every kind of absurd value a saved block can carry. */
juce::MemoryBlock extremeState (int numSingleChords)
{
    // Carries the same three children a real save has, so the restore path parses it rather than
    // rejecting it outright.
    juce::ValueTree root ("Tonvel");
    root.setProperty ("loop", true, nullptr);
    root.setProperty ("numNext", 4, nullptr);
    root.setProperty ("modulesEnabled", true, nullptr);

    juce::ValueTree single ("SingleChords");
    // Chord i takes bars[i % 9]. With 500 chords, the nine values repeat, and every chord from the
    // tenth on is named "X".
    const double bars[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), -3.0, 1.0e300, 0.0, 1.0e-300, 3.0e9, 1.0 };

    for (int i = 0; i < numSingleChords; ++i)
    {
        juce::ValueTree chord ("Chord");
        chord.setProperty ("name", i < 9 ? juce::String (i) + " chord" : juce::String ("X"), nullptr);
        chord.setProperty ("bars", bars[i % 9], nullptr);
        single.appendChild (chord, nullptr);
    }

    root.appendChild (single, nullptr);

    juce::ValueTree modules ("Modules");

    // One module per bars value, named after that value's string form, each holding a single chord
    // of that length.
    for (const double b : bars)
    {
        juce::ValueTree module ("Module");
        module.setProperty ("name", juce::String (b), nullptr);
        juce::ValueTree chord ("Chord");
        chord.setProperty ("name", "M", nullptr);
        chord.setProperty ("bars", b, nullptr);
        module.appendChild (chord, nullptr);
        modules.appendChild (module, nullptr);
    }

    root.appendChild (modules, nullptr);

    juce::ValueTree arrangement ("Arrangement");

    // Pairs module indices and repeat counts at the int extremes and just inside them, so both
    // index validation and the bound on expanded repeats are exercised.
    for (const auto& [index, repeats] : { std::pair { 0, std::numeric_limits<int>::max() },
                                          std::pair { std::numeric_limits<int>::min(), 3 },
                                          std::pair { 4, std::numeric_limits<int>::min() },
                                          std::pair { 8, std::numeric_limits<int>::max() - 1 },
                                          std::pair { std::numeric_limits<int>::max(), 2 } })
    {
        juce::ValueTree step ("Step");
        step.setProperty ("moduleIndex", index, nullptr);
        step.setProperty ("repeatCount", repeats, nullptr);
        arrangement.appendChild (step, nullptr);
    }

    root.appendChild (arrangement, nullptr);

    juce::MemoryOutputStream out;
    root.writeToStream (out);
    return out.getMemoryBlock();
}

/** Runs audio blocks on a thread of its own until stopped, moving a host playhead for plug-in processors. */
struct AudioThread
{
    // The playhead is installed before the thread starts, so the first block already sees it.
    // Standalone processors get none.
    AudioThread (TonvelProcessor& p, bool standalone, Failures& f, bool anyModuleNames = false)
        : processor (p), failures (f), anyModuleName (anyModuleNames)
    {
        if (! standalone)
            processor.setPlayHead (&playHead);

        // Started in the constructor body, so every member is constructed before run begins.
        thread = std::thread ([this, standalone]
                              { run (standalone); });
    }

    ~AudioThread()
    {
        // The thread is joined before the playhead is detached, so no block can run during the
        // detach or after playHead is destroyed.
        stop();
        processor.setPlayHead (nullptr);
    }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    /** Waits until the audio thread has finished n more blocks; false if it stalled. */
    bool waitForBlocks (int n) const
    {
        // The target comes from the current count, so a block already under way counts as the
        // first of the n. This is why the reset checks wait for several blocks.
        const auto target = blocks.load() + n;
        const auto deadline = Clock::now() + std::chrono::seconds (5);

        while (blocks.load() < target)
        {
            if (Clock::now() > deadline)
                return false;

            std::this_thread::yield();
        }

        return true;
    }

    void run (bool standalone)
    {
        std::mt19937 random (7);
        // Starts before zero, so the first blocks of a plug-in run see a count-in position.
        double ppq = -4.0;

        while (running)
        {
            if (! standalone)
            {
                // Host positions: count-in, playing on, jumps back and far ahead, stopped.
                const auto r = random() % 64;
                // Given r from 0 to 63: r of 0 jumps back to -2, r of 1 jumps to 1e7, and anything
                // else advances 0.37. Play is off when r is a multiple of 5. Tempo is 90, 120 or
                // 150 from r % 3. For example, r = 10 advances 0.37 while stopped at 120.
                ppq = r == 0 ? -2.0 : r == 1 ? 1.0e7
                                             : ppq + 0.37;
                playHead.set (ppq, r % 5 != 0, r % 11 == 0, 90.0 + (double) (r % 3) * 30.0, r == 2 ? 7 : 4, r == 2 ? 8 : 4);
            }

            // Block sizes run from 32 to 511 samples, never above the 512 given to prepareToPlay.
            runBlock (processor, 32 + (int) (random() % 480));
            // Checked right after each block on this thread, while the test thread may be editing
            // concurrently.
            checkSnapshot (processor.getDisplayState(), failures, anyModuleName);
            blocks.fetch_add (1);
        }
    }

    TonvelProcessor& processor;
    Failures& failures;
    const bool anyModuleName;
    TestPlayHead playHead;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

/** Saves continuously and restores earlier saves, as a host's state thread may. */
struct StateThread
{
    StateThread (TonvelProcessor& p, Failures& f)
        : processor (p), failures (f), thread ([this]
                                               { run(); })
    {
    }

    ~StateThread()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        std::mt19937 random (11);
        juce::Array<juce::MemoryBlock> saved;

        while (running)
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            // A whole save reads back with three children; any other count is recorded as a
            // failure.
            const auto tree = StateReader::readTree (block.getData(), (int) block.getSize());

            if (tree.getNumChildren() != 3)
                failures.add ("a save did not read back whole");

            // Keeps at most 32 saves. Once full, a random slot is overwritten, so a restore may
            // bring back a much older state.
            if (saved.size() < 32)
                saved.add (block);
            else
                saved.set ((int) (random() % 32), block);

            // One time in eight a stored save is restored, one time in eight junk is fed in, and
            // otherwise the thread only saves.
            const auto r = random() % 8;

            if (r == 0)
            {
                // A reference into saved stays valid here because saved is not changed again until
                // the next iteration.
                const auto& old = saved.getReference ((int) (random() % (unsigned) saved.size()));
                processor.setStateInformation (old.getData(), (int) old.getSize());
                restores.fetch_add (1);
            }
            else if (r == 1)
            {
                // A block no reader accepts changes nothing.
                const char junk[] = { 0, 'x', 'y' };
                processor.setStateInformation (junk, (int) sizeof (junk));
            }

            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    TonvelProcessor& processor;
    Failures& failures;
    std::atomic<bool> running { true };
    std::atomic<int> restores { 0 };
    std::thread thread;
};

void expectNoFailures (Failures& failures)
{
    // count is read without the lock, which relies on every writer thread having been joined
    // first.
    EXPECT_EQ (failures.count, 0) << failures.messages.joinIntoString ("\n");
}

std::unique_ptr<TonvelProcessor> makeProcessor (bool standalone)
{
    // The processor is constructed inside this scope with the chosen wrapper type. It is then
    // prepared at 48 kHz for blocks up to 512 samples.
    const ScopedWrapperType type (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                             : juce::AudioProcessor::wrapperType_VST3);
    auto p = std::make_unique<TonvelProcessor>();
    p->prepareToPlay (48000.0, 512);
    return p;
}
} // namespace

//==============================================================================
class StressUnderLoad : public ::testing::TestWithParam<bool>
{
};

TEST_P (StressUnderLoad, EditsSavesAndRestoresKeepEverySnapshotConsistent)
{
    const auto standalone = GetParam();
    auto processor = makeProcessor (standalone);
    auto& p = *processor;
    Failures failures;
    SongEditor edits;
    int resetsChecked = 0;

    {
        AudioThread audio (p, standalone, failures);
        StateThread state (p, failures);
        // At least 1.5 s and enough of every kind of event; sanitizer builds need longer for the counts.
        const auto start = Clock::now();
        const auto enough = [&]
        {
            // The loop runs at least 1.5 s and until every count is reached, capped at 20 s. The
            // EXPECT after the loop reports the counts when the cap was hit.
            return Clock::now() > start + std::chrono::milliseconds (1500) && audio.blocks.load() > 200
                   && state.restores.load() > 20 && (! standalone || resetsChecked > 20);
        };

        while (! enough() && Clock::now() < start + std::chrono::seconds (20))
        {
            // Cases 10 and 11 fall to the default, so one action in six is a snapshot check from
            // this thread.
            switch (edits.pick (12))
            {
                case 0:
                    edits.editSingleChords (p);
                    break;
                case 1:
                    edits.editModules (p);
                    break;
                case 2:
                    edits.editArrangement (p);
                    break;
                case 3:
                    p.loop = ! p.loop.load();
                    break;
                case 4:
                    p.modulesEnabled = ! p.modulesEnabled.load();
                    break;
                case 5:
                    // 1 to 4, the same range checkSnapshot allows for upcomingCount.
                    p.numNext = 1 + edits.pick (4);
                    break;
                // PLAY has two cases and STOP one, so the transport runs more often than not.
                case 6: // PLAY
                case 7:
                    p.transportPlaying = true;
                    break;
                case 8:
                    p.transportPlaying = false;
                    break; // STOP

                case 9:
                    // Reset is checked only in standalone runs.
                    if (standalone)
                    {
                        // RESET while the transport may be running: once it returns, no block may move
                        // the position away from 0 until PLAY is pressed again.
                        p.rewindTransport (true);

                        // A block already under way may advance for an instant before it sees the
                        // rewind and puts the position back; from its end on the position must hold.
                        for (int i = 0; i < 3; ++i)
                        {
                            if (! audio.waitForBlocks (1))
                                failures.add ("the audio thread stalled");

                            if (p.transportPositionBeats.load() != 0.0)
                                failures.add ("RESET undone: " + juce::String (p.transportPositionBeats.load()));
                        }

                        if (p.transportPositionBeats.load() != 0.0)
                            failures.add ("RESET undone: " + juce::String (p.transportPositionBeats.load()));

                        ++resetsChecked;
                    }
                    break;

                default:
                    // What the editor's timer does: copy the snapshot and the settings, one at a time.
                    checkSnapshot (p.getDisplayState(), failures);
                    break;
            }

            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }

        // Reported inside the scope while audio and state still exist to read their counters.
        EXPECT_TRUE (enough()) << audio.blocks.load() << " blocks, " << state.restores.load() << " restores, "
                               << resetsChecked << " resets";
    }

    expectNoFailures (failures);
}

// Names the two instances Standalone and PlugIn rather than by parameter index.
INSTANTIATE_TEST_SUITE_P (Stress, StressUnderLoad, ::testing::Values (true, false), [] (const auto& test)
                          { return test.param ? "Standalone" : "PlugIn"; });

//==============================================================================
// The same load, with the edits made through the editor's own actions (module names then come from the editor).
TEST (Stress, EditorActionsUnderLoadKeepEverySnapshotConsistent)
{
    auto processor = makeProcessor (true);
    auto& p = *processor;
    Failures failures;
    std::mt19937 random (99);
    // Same rule as SongEditor::pick, with a seed of its own.
    const auto pick = [&random] (int n)
    { return n <= 1 ? 0 : (int) (random() % (unsigned) n); };
    int resetsChecked = 0, actions = 0;

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    // The static cast assumes createEditor returns this editor type; the open-and-close test
    // confirms it with dynamic_cast.
    auto& e = *static_cast<TonvelEditor*> (editor.get());

    {
        // Standalone with anyModuleName set, because the editor names the modules it adds.
        AudioThread audio (p, true, failures, true);
        StateThread state (p, failures);
        const auto start = Clock::now();
        const auto enough = [&]
        {
            return Clock::now() > start + std::chrono::milliseconds (1500) && state.restores.load() > 20
                   && resetsChecked > 10 && actions > 300;
        };

        while (! enough() && Clock::now() < start + std::chrono::seconds (30))
        {
            ++actions;

            switch (pick (14))
            {
                case 0:
                    // Text is set without notification and the action called directly, the same
                    // sequence a click on the add button would run.
                    e.singleChordInput.setText (chordNames[pick (chordNames.size())], false);
                    e.singleBarsInput.setText ("1.5", false);
                    e.addSingleChord();
                    break;

                case 1:
                    if (! e.singleChordRows.isEmpty())
                    {
                        e.singleChordRows[pick (e.singleChordRows.size())]->barsEditor.setText (juce::String (1 + pick (4)), false);
                        e.commitSingleChordRows();
                    }
                    break;

                case 2:
                    // Rows are removed only when more than two exist, so this path never empties
                    // the list.
                    if (e.singleChordRows.size() > 2)
                        e.removeSingleChordRow (e.singleChordRows[pick (e.singleChordRows.size())]);
                    break;

                case 3:
                    // Keeps the module count around five by deleting once five buttons exist.
                    if (e.moduleButtons.size() < 5)
                        e.addModule();
                    else
                        e.deleteSelectedModule();
                    break;

                case 4:
                    if (! e.moduleButtons.isEmpty())
                        e.selectModule (pick (e.moduleButtons.size()));
                    break;

                case 5:
                    e.moduleChordInput.setText (chordNames[pick (chordNames.size())], false);
                    e.moduleBarsInput.setText ("1", false);
                    e.addChordToSelectedModule();
                    break;

                case 6:
                    if (e.stepModuleBoxes.size() < 8)
                        e.addStep();
                    else
                        e.removeStep (pick (e.stepModuleBoxes.size()));
                    break;

                case 7:
                    if (! e.stepRepeatBoxes.isEmpty())
                    {
                        const auto k = pick (e.stepRepeatBoxes.size());
                        // The ComboBox id is set silently and setStepRepeat applies it to step k;
                        // ids run 1 to 4.
                        e.stepRepeatBoxes[k]->setSelectedId (1 + pick (4), juce::dontSendNotification);
                        e.setStepRepeat (k);
                    }
                    break;

                case 8:
                    e.startTransport();
                    break;
                case 9:
                    e.stopTransport();
                    break;

                case 10:
                    e.resetTransport();

                    // Once the block under way has ended, no block may move the position away from 0 until PLAY.
                    for (int i = 0; i < 2; ++i)
                    {
                        if (! audio.waitForBlocks (1))
                            failures.add ("the audio thread stalled");

                        if (p.transportPositionBeats.load() != 0.0)
                            failures.add ("RESET undone: " + juce::String (p.transportPositionBeats.load()));
                    }

                    ++resetsChecked;
                    break;

                case 11:
                    // Both toggles are flipped silently, and each handler is then called to push
                    // the new state to the processor.
                    e.loopToggle.setToggleState (! e.loopToggle.getToggleState(), juce::dontSendNotification);
                    e.loopToggleChanged();
                    e.structureToggle.setToggleState (! e.structureToggle.getToggleState(), juce::dontSendNotification);
                    e.structureToggleChanged();
                    break;

                case 12:
                    if (pick (2) == 0)
                        e.showMoreUpcoming();
                    else
                        e.showFewerUpcoming();
                    break;

                default:
                    // Runs the editor's timer on this thread, alongside the audio and state
                    // threads.
                    e.timerCallback();
                    checkSnapshot (p.getDisplayState(), failures, true);
                    break;
            }
        }

        EXPECT_TRUE (enough()) << actions << " actions, " << state.restores.load() << " restores, " << resetsChecked << " resets";
    }

    editor.reset();
    expectNoFailures (failures);
}

TEST (Stress, EditorOpensAndClosesWhileThePluginPlays)
{
    auto processor = makeProcessor (true);
    auto& p = *processor;
    Failures failures;
    p.transportPlaying = true;
    p.loop = true;

    // The audio thread outlives every editor, so each one is created and destroyed while blocks
    // are running.
    AudioThread audio (p, true, failures);

    for (int round = 0; round < 6; ++round)
    {
        // Alternates module mode, so editors open in both modes.
        p.modulesEnabled = round % 2 == 1;
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        ASSERT_NE (dynamic_cast<TonvelEditor*> (editor.get()), nullptr);
        auto& e = *static_cast<TonvelEditor*> (editor.get());

        // Sizes grow each round, from 640 by 480 in round 0 to 1040 by 780 in round 5.
        e.setSize (640 + round * 80, 480 + round * 60);

        for (int tick = 0; tick < 3; ++tick)
        {
            audio.waitForBlocks (1);
            e.timerCallback();
        }

        // Paints the editor into an image at its current size.
        e.createComponentSnapshot (e.getLocalBounds());
    }

    // Blocks must keep completing after the last editor has been destroyed.
    EXPECT_TRUE (audio.waitForBlocks (2));
    expectNoFailures (failures);
}

TEST (Stress, ExtremeStateRestoredUnderAnOpenEditor)
{
    for (const bool standalone : { true, false })
    {
        auto processor = makeProcessor (standalone);
        auto& p = *processor;
        Failures ignored; // the extreme song's names are not in the stress pool
        p.transportPlaying = true;

        AudioThread audio (p, standalone, ignored);
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        auto& e = *static_cast<TonvelEditor*> (editor.get());

        // Nine chords give each bars value once; 500 repeat them many times with duplicate names.
        for (const int chords : { 9, 500 })
        {
            const auto block = extremeState (chords);
            p.setStateInformation (block.getData(), (int) block.getSize());
            e.catchUpWithRestore(); // what the editor's next action does: rows, buttons and steps from the restored song

            for (const bool modules : { true, false })
            {
                // Each restored song is shown in both modes.
                p.modulesEnabled = modules;

                for (int tick = 0; tick < 2; ++tick)
                {
                    EXPECT_TRUE (audio.waitForBlocks (1));
                    e.timerCallback();
                }

                e.createComponentSnapshot (e.getLocalBounds());
            }
        }

        // The song really arrived: the repeat counts near 2^31 expand only up to the bound.
        audio.stop();
        // The audio thread is stopped before the lock is taken and the timeline rebuilt, so the
        // size read cannot race a block.
        const juce::ScopedLock sl (p.dataLock);
        p.rebuildTimeline();
        // Exactly the bound, which shows that the huge repeat counts were expanded and capped
        // rather than dropped.
        EXPECT_EQ (p.timeline.size(), TonvelProcessor::maxTimelineEntries);
    }
}

TEST (Stress, HugeListsBuildBoundedRowsAndCommitsKeepTheRest)
{
    auto processor = makeProcessor (false);
    auto& p = *processor;

    juce::Array<Chord> chords;

    // 20000 chords named C0 to C19999, one bar each.
    for (int i = 0; i < 20000; ++i)
        chords.add ({ "C" + juce::String (i), 1.0 });

    juce::Array<Module> modules;
    // The module holds the first 5000 chords, C0 to C4999.
    modules.add ({ "Big", juce::Array<Chord> (chords.begin(), 5000) });
    juce::Array<Step> steps;

    for (int i = 0; i < 5000; ++i)
        steps.add ({ i % 2, 1 });

    p.setSingleChords (chords);
    p.setModules (modules);
    p.setArrangement (steps);

    TestPlayHead playHead;
    p.setPlayHead (&playHead);
    // A playing host position far into the song, with these huge lists loaded.
    playHead.set (1.0e6, true);

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    auto& e = *static_cast<TonvelEditor*> (editor.get());
    EXPECT_EQ (e.singleChordRows.size(), TonvelEditor::maxRowsShown);
    EXPECT_EQ (e.moduleChordRows.size(), TonvelEditor::maxRowsShown);
    EXPECT_EQ (e.stepModuleBoxes.size(), TonvelEditor::maxRowsShown);

    // One block and one timer tick in each mode.
    for (const bool moduleMode : { false, true })
    {
        p.modulesEnabled = moduleMode;
        runBlock (p);
        e.timerCallback();
    }

    e.createComponentSnapshot (e.getLocalBounds());

    // Committing the rows that are shown keeps the chords past them.
    e.singleChordRows[0]->chordEditor.setText ("First", false);
    e.commitSingleChordRows();
    const auto single = p.getSingleChords();
    // All 20000 chords remain: the commit overwrites the head with the shown rows and keeps the
    // rest.
    ASSERT_EQ (single.size(), chords.size());
    EXPECT_EQ (single.getFirst().name, "First");
    EXPECT_EQ (single.getLast().name, chords.getLast().name);

    // Removing shown row 1 (C1) leaves 4999 chords, with C2 moved to index 1 and C4999 still last.
    e.removeModuleChordRow (e.moduleChordRows[1]);
    const auto moduleChords = p.getModules()[0].chords;
    ASSERT_EQ (moduleChords.size(), 4999);
    EXPECT_EQ (moduleChords[1].name, "C2");
    EXPECT_EQ (moduleChords.getLast().name, "C4999");

    editor.reset();
    // playHead is declared after the processor and destroyed before it, so the processor's pointer
    // to it is cleared here.
    p.setPlayHead (nullptr);
}
