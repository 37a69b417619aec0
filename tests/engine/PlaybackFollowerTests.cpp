/*
 * Drives a chord-following processor one audio block at a time and checks the display snapshot
 * each block publishes. Most tests build a plug-in instance, set its host playhead, run one block
 * through follow and compare getDisplayState with worked values. The table of cases covers the
 * single chord list: position, loop, stop, count-in, time signature and tempo. Later tests cover
 * module mode, the standalone transport and audio and MIDI pass-through. In module mode,
 * rebuildTimeline flattens modules and arrangement steps into the entries that totalBeats and
 * findEntryAt search. The standalone transport advances by block length and ignores the host.
 */
#include "support/SnapshotChecks.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Each helper wraps a brace list in a juce::Array, so cases can spell songs, modules and
// arrangement steps inline.
juce::Array<Chord> chords (std::initializer_list<Chord> items) { return juce::Array<Chord> (items); }
juce::Array<Module> modules (std::initializer_list<Module> items) { return juce::Array<Module> (items); }
juce::Array<Step> steps (std::initializer_list<Step> items) { return juce::Array<Step> (items); }

// Matches the four chords a new processor starts with. Each is 2 bars, which at 4/4 is 8 beats, so
// Cmaj7 spans beats 0 to 8, Am7 8 to 16, Fmaj7 16 to 24 and G7 24 to 32.
const auto defaultSong = chords ({ { "Cmaj7", 2.0 }, { "Am7", 2.0 }, { "Fmaj7", 2.0 }, { "G7", 2.0 } });

/** A plug-in instance (not the standalone program) with a playhead the test moves. */
struct PluginFixture
{
    // The wrapper type is in force only while the constructor runs, and it makes this instance
    // follow the host playhead rather than its own transport.
    PluginFixture()
    {
        const ScopedWrapperType type (juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<TonvelProcessor>();
        processor->setPlayHead (&playHead);
    }

    // Moves the host playhead, runs one block and returns the snapshot that block published. The
    // defaults are stopped, not recording, 120 BPM, 4/4.
    DisplayState follow (double ppq, bool playing, bool recording = false, double bpm = 120.0, int numerator = 4, int denominator = 4)
    {
        playHead.set (ppq, playing, recording, bpm, numerator, denominator);
        runBlock (*processor);
        return processor->getDisplayState();
    }

    // Declared before processor, so it is destroyed after the processor that points to it.
    TestPlayHead playHead;
    std::unique_ptr<TonvelProcessor> processor;
};

// Builds an instance that runs its own transport. At 48 kHz and 120 BPM, a 480-sample block
// advances 480 / 48000 s × 2 beats/s = 0.02 beats.
std::unique_ptr<TonvelProcessor> makeStandalone (double sampleRate = 48000.0)
{
    const ScopedWrapperType type (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<TonvelProcessor>();
    processor->prepareToPlay (sampleRate, 480);
    return processor;
}

struct Slot
{
    const char* chord;
    double lengthBeats;
    int startBeat;
};

struct HostPosition
{
    double ppq;
    bool playing;
    bool recording = false;
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
};

// upcoming lists only the filled slots; any further slot in the snapshot's fixed array must be
// blank. Time signature and tempo default to a plain 4/4 host at 120 BPM.
struct Expected
{
    const char* chord;
    int index;
    double beatInChord;
    double lengthBeats;
    int startBeat;
    std::vector<Slot> upcoming;
    int numerator = 4;
    int denominator = 4;
    double bpm = 120.0;
};

// One table row: the song, loop flag and upcoming count to set, the host position, and the
// snapshot expected.
struct FollowerCase
{
    const char* what;
    juce::Array<Chord> song;
    bool loop;
    int numNext;
    HostPosition host;
    Expected expected;
};
} // namespace

//==============================================================================
TEST (PlaybackFollower, SingleListWorkedCases)
{
    // In 4/4, A and B last 4 beats each, so the song is 8 beats.
    const auto twoChords = chords ({ { "A", 1.0 }, { "B", 1.0 } });
    // A lasts 4 beats and B 2, so the 6-beat song does not end on a bar line.
    const auto barAndHalf = chords ({ { "A", 1.0 }, { "B", 0.5 } });
    // In 3/4, A spans beats 0 to 6, B spans 6 to 7 and C spans 7 to 13.
    const auto threeFour = chords ({ { "A", 2.0 }, { "B", 1.0 / 3.0 }, { "C", 2.0 } });

    // Take defaultSong: 9.0 lies in Am7, so beatInChord is 1.0, and stopped there it reads 0.0.
    // With loop, 42.5 wraps to 10.5, which is 2.5 beats into Am7. Without loop, 50.0 stays in G7,
    // 26 beats past its start. Beats per bar are numerator × 4 / denominator: 6/8 gives 3, and 0/8
    // falls back to 4/8, which gives 2.
    const std::vector<FollowerCase> cases {
        { "inside the second chord, two upcoming", defaultSong, false, 2, { 9.0, true }, { "Am7", 1, 1.0, 8.0, 0, { { "Fmaj7", 8.0, 0 }, { "G7", 8.0, 0 } } } },
        { "stopped inside the second chord", defaultSong, false, 2, { 9.0, false }, { "Am7", 1, 0.0, 8.0, 0, { { "Fmaj7", 8.0, 0 }, { "G7", 8.0, 0 } } } },
        { "exactly on a boundary belongs to the later chord", defaultSong, false, 1, { 8.0, true }, { "Am7", 1, 0.0, 8.0, 0, { { "Fmaj7", 8.0, 0 } } } },
        { "just before a boundary", defaultSong, false, 1, { 7.75, true }, { "Cmaj7", 0, 7.75, 8.0, 0, { { "Am7", 8.0, 0 } } } },
        { "the song's end wraps with loop", defaultSong, true, 1, { 32.0, true }, { "Cmaj7", 0, 0.0, 8.0, 0, { { "Am7", 8.0, 0 } } } },
        { "past the end wraps with loop", defaultSong, true, 1, { 42.5, true }, { "Am7", 1, 2.5, 8.0, 0, { { "Fmaj7", 8.0, 0 } } } },
        { "the song's end without loop keeps the last chord", defaultSong, false, 1, { 32.0, true }, { "G7", 3, 8.0, 8.0, 0, {} } },
        { "far past the end without loop", defaultSong, false, 3, { 50.0, true }, { "G7", 3, 26.0, 8.0, 0, {} } },
        { "stopped at the end with loop shows the start", defaultSong, true, 1, { 32.0, false }, { "Cmaj7", 0, 0.0, 8.0, 0, { { "Am7", 8.0, 0 } } } },
        { "stopped past the end with loop", defaultSong, true, 1, { 41.0, false }, { "Am7", 1, 0.0, 8.0, 0, { { "Fmaj7", 8.0, 0 } } } },
        { "count-in is never wrapped", defaultSong, true, 1, { -2.0, true }, { "Cmaj7", 0, -2.0, 8.0, 0, { { "Am7", 8.0, 0 } } } },
        { "count-in stopped with loop", defaultSong, true, 1, { -2.0, false }, { "Cmaj7", 0, 0.0, 8.0, 0, { { "Am7", 8.0, 0 } } } },
        { "recording alone moves", defaultSong, false, 1, { 17.5, false, true }, { "Fmaj7", 2, 1.5, 8.0, 0, { { "G7", 8.0, 0 } } } },
        { "last chord with loop cycles the upcoming list", twoChords, true, 3, { 5.0, true }, { "B", 1, 1.0, 4.0, 0, { { "A", 4.0, 0 }, { "B", 4.0, 0 }, { "A", 4.0, 0 } } } },
        { "last chord without loop has no upcoming", twoChords, false, 3, { 5.0, true }, { "B", 1, 1.0, 4.0, 0, {} } },
        { "start beats continue past the song's end", barAndHalf, true, 2, { 0.0, true }, { "A", 0, 0.0, 4.0, 0, { { "B", 2.0, 0 }, { "A", 4.0, 2 } } } },
        { "the wrapped first chord starts on beat 0", barAndHalf, true, 2, { 6.0, true }, { "A", 0, 0.0, 4.0, 0, { { "B", 2.0, 0 }, { "A", 4.0, 2 } } } },
        { "a half-bar chord starts mid-bar", barAndHalf, false, 1, { 4.5, true }, { "B", 1, 0.5, 2.0, 0, {} } },
        { "a negative start counts back from the bar's end", chords ({ { "A", -0.25 }, { "B", 1.0 } }), false, 1, { 0.0, true }, { "B", 1, 1.0, 4.0, 3, {} } },
        { "more than four upcoming fills four", twoChords, true, 7, { 0.0, true }, { "A", 0, 0.0, 4.0, 0, { { "B", 4.0, 0 }, { "A", 4.0, 0 }, { "B", 4.0, 0 }, { "A", 4.0, 0 } } } },
        { "an upcoming count below 1 fills none", twoChords, true, 0, { 0.0, true }, { "A", 0, 0.0, 4.0, 0, {} } },
        { "3/4: a 2-bar chord lasts 6 beats", threeFour, false, 1, { 3.0, true, false, 100.0, 3, 4 }, { "A", 0, 3.0, 6.0, 0, { { "B", 1.0, 0 } }, 3, 4, 100.0 } },
        { "3/4: a chord starting at beat 7 starts on beat 1", threeFour, false, 1, { 7.5, true, false, 100.0, 3, 4 }, { "C", 2, 0.5, 6.0, 1, {}, 3, 4, 100.0 } },
        { "0/8: numerator falls back to 4, 2 beats a bar", defaultSong, false, 1, { 5.0, true, false, 120.0, 0, 8 }, { "Am7", 1, 1.0, 4.0, 0, { { "Fmaj7", 4.0, 0 } }, 4, 8 } },
        { "negative denominator falls back alone", defaultSong, false, 1, { 5.0, true, false, 120.0, 3, -1 }, { "Cmaj7", 0, 5.0, 6.0, 0, { { "Am7", 6.0, 0 } }, 3, 4 } },
        { "6/8: 3 beats a bar", defaultSong, false, 1, { 6.0, true, false, 120.0, 6, 8 }, { "Am7", 1, 0.0, 6.0, 0, { { "Fmaj7", 6.0, 0 } }, 6, 8 } },
        { "tempo 0 reads as 120", defaultSong, false, 1, { 1.0, true, false, 0.0 }, { "Cmaj7", 0, 1.0, 8.0, 0, { { "Am7", 8.0, 0 } } } },
        { "negative tempo reads as 120", defaultSong, false, 1, { 1.0, true, false, -90.0 }, { "Cmaj7", 0, 1.0, 8.0, 0, { { "Am7", 8.0, 0 } } } },
        { "a host tempo is published", defaultSong, false, 1, { 1.0, true, false, 93.5 }, { "Cmaj7", 0, 1.0, 8.0, 0, { { "Am7", 8.0, 0 } }, 4, 4, 93.5 } },
    };

    // A fresh fixture per case keeps what one case published out of the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        PluginFixture f;
        f.processor->setSingleChords (c.song);
        f.processor->loop = c.loop;
        f.processor->numNext = c.numNext;

        const auto state = f.follow (c.host.ppq, c.host.playing, c.host.recording, c.host.bpm, c.host.numerator, c.host.denominator);
        const auto& e = c.expected;
        // A recording host counts as moving even when stopped, which is why the recording-only
        // case at 17.5 reads 1.5 beats into Fmaj7 rather than 0.
        const auto moving = c.host.playing || c.host.recording;

        EXPECT_EQ (state.currentChord, e.chord);
        // Single-list mode reports no module and no step, and one pass of a single repeat.
        EXPECT_EQ (state.currentModule, "");
        EXPECT_EQ (state.currentIndex, e.index);
        EXPECT_EQ (state.stepIndex, -1);
        EXPECT_EQ (state.repeatIndex, 1);
        EXPECT_EQ (state.repeatCount, 1);
        // entryCount is the song's chord count, not the number of upcoming slots.
        EXPECT_EQ (state.entryCount, c.song.size());
        EXPECT_DOUBLE_EQ (state.beatInChord, e.beatInChord);
        EXPECT_DOUBLE_EQ (state.chordLengthBeats, e.lengthBeats);
        // In the negative-start case, B starts at beat -1, which counts back to beat 3 of a 4-beat
        // bar. In barAndHalf, the wrapped A follows B at beat 6, not 0, so its start beat is 6 mod
        // 4 = 2.
        EXPECT_EQ (state.chordStartBeatInBar, e.startBeat);
        EXPECT_EQ (state.timeSigNumerator, e.numerator);
        EXPECT_EQ (state.timeSigDenominator, e.denominator);
        // A tempo at or below zero is published as 120, while a positive host tempo such as 93.5
        // passes through.
        EXPECT_EQ (state.bpm, e.bpm);
        EXPECT_EQ (state.isPlaying, c.host.playing && moving);
        EXPECT_EQ (state.isRecording, c.host.recording && moving);
        EXPECT_TRUE (state.hasPlayhead);

        // With more than four requested the count stays at four, and with fewer than one it is
        // zero.
        ASSERT_EQ (state.upcomingCount, (int) e.upcoming.size());

        // Walks every slot of the fixed array, not only the filled ones, so that leftovers from a
        // longer list would show.
        for (size_t i = 0; i < state.upcoming.size(); ++i)
        {
            SCOPED_TRACE ("upcoming slot " + std::to_string (i));
            const auto& slot = state.upcoming[i];

            if (i < e.upcoming.size())
            {
                EXPECT_EQ (slot.chordName, e.upcoming[i].chord);
                EXPECT_DOUBLE_EQ (slot.lengthBeats, e.upcoming[i].lengthBeats);
                EXPECT_EQ (slot.startBeatInBar, e.upcoming[i].startBeat);
            }
            else
            {
                EXPECT_TRUE (slot.chordName.isEmpty());
                EXPECT_EQ (slot.lengthBeats, 0.0);
                EXPECT_EQ (slot.startBeatInBar, 0);
            }

            EXPECT_TRUE (slot.moduleName.isEmpty());
        }
    }
}

TEST (PlaybackFollower, StartBeatInBarRoundsAndReducesByTheNumerator)
{
    // A chord starting at beat 3.6 of a 4/4 bar rounds to 4, which is beat 0 of the next bar.
    PluginFixture f;
    // At 4/4 the chords last 3.6, 4, 2.4 and 4 beats and start at beats 0, 3.6, 7.6 and 10.
    f.processor->setSingleChords (chords ({ { "A", 0.9 }, { "B", 1.0 }, { "C", 0.6 }, { "D", 1.0 } }));
    f.processor->numNext = 3;

    const auto state = f.follow (0.0, true);
    ASSERT_EQ (state.upcomingCount, 3);
    EXPECT_EQ (state.upcoming[0].startBeatInBar, 0); // 3.6
    EXPECT_EQ (state.upcoming[1].startBeatInBar, 0); // 7.6 -> 3.6 -> 4 -> 0
    EXPECT_EQ (state.upcoming[2].startBeatInBar, 2); // 10.0 -> 2.0

    // Halves round away from zero: a start at beat 2.5 of the bar is beat 3.
    f.processor->setSingleChords (chords ({ { "A", 0.625 }, { "B", 1.0 } }));
    // A lasts 2.5 beats, so B starts at beat 2.5, which rounds to 3.
    EXPECT_EQ (f.follow (0.0, true).upcoming[0].startBeatInBar, 3);
}

TEST (PlaybackFollower, StoppedPastTheEndWithoutLoopPublishesTheFinishedSnapshot)
{
    PluginFixture f;
    f.processor->numNext = 3;
    f.follow (9.0, true, false, 97.0, 3, 4); // leave chord fields that the finished snapshot must clear

    // Stopped at 32.0 without loop is at the end of the 32-beat song. The chord fields and
    // upcoming slots left by the 3/4 block are cleared, while tempo and time signature come from
    // this block.
    const auto state = f.follow (32.0, false, false, 88.0, 4, 4);

    // A default snapshot, so every field not set here must hold its default value.
    DisplayState expected;
    expected.currentChord = "";
    expected.entryCount = 4;
    expected.bpm = 88.0;
    expected.hasPlayhead = true;
    expectSameSnapshot (state, expected);

    // Just before the end it is still the last chord.
    EXPECT_EQ (f.follow (31.5, false).currentChord, "G7");
}

TEST (PlaybackFollower, PlayheadMissingOrWithoutPositionOnlyClearsHasPlayhead)
{
    PluginFixture f;
    f.processor->numNext = 2;
    const auto before = f.follow (9.0, true, false, 100.0, 3, 4);
    ASSERT_EQ (before.currentChord, "Am7");

    // An empty position has neither a ppq nor a playing flag. The block keeps the previous
    // snapshot and clears only hasPlayhead.
    f.playHead.info = {};
    runBlock (*f.processor);
    auto expected = before;
    expected.hasPlayhead = false;
    expectSameSnapshot (f.processor->getDisplayState(), expected);

    // Republishes the full snapshot first, so that the detached-playhead check starts again from
    // hasPlayhead true.
    f.follow (9.0, true, false, 100.0, 3, 4);
    f.processor->setPlayHead (nullptr);
    runBlock (*f.processor);
    expectSameSnapshot (f.processor->getDisplayState(), expected);
}

TEST (PlaybackFollower, PositionWithoutOptionalFieldsFallsBack)
{
    PluginFixture f;
    // Only the playing flag is set; ppq, tempo and time signature are all absent.
    juce::AudioPlayHead::PositionInfo bare;
    bare.setIsPlaying (true);
    f.playHead.info = bare;
    runBlock (*f.processor);

    const auto state = f.processor->getDisplayState();
    EXPECT_TRUE (state.hasPlayhead);
    EXPECT_EQ (state.bpm, 120.0);
    EXPECT_EQ (state.timeSigNumerator, 4);
    EXPECT_EQ (state.timeSigDenominator, 4);
    EXPECT_EQ (state.currentChord, "Cmaj7");
    EXPECT_EQ (state.beatInChord, 0.0);
    EXPECT_TRUE (state.isPlaying);
}

TEST (PlaybackFollower, EmptySequencePublishesTheTransportAndNoChord)
{
    // One way to empty the sequence; moduleMode says which list the processor follows while it is
    // emptied.
    struct EmptyCase
    {
        const char* what;
        bool moduleMode;
        std::function<void (TonvelProcessor&)> empty;
    };

    // The last two cases still hold steps, but none of them yields an entry: their modules are
    // empty, or they use indices 3 and -1, which name no module beside the single default one.
    const EmptyCase songs[] = {
        { "an empty single list", false, [] (TonvelProcessor& p)
          { p.setSingleChords ({}); } },
        { "module mode without steps", true, [] (TonvelProcessor& p)
          { p.setArrangement ({}); } },
        { "module mode playing only empty modules", true, [] (TonvelProcessor& p)
          {
              p.setModules (modules ({ { "Verse", {} }, { "Chorus", {} } }));
              p.setArrangement (steps ({ { 0, 2 }, { 1, 1 } }));
          } },
        { "module mode whose steps name missing modules", true, [] (TonvelProcessor& p)
          { p.setArrangement (steps ({ { 3, 1 }, { -1, 2 } })); } },
    };

    for (const auto standalone : { false, true })
    {
        for (const auto editHoldsTheSong : { false, true })
        {
            for (const auto& song : songs)
            {
                SCOPED_TRACE (std::string (standalone ? "standalone, " : "plug-in, ") + (editHoldsTheSong ? "an edit holding the song, " : "") + song.what);

                PluginFixture f;

                if (standalone)
                {
                    // The replacement follows its own transport, set to 70 BPM in 5/8 and playing.
                    // The fixture's playhead is never attached to it, so host values reach only
                    // the plug-in.
                    f.processor = makeStandalone();
                    f.processor->transportBpm = 70.0;
                    f.processor->transportNumerator = 5;
                    f.processor->transportDenominator = 8;
                    f.processor->transportPlaying = true;
                }

                f.processor->numNext = 3;
                f.processor->modulesEnabled = song.moduleMode;

                // Something of the old song is on show first, with upcoming chords and in module mode a step.
                const auto before = f.follow (9.0, true, false, 70.0, 5, 8);
                ASSERT_TRUE (before.currentChord.isNotEmpty());
                ASSERT_GT (before.upcomingCount, 0);
                // The default arrangement has one step, so module mode shows step 0; single-list
                // mode reports -1.
                ASSERT_EQ (before.stepIndex, song.moduleMode ? 0 : -1);

                song.empty (*f.processor);

                // A new tempo tells the block's transport part from the one before.
                f.playHead.set (20.0, false, true, 100.0, 5, 8);
                // The standalone instance ignores the host, so its own tempo must change too.
                f.processor->transportBpm = 100.0;

                if (editHoldsTheSong)
                {
                    // The block publishes its transport part at once and the rest after the edit.
                    const juce::ScopedLock held (f.processor->dataLock);
                    // The block runs on its own thread while this thread holds dataLock, so it can
                    // publish only the part that needs no lock.
                    std::thread audio ([&]
                                       { runBlock (*f.processor); });

                    // A bounded wait, so a block that never publishes its transport part fails the
                    // checks instead of hanging.
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

                    while (f.processor->getDisplayState().bpm != 100.0 && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::yield();

                    // The chord part still shows the old song, because the block is waiting for
                    // the lock.
                    EXPECT_EQ (f.processor->getDisplayState().currentChord, before.currentChord);

                    // Releases dataLock for the rest of this scope so the block can finish. The
                    // thread is joined before the lock is retaken at scope end.
                    const juce::ScopedUnlock release (f.processor->dataLock);
                    audio.join();
                }
                else
                {
                    runBlock (*f.processor);
                }

                // Both runs end with a default chord part. isPlaying comes from the standalone
                // transport, and isRecording from the host, which is recording while stopped.
                DisplayState expected;
                expected.bpm = 100.0;
                expected.timeSigNumerator = 5;
                expected.timeSigDenominator = 8;
                expected.isPlaying = standalone;
                expected.isRecording = ! standalone;
                expected.hasPlayhead = true;
                expectSameSnapshot (f.processor->getDisplayState(), expected);
            }
        }
    }
}

TEST (PlaybackFollower, ChordsComingBackAfterAnEmptySongAreFollowedAfresh)
{
    // The same lengths under new names, then new lengths: nothing of the song before the gap is shown.
    PluginFixture f;
    f.processor->numNext = 2;
    // With numNext 2, the second slot after Am7 is G7, so later checks can tell old names from new
    // ones.
    EXPECT_EQ (f.follow (9.0, true).upcoming[1].chordName, "G7");

    f.processor->setSingleChords ({});
    EXPECT_EQ (f.follow (9.0, true).entryCount, 0);

    f.processor->setSingleChords (chords ({ { "D", 2.0 }, { "E", 2.0 }, { "F", 2.0 }, { "G", 2.0 } }));
    // Same lengths as before, so only the names show whether the snapshot was rebuilt from the new
    // song.
    auto state = f.follow (9.0, true);
    EXPECT_EQ (state.currentChord, "E");
    EXPECT_EQ (state.upcoming[0].chordName, "F");
    EXPECT_EQ (state.upcoming[1].chordName, "G");
    EXPECT_EQ (state.entryCount, 4);

    f.processor->setSingleChords ({});
    f.follow (9.0, true);
    f.processor->setSingleChords (chords ({ { "D", 1.0 }, { "E", 3.0 } }));
    // D lasts 4 beats and E lasts 12, so 9.0 lies 5 beats into E, which starts on beat 4, beat 0
    // of its bar. E is last and loop is off, so nothing is upcoming.
    state = f.follow (9.0, true);
    EXPECT_EQ (state.currentChord, "E");
    EXPECT_EQ (state.beatInChord, 5.0);
    EXPECT_EQ (state.chordStartBeatInBar, 0);
    EXPECT_EQ (state.upcomingCount, 0);

    // In module mode the timeline empties and fills again the same way.
    f.processor->modulesEnabled = true;
    EXPECT_EQ (f.follow (9.0, true).currentChord, "Am7");
    f.processor->setArrangement ({});
    EXPECT_EQ (f.follow (9.0, true).currentChord, "");
    // Intro plays once with four 8-beat chords, so 9.0 lies in Y.
    f.processor->setModules (modules ({ { "Intro", chords ({ { "X", 2.0 }, { "Y", 2.0 }, { "Z", 2.0 }, { "W", 2.0 } }) } }));
    f.processor->setArrangement (steps ({ { 0, 1 } }));
    state = f.follow (9.0, true);
    EXPECT_EQ (state.currentChord, "Y");
    EXPECT_EQ (state.currentModule, "Intro");
    EXPECT_EQ (state.stepIndex, 0);
    EXPECT_EQ (state.upcoming[0].chordName, "Z");
}

TEST (PlaybackFollower, ZeroLengthSongNeverWrapsOrFinishes)
{
    PluginFixture f;
    // Both chords last zero beats, so the song's length is 0.
    f.processor->setSingleChords (chords ({ { "A", 0.0 }, { "B", 0.0 } }));
    f.processor->loop = true;

    // Both entries start at or before 5.0; the later one, B, is chosen, and beatInChord is the
    // full 5.0.
    auto state = f.follow (5.0, true);
    EXPECT_EQ (state.currentChord, "B");
    EXPECT_EQ (state.beatInChord, 5.0);

    f.processor->loop = false;
    // Stopped past a zero-length end without loop still shows B rather than the finished snapshot.
    state = f.follow (5.0, false);
    EXPECT_EQ (state.currentChord, "B");

    EXPECT_EQ (f.follow (-1.0, true).currentChord, "A");
}

//==============================================================================
TEST (PlaybackFollower, TimelineFlattensTheArrangementAndSkipsMissingModules)
{
    PluginFixture f;
    auto& p = *f.processor;
    p.setModules (modules ({ { "Verse", chords ({ { "A", 1.0 }, { "B", 1.0 } }) }, { "Empty", {} } }));
    // Only steps 0 and 2 yield entries, six in all, and these keep their own arrangement indices.
    // Modules 5 and -1 do not exist, and Empty has no chords.
    p.setArrangement (steps ({ { 0, 2 }, { 5, 1 }, { 0, 1 }, { -1, 3 }, { 1, 4 } }));

    {
        // The timeline is rebuilt and read under dataLock, the same lock the block waits for.
        const juce::ScopedLock sl (p.dataLock);
        p.rebuildTimeline();
        EXPECT_FALSE (p.timelineDirty);

        struct Row
        {
            const char* chord;
            int step, repeat, count;
        };
        const std::vector<Row> expected { { "A", 0, 1, 2 }, { "B", 0, 1, 2 }, { "A", 0, 2, 2 }, { "B", 0, 2, 2 }, { "A", 2, 1, 1 }, { "B", 2, 1, 1 } };

        ASSERT_EQ (p.timeline.size(), (int) expected.size());

        for (int i = 0; i < p.timeline.size(); ++i)
        {
            SCOPED_TRACE ("entry " + std::to_string (i));
            const auto& entry = p.timeline.getReference (i);
            const auto& row = expected[(size_t) i];
            EXPECT_EQ (entry.chordName, row.chord);
            EXPECT_EQ (entry.bars, 1.0);
            EXPECT_EQ (entry.moduleName, "Verse");
            EXPECT_EQ (entry.stepIndex, row.step);
            EXPECT_EQ (entry.repeatIndex, row.repeat);
            EXPECT_EQ (entry.repeatCount, row.count);
        }
    }

    // The same sequence drives the snapshot in module mode.
    p.modulesEnabled = true;
    p.numNext = 4;
    // Each entry lasts 4 beats, so 9.0 lies in entry 2, the first A of Verse's second repeat.
    auto state = f.follow (9.0, true);
    EXPECT_EQ (state.currentChord, "A");
    EXPECT_EQ (state.currentModule, "Verse");
    EXPECT_EQ (state.currentIndex, 2);
    EXPECT_EQ (state.stepIndex, 0);
    EXPECT_EQ (state.repeatIndex, 2);
    EXPECT_EQ (state.repeatCount, 2);
    EXPECT_EQ (state.entryCount, 6);
    // Without loop, only entries 3 to 5 follow, so a request for four yields three.
    ASSERT_EQ (state.upcomingCount, 3);
    EXPECT_EQ (state.upcoming[0].chordName, "B");
    EXPECT_EQ (state.upcoming[0].moduleName, "Verse");
    EXPECT_EQ (state.upcoming[2].chordName, "B");

    // 17.0 falls in entry 4, the A of arrangement step 2, which plays once.
    state = f.follow (17.0, true);
    EXPECT_EQ (state.currentIndex, 4);
    EXPECT_EQ (state.stepIndex, 2);
    EXPECT_EQ (state.repeatIndex, 1);
    EXPECT_EQ (state.repeatCount, 1);
}

TEST (PlaybackFollower, RepeatCountsBelowOnePlayOnce)
{
    for (const auto count : { 0, -3, std::numeric_limits<int>::min() })
    {
        SCOPED_TRACE (count);
        PluginFixture f;
        auto& p = *f.processor;
        p.setArrangement (steps ({ { 0, count } }));
        p.modulesEnabled = true;

        const auto state = f.follow (1.0, true);
        // The default Verse module holds four chords, so a single pass yields four entries.
        EXPECT_EQ (state.entryCount, 4);
        EXPECT_EQ (state.repeatCount, 1);
        EXPECT_EQ (state.repeatIndex, 1);

        const juce::ScopedLock sl (p.dataLock);
        ASSERT_EQ (p.timeline.size(), 4);
        EXPECT_EQ (p.timeline.getLast().repeatCount, 1);
    }
}

TEST (PlaybackFollower, TimelineIsRebuiltOnlyInModuleModeAfterAChange)
{
    PluginFixture f;
    auto& p = *f.processor;

    // Single-list blocks leave a stale timeline alone.
    f.follow (1.0, true);
    // Blocks in single-list mode never rebuild, so the timeline stays empty and marked stale.
    EXPECT_TRUE (p.timelineDirty);
    EXPECT_TRUE (p.timeline.isEmpty());

    p.modulesEnabled = true;
    EXPECT_EQ (f.follow (1.0, true).currentModule, "Verse");
    EXPECT_FALSE (p.timelineDirty);
    EXPECT_EQ (p.timeline.size(), 4);

    // Replacing the modules marks the timeline stale at once. The next module-mode block rebuilds
    // it with Chorus's single chord.
    p.setModules (modules ({ { "Chorus", chords ({ { "E", 1.0 } }) } }));
    EXPECT_TRUE (p.timelineDirty);
    const auto state = f.follow (1.0, true);
    EXPECT_EQ (state.currentChord, "E");
    EXPECT_EQ (state.currentModule, "Chorus");
    EXPECT_EQ (p.timeline.size(), 1);

    // Single-list writes do not mark it stale; module mode keeps playing the timeline.
    p.setSingleChords (chords ({ { "X", 1.0 } }));
    EXPECT_FALSE (p.timelineDirty);
    // Module mode still shows E from the timeline, not X from the single list.
    EXPECT_EQ (f.follow (1.0, true).currentChord, "E");
}

TEST (PlaybackFollower, HugeRepeatCountIsCappedRatherThanExhaustingMemory)
{
    PluginFixture f;
    auto& p = *f.processor;
    // INT_MAX passes of four chords are cut off at maxTimelineEntries, and entryCount equals the
    // cap exactly.
    p.setArrangement (steps ({ { 0, std::numeric_limits<int>::max() }, { 0, 1 } }));
    p.modulesEnabled = true;

    const auto state = f.follow (1.0, true);
    EXPECT_EQ (state.entryCount, TonvelProcessor::maxTimelineEntries);
    EXPECT_EQ (state.currentChord, "Cmaj7");
    // The capped rebuild still clears the stale flag.
    EXPECT_FALSE (p.timelineDirty);
}

TEST (PlaybackFollower, TotalBeatsAndFindEntryAtOnTheirOwn)
{
    juce::Array<TimelineEntry> seq;
    EXPECT_EQ (TonvelProcessor::totalBeats (seq, 4.0), 0.0);

    double inside = -1.0, start = -1.0;
    // Searching an empty sequence returns index 0 and sets both outputs to 0.
    EXPECT_EQ (TonvelProcessor::findEntryAt (seq, 3.0, 4.0, inside, start), 0);
    EXPECT_EQ (inside, 0.0);
    EXPECT_EQ (start, 0.0);

    // Fractional bars at 3.5 beats per bar, whose sums are not exact in binary.
    seq.add ({ "A", 0.1, {}, 0, 0, 0 });
    seq.add ({ "B", 0.2, {}, 0, 0, 0 });
    seq.add ({ "C", 0.3, {}, 0, 0, 0 });

    // The end of the last entry and the total agree exactly, so the end itself is "at or past" the end.
    const auto total = TonvelProcessor::totalBeats (seq, 3.5);
    // The total comes from the same running sum as each start, so a position equal to it returns
    // the last entry rather than one past the end.
    EXPECT_EQ (TonvelProcessor::findEntryAt (seq, total, 3.5, inside, start), 2);
    EXPECT_EQ (start + 0.3 * 3.5, total);
    EXPECT_EQ (inside, total - start);
    EXPECT_EQ (TonvelProcessor::findEntryAt (seq, std::nextafter (total, 0.0), 3.5, inside, start), 2);
    // The first entry starts at 0, so a negative position lands there with inside equal to the
    // position.
    EXPECT_EQ (TonvelProcessor::findEntryAt (seq, -0.5, 3.5, inside, start), 0);
    EXPECT_EQ (inside, -0.5);
}

//==============================================================================
TEST (PlaybackFollower, StandaloneTransportAdvancesByTheBlockAndIgnoresTheHost)
{
    auto p = makeStandalone (48000.0);
    TestPlayHead hostPlayHead;
    // The host reports recording at beat 20, 60 BPM, 3/8; none of this may show.
    hostPlayHead.set (20.0, true, true, 60.0, 3, 8);
    p->setPlayHead (&hostPlayHead);

    // A stopped transport does not advance, yet the block still publishes Cmaj7.
    runBlock (*p, 480);
    EXPECT_EQ (p->transportPositionBeats.load(), 0.0);
    auto state = p->getDisplayState();
    EXPECT_FALSE (state.isPlaying);
    EXPECT_EQ (state.currentChord, "Cmaj7");

    p->transportPlaying = true;
    runBlock (*p, 480);
    EXPECT_DOUBLE_EQ (p->transportPositionBeats.load(), 0.02);
    state = p->getDisplayState();
    EXPECT_DOUBLE_EQ (state.beatInChord, 0.02);
    EXPECT_TRUE (state.isPlaying);
    EXPECT_FALSE (state.isRecording);
    EXPECT_TRUE (state.hasPlayhead);
    // Tempo and time signature are the transport's defaults, not the host's values.
    EXPECT_EQ (state.bpm, 120.0);
    EXPECT_EQ (state.timeSigNumerator, 4);
    EXPECT_EQ (state.timeSigDenominator, 4);

    runBlock (*p, 480);
    EXPECT_DOUBLE_EQ (p->transportPositionBeats.load(), 0.04);

    // Before any preparation the transport runs at 44.1 kHz.
    const ScopedWrapperType type (juce::AudioProcessor::wrapperType_Standalone);
    // Never prepared, so it uses the 44100 Hz default: 441 samples is 0.01 s, which is again 0.02
    // beats.
    TonvelProcessor unprepared;
    unprepared.transportPlaying = true;
    runBlock (unprepared, 441);
    EXPECT_DOUBLE_EQ (unprepared.transportPositionBeats.load(), 0.02);
}

TEST (PlaybackFollower, StandaloneWrapsItsOwnPositionOnlyWhileMoving)
{
    auto p = makeStandalone();
    p->loop = true;

    // Stopped past the end: shown wrapped, stored position untouched.
    p->transportPositionBeats = 41.0;
    runBlock (*p, 480);
    EXPECT_EQ (p->getDisplayState().currentChord, "Am7");
    EXPECT_EQ (p->transportPositionBeats.load(), 41.0);

    // Playing onto the end: the stored position wraps to the start as well.
    p->transportPlaying = true;
    p->transportPositionBeats = 32.0;
    // A zero-sample block adds nothing, so any change in the stored position comes from the wrap
    // alone.
    runBlock (*p, 0);
    EXPECT_EQ (p->transportPositionBeats.load(), 0.0);
    EXPECT_EQ (p->getDisplayState().currentChord, "Cmaj7");

    p->transportPositionBeats = 41.0;
    runBlock (*p, 0);
    // 41.0 wraps by one 32-beat song to 9.0, one beat into Am7.
    EXPECT_EQ (p->transportPositionBeats.load(), 9.0);
    EXPECT_EQ (p->getDisplayState().beatInChord, 1.0);

    // Without loop it runs on past the end, and stopped there the song is finished.
    p->loop = false;
    p->transportPositionBeats = 40.0;
    runBlock (*p, 480);
    EXPECT_DOUBLE_EQ (p->transportPositionBeats.load(), 40.02);
    EXPECT_EQ (p->getDisplayState().currentChord, "G7");

    p->transportPlaying = false;
    // A stopped block leaves the position at 40.02, and past the end without loop it publishes the
    // finished snapshot.
    runBlock (*p, 480);
    EXPECT_DOUBLE_EQ (p->transportPositionBeats.load(), 40.02);
    EXPECT_EQ (p->getDisplayState().currentChord, "");
    EXPECT_EQ (p->getDisplayState().entryCount, 4);
}

//==============================================================================
TEST (PlaybackFollower, AudioAndMidiPassThroughUntouched)
{
    PluginFixture f;
    f.playHead.set (3.0, true);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::Random random (7);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    buffer.setSample (0, 5, std::numeric_limits<float>::denorm_min()); // must survive the flush-to-zero block
    const juce::AudioBuffer<float> original (buffer);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);

    f.processor->processBlock (buffer, midi);

    // A bitwise comparison, so even the denormal sample must come back unchanged.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), original.getReadPointer (ch), 64 * sizeof (float)), 0);

    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOn());
}

TEST (PlaybackFollower, OutputsWithoutAnInputAreClearedOnEveryPath)
{
    // Three routes through processBlock: following a playing host, a plug-in with no playhead, and
    // the standalone transport.
    enum class Path
    {
        playing,
        noPlayhead,
        standalone
    };

    for (const auto path : { Path::playing, Path::noPlayhead, Path::standalone })
    {
        SCOPED_TRACE ((int) path);

        std::unique_ptr<TonvelProcessor> p;
        TestPlayHead playHead;

        if (path == Path::standalone)
        {
            p = makeStandalone();
        }
        else
        {
            const ScopedWrapperType type (juce::AudioProcessor::wrapperType_VST3);
            p = std::make_unique<TonvelProcessor>();

            if (path == Path::playing)
            {
                playHead.set (5.0, true);
                p->setPlayHead (&playHead);
            }
        }

        // Two inputs feed four outputs, so output channels 2 and 3 have no input behind them.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::quadraphonic());
        ASSERT_TRUE (p->setBusesLayout (layout));
        ASSERT_EQ (p->getTotalNumInputChannels(), 2);
        ASSERT_EQ (p->getTotalNumOutputChannels(), 4);

        juce::AudioBuffer<float> buffer (4, 100);
        juce::Random random (11);

        // Values between 0.5 and 1.5, so no left-over sample can pass for silence.
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < 100; ++i)
                buffer.setSample (ch, i, random.nextFloat() + 0.5f);

        const juce::AudioBuffer<float> original (buffer);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);

        // Channels that have an input pass through bit for bit; the others must be zero on every
        // route.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), original.getReadPointer (ch), 100 * sizeof (float)), 0);

        for (int ch = 2; ch < 4; ++ch)
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << "channel " << ch << " sample " << i;
    }
}
