/*
 * Checks the state a new processor starts in and the rules of its data model. It covers the fixed
 * answers to host queries, the one stereo bus each way, getters that return copies, and which
 * setters mark the module timeline stale or rewind the standalone transport. It also checks that
 * prepareToPlay changes only the sample rate. Each instance takes its wrapper type at construction
 * from a ScopedWrapperType, and the timeline is rebuilt only under dataLock.
 */
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
juce::Array<Chord> chords (std::initializer_list<Chord> items) { return juce::Array<Chord> (items); }

// Checks the four 2-bar chords a new processor starts with. A failed ASSERT on the size ends only
// this helper; the calling test goes on.
void expectDefaultChords (const juce::Array<Chord>& list)
{
    ASSERT_EQ (list.size(), 4);
    const char* names[] = { "Cmaj7", "Am7", "Fmaj7", "G7" };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (list[i].name, names[i]);
        EXPECT_EQ (list[i].bars, 2.0);
    }
}

// The wrapper type holds only while the constructor runs, so the returned instance keeps whatever
// type it took then.
std::unique_ptr<TonvelProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    const ScopedWrapperType scope (type);
    return std::make_unique<TonvelProcessor>();
}
} // namespace

TEST (ProcessorModel, NewProcessorHoldsTheDefaultSongAndSettings)
{
    TonvelProcessor p;

    expectDefaultChords (p.getSingleChords());

    const auto modules = p.getModules();
    ASSERT_EQ (modules.size(), 1);
    EXPECT_EQ (modules[0].name, "Verse");
    expectDefaultChords (modules[0].chords);

    const auto arrangement = p.getArrangement();
    ASSERT_EQ (arrangement.size(), 1);
    // The default arrangement plays module 0 once.
    EXPECT_EQ (arrangement[0].moduleIndex, 0);
    EXPECT_EQ (arrangement[0].repeatCount, 1);

    EXPECT_FALSE (p.loop.load());
    EXPECT_EQ (p.numNext.load(), 1);
    EXPECT_FALSE (p.modulesEnabled.load());
    EXPECT_FALSE (p.transportPlaying.load());
    EXPECT_EQ (p.transportPositionBeats.load(), 0.0);
    EXPECT_EQ (p.transportBpm, 120.0);
    EXPECT_EQ (p.transportNumerator, 4);
    EXPECT_EQ (p.transportDenominator, 4);
    // 44100 Hz holds until prepareToPlay sets another rate.
    EXPECT_EQ (p.currentSampleRate, 44100.0);
    EXPECT_TRUE (p.timeline.isEmpty());
    // The timeline starts empty and marked stale; a block in module mode builds it.
    EXPECT_TRUE (p.timelineDirty);

    const auto state = p.getDisplayState();
    const DisplayState defaults;
    EXPECT_TRUE (state.currentChord.isEmpty());
    EXPECT_TRUE (state.currentModule.isEmpty());
    EXPECT_EQ (state.currentIndex, 0);
    EXPECT_EQ (state.stepIndex, -1);
    EXPECT_EQ (state.repeatIndex, 1);
    EXPECT_EQ (state.repeatCount, 1);
    EXPECT_EQ (state.entryCount, 0);
    EXPECT_EQ (state.beatInChord, 0.0);
    EXPECT_EQ (state.chordLengthBeats, 0.0);
    EXPECT_EQ (state.chordStartBeatInBar, 0);
    // The snapshot carries four upcoming slots even when none is filled; upcomingCount says how
    // many are in use.
    EXPECT_EQ (state.upcoming.size(), 4u);

    for (const auto& slot : state.upcoming)
    {
        EXPECT_TRUE (slot.chordName.isEmpty());
        EXPECT_TRUE (slot.moduleName.isEmpty());
        EXPECT_EQ (slot.lengthBeats, 0.0);
        EXPECT_EQ (slot.startBeatInBar, 0);
    }

    EXPECT_EQ (state.upcomingCount, 0);
    EXPECT_EQ (state.timeSigNumerator, 4);
    EXPECT_EQ (state.timeSigDenominator, 4);
    EXPECT_EQ (state.bpm, 120.0);
    EXPECT_FALSE (state.isPlaying);
    EXPECT_FALSE (state.isRecording);
    EXPECT_FALSE (state.hasPlayhead);
}

TEST (ProcessorModel, FixedAnswersAndBuses)
{
    TonvelProcessor p;
    EXPECT_EQ (p.getName(), "Tonvel");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_EQ (p.getBypassParameter(), nullptr);

    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);

    // Out-of-range program indices are taken as quietly as valid ones, and none of these calls
    // selects or names a program.
    for (const auto index : { 0, 1, -1, 99 })
    {
        p.setCurrentProgram (index);
        p.changeProgramName (index, "Renamed");
        EXPECT_EQ (p.getProgramName (index), "");
    }

    EXPECT_EQ (p.getCurrentProgram(), 0);

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabled());
}

TEST (ProcessorModel, ListsAreIndependentCopies)
{
    TonvelProcessor p;

    // The module's chords started as a copy of the single list and stay apart from it.
    p.setSingleChords (chords ({ { "E", 1.0 } }));
    expectDefaultChords (p.getModules()[0].chords);

    // Emptying the module's chords leaves the single list as it was.
    auto m = p.getModules();
    m.getReference (0).chords.clear();
    p.setModules (m);
    ASSERT_EQ (p.getSingleChords().size(), 1);
    EXPECT_EQ (p.getSingleChords()[0].name, "E");

    // A getter's copy changes nothing until it is written back.
    auto copy = p.getSingleChords();
    copy.getReference (0).name = "F#";
    copy.add ({ "B", 1.0 });
    EXPECT_EQ (p.getSingleChords()[0].name, "E");
    EXPECT_EQ (p.getSingleChords().size(), 1);

    // The arrangement getter also hands out a copy.
    auto steps = p.getArrangement();
    steps.getReference (0).repeatCount = 5;
    EXPECT_EQ (p.getArrangement()[0].repeatCount, 1);
}

TEST (ProcessorModel, SettersMarkTheTimelineAsTheWrapperTypeSays)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        const auto standalone = type == juce::AudioProcessor::wrapperType_Standalone;
        SCOPED_TRACE (standalone ? "standalone" : "VST3");

        auto p = makeProcessor (type);
        p->transportPlaying = true;
        p->transportPositionBeats = 7.5;

        // Rebuilds under dataLock, so each check starts from a timeline that is not stale.
        const auto markClean = [&p]
        {
            const juce::ScopedLock sl (p->dataLock);
            p->rebuildTimeline();
        };

        // A single-list write rewinds only the standalone transport, which keeps running; the timeline stays as it was.
        markClean();
        p->setSingleChords (chords ({ { "D", 1.0 } }));
        EXPECT_FALSE (p->timelineDirty);
        // Only the standalone transport rewinds to 0; the plug-in's stored position stays at 7.5.
        EXPECT_EQ (p->transportPositionBeats.load(), standalone ? 0.0 : 7.5);
        EXPECT_TRUE (p->transportPlaying.load());

        // Module and arrangement writes mark it stale even when nothing changes, also given the member itself.
        markClean();
        p->setModules (p->getModules());
        EXPECT_TRUE (p->timelineDirty);

        markClean();
        // Passing the member itself must not empty it: one module remains afterwards.
        p->setModules (p->modules);
        EXPECT_TRUE (p->timelineDirty);
        EXPECT_EQ (p->modules.size(), 1);

        markClean();
        p->setArrangement (p->getArrangement());
        EXPECT_TRUE (p->timelineDirty);

        markClean();
        p->setArrangement (p->arrangement);
        EXPECT_TRUE (p->timelineDirty);
        EXPECT_EQ (p->arrangement.size(), 1);
    }
}

TEST (ProcessorModel, PrepareToPlayChangesOnlyTheSampleRate)
{
    const ScopedWrapperType type (juce::AudioProcessor::wrapperType_Standalone);
    TonvelProcessor p;
    p.transportPositionBeats = 3.0;
    p.transportPlaying = true;
    // A zero-sample block publishes the snapshot at beat 3 without moving the transport.
    runBlock (p, 0);
    const auto before = p.getDisplayState();

    p.prepareToPlay (96000.0, 1024);
    EXPECT_EQ (p.currentSampleRate, 96000.0);
    EXPECT_EQ (p.transportPositionBeats.load(), 3.0);
    EXPECT_TRUE (p.transportPlaying.load());
    // Preparing does not republish the snapshot.
    EXPECT_EQ (p.getDisplayState().beatInChord, before.beatInChord);
    EXPECT_EQ (p.getSingleChords().size(), 4);

    // 960 samples at 96 kHz and 120 BPM is 0.02 beats.
    runBlock (p, 960);
    EXPECT_DOUBLE_EQ (p.transportPositionBeats.load(), 3.02);
}
