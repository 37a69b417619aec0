/*
 * Runs 20000 blocks against a seeded random stream of edits to the chords, modules, arrangement,
 * loop, numNext, metre and host position. After each block, the published DisplayState is compared
 * field by field with expectedSnapshot, which works the snapshot out again from the current
 * timeline using the processor's own totalBeats and findEntryAt. asSequence turns the single chord
 * list into timeline entries for that comparison. sameSnapshot names the first field that differs.
 * Doubles are compared by their bits, so a cached sum that rounds differently from a fresh one
 * fails.
 */
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// The follower keeps chord ends and upcoming slots between blocks. These tests
// hold every published snapshot against one worked out from scratch by adding
// up the song, while the song, the metre and the settings change under it.
namespace
{
// memcmp makes a NaN equal to a NaN with the same bits and tells -0.0 apart from 0.0, which ==
// cannot do.
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }

/** The snapshot a block must publish, worked out without anything kept from earlier blocks. */
DisplayState expectedSnapshot (const juce::Array<TimelineEntry>& seq,
                               bool moduleMode,
                               double ppq,
                               bool playing,
                               int numerator,
                               int denominator,
                               bool loop,
                               int numNext)
{
    DisplayState s;
    // Matches the tempo the test always gives playHead.set.
    s.bpm = 120.0;
    // A zero numerator or denominator falls back to 4; for example, 0/8 shows as 4/8.
    s.timeSigNumerator = numerator > 0 ? numerator : 4;
    s.timeSigDenominator = denominator > 0 ? denominator : 4;
    s.isPlaying = playing;
    s.hasPlayhead = true;

    const auto n = seq.size();

    // A song without chords shows the transport and no chord.
    if (n == 0)
        return s;

    // Bar length in quarter-note beats; 7/8, for instance, gives 4.0 / 8 × 7 = 3.5.
    const auto beatsPerBar = 4.0 / s.timeSigDenominator * s.timeSigNumerator;
    const auto length = TonvelProcessor::totalBeats (seq, beatsPerBar);
    auto position = ppq;

    // While playing with loop on, a position past the end wraps. With a 32-beat song, beat 70
    // becomes 6.
    if (playing && loop && length > 0.0 && position >= length)
        position = std::fmod (position, length);

    if (! playing)
    {
        // Stopped past the end without loop: the snapshot keeps only the entry count, with no
        // current chord.
        if (! loop && length > 0.0 && position >= length)
        {
            s.entryCount = n;
            return s;
        }

        if (loop && length > 0.0)
            position = std::fmod (position, length);
    }

    double inside = 0.0, start = 0.0;
    // findEntryAt also fills inside (beats into the entry) and start (the entry's first beat).
    const auto idx = TonvelProcessor::findEntryAt (seq, position, beatsPerBar, inside, start);
    const auto& entry = seq.getReference (idx);

    s.currentChord = entry.chordName;
    s.currentModule = entry.moduleName;
    s.currentIndex = idx;
    s.entryCount = n;
    // Stopped, the beat in the chord reads 0 even when the position is inside the chord.
    s.beatInChord = playing ? inside : 0.0;
    s.chordLengthBeats = beatsPerBar * entry.bars;
    s.chordStartBeatInBar = SequenceMath::startBeatInBar (start, beatsPerBar, s.timeSigNumerator);

    if (moduleMode)
    {
        s.stepIndex = entry.stepIndex;
        s.repeatIndex = entry.repeatIndex;
        s.repeatCount = entry.repeatCount;
    }

    // Upcoming slots start where the current chord ends and each one moves running on by its own
    // length.
    auto running = start + beatsPerBar * entry.bars;

    // Stops after numNext slots or four slots, whichever comes first.
    for (int k = 1; k <= numNext && s.upcomingCount < 4; ++k)
    {
        auto j = idx + k;

        if (j >= n)
        {
            if (! loop)
                break;

            // With loop on, the index wraps. For n = 2, idx = 1 and k = 4, j = 5 becomes 1, so the
            // same chord can fill several slots.
            j %= n;
        }

        const auto& next = seq.getReference (j);
        auto& slot = s.upcoming[(size_t) s.upcomingCount++];
        slot.chordName = next.chordName;
        slot.moduleName = next.moduleName;
        slot.lengthBeats = beatsPerBar * next.bars;
        slot.startBeatInBar = SequenceMath::startBeatInBar (running, beatsPerBar, s.timeSigNumerator);
        running += beatsPerBar * next.bars;
    }

    return s;
}

// Each chord becomes an entry with its name and length; the other fields are left empty or zero.
juce::Array<TimelineEntry> asSequence (const juce::Array<Chord>& chords)
{
    juce::Array<TimelineEntry> seq;

    for (const auto& c : chords)
        seq.add ({ c.name, c.bars, {}, 0, 0, 0 });

    return seq;
}

::testing::AssertionResult sameSnapshot (const DisplayState& a, const DisplayState& b)
{
    auto differs = [] (const char* field)
    { return ::testing::AssertionFailure() << field << " differs"; };

    if (a.currentChord != b.currentChord)
        return differs ("currentChord");
    if (a.currentModule != b.currentModule)
        return differs ("currentModule");
    if (a.currentIndex != b.currentIndex)
        return differs ("currentIndex");
    if (a.stepIndex != b.stepIndex || a.repeatIndex != b.repeatIndex || a.repeatCount != b.repeatCount)
        return differs ("step fields");
    if (a.entryCount != b.entryCount)
        return differs ("entryCount");
    if (! sameBits (a.beatInChord, b.beatInChord))
        return differs ("beatInChord");
    if (! sameBits (a.chordLengthBeats, b.chordLengthBeats))
        return differs ("chordLengthBeats");
    if (a.chordStartBeatInBar != b.chordStartBeatInBar)
        return differs ("chordStartBeatInBar");
    if (a.upcomingCount != b.upcomingCount)
        return differs ("upcomingCount");

    // Compares every slot, including those past upcomingCount. Unused slots must still match the
    // defaults of a freshly made DisplayState.
    for (size_t i = 0; i < a.upcoming.size(); ++i)
    {
        const auto &u = a.upcoming[i], &v = b.upcoming[i];

        if (u.chordName != v.chordName || u.moduleName != v.moduleName || ! sameBits (u.lengthBeats, v.lengthBeats) || u.startBeatInBar != v.startBeatInBar)
            return differs ("an upcoming slot");
    }

    if (a.timeSigNumerator != b.timeSigNumerator || a.timeSigDenominator != b.timeSigDenominator || ! sameBits (a.bpm, b.bpm))
        return differs ("transport");

    if (a.isPlaying != b.isPlaying || a.isRecording != b.isRecording || a.hasPlayhead != b.hasPlayhead)
        return differs ("transport flags");

    return ::testing::AssertionSuccess();
}
} // namespace

//==============================================================================
TEST (FollowerCache, SnapshotsMatchASongAddedUpAfreshWhateverChangesBetweenBlocks)
{
    // A fixed seed makes each run identical, so the block number a failure reports can be
    // reproduced.
    std::mt19937 random (20261217);
    auto chance = [&] (int percent)
    { return (int) (random() % 100) < percent; };
    auto pick = [&] (auto&&... values)
    {
        // Values of one kind share a common type; string literals decay to const char*, numbers
        // become double or int.
        const std::common_type_t<std::decay_t<decltype (values)>...> all[] = { values... };
        return all[random() % sizeof...(values)];
    };

    // Thirds and sixteenths give boundaries that are not whole beats; the odd
    // zero, negative and NaN length (from a stored state) breaks the order of the ends.
    auto someBars = [&]
    {
        // About 3% of lengths are zero, negative, NaN or huge.
        if (chance (3))
            return pick (0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1.0e300);

        return pick (0.5, 1.0, 2.0, 3.0, 4.0, 0.25, 1.0 / 3.0, 0.0625, 1.5, 7.0 / 3.0);
    };

    auto someChords = [&] (int count)
    {
        juce::Array<Chord> chords;

        for (int i = 0; i < count; ++i)
            chords.add ({ pick ("C", "Dm7", "G7", "Am", "F#m7b5", "Bb"), someBars() });

        return chords;
    };

    const ScopedWrapperType type (juce::AudioProcessor::wrapperType_VST3);
    TonvelProcessor processor;
    TestPlayHead playHead;
    processor.setPlayHead (&playHead);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    int numerator = 4, denominator = 4;

    for (int block = 0; block < 20000; ++block)
    {
        // Edits between blocks, as the editor, a state restore or the host make them.
        if (chance (4))
            processor.setSingleChords (someChords ((int) (random() % 40) + 1));

        // Now and then the list empties, and the next edit above fills it again.
        if (chance (1))
            processor.setSingleChords ({});

        if (chance (4))
        {
            // Written in place under the lock: same list, same size, new lengths or names.
            const juce::ScopedLock sl (processor.dataLock);

            // An empty list has no index to pick, since random() % 0 would divide by zero.
            if (! processor.singleChords.isEmpty())
            {
                auto& chord = processor.singleChords.getReference ((int) (random() % (unsigned) processor.singleChords.size()));

                if (chance (50))
                    chord.bars = someBars();
                else
                    chord.name = pick ("E", "Ab", "Cmaj7");
            }
        }

        if (chance (3))
        {
            juce::Array<Module> modules;

            for (int m = 0; m < 3; ++m)
                modules.add ({ pick ("Verse", "Chorus", "Bridge"), someChords ((int) (random() % 6)) });

            processor.setModules (modules);
        }

        if (chance (3))
        {
            juce::Array<Step> arrangement;

            // One to five steps. The first values run from 0 to 3, so 3 names no module among the
            // three, and the second values run from -1 to 2.
            for (int i = (int) (random() % 5); i >= 0; --i)
                arrangement.add ({ (int) (random() % 4) - 0, (int) (random() % 4) - 1 });

            processor.setArrangement (arrangement);
        }

        if (chance (5))
            processor.modulesEnabled = ! processor.modulesEnabled.load();

        if (chance (5))
            processor.loop = ! processor.loop.load();

        // From 0 to 6, so values above the four slots test the cap in expectedSnapshot.
        if (chance (5))
            processor.numNext = (int) (random() % 7);

        if (chance (5))
        {
            // The zeros test the fallback to 4 in both the processor and expectedSnapshot.
            numerator = pick (4, 3, 7, 6, 5, 0, 12);
            denominator = pick (4, 8, 2, 16, 0);
        }

        // Mostly playing on from the last position; sometimes a jump anywhere, before the start or far past the end.
        const auto playing = ! chance (15);
        // A jump lands anywhere from (0 / 16) − 20 = −20 to (3999 / 16) − 20 ≈ 229.94 beats, on
        // sixteenth-beat steps.
        const auto ppq = chance (20) ? (double) (int) (random() % 4000) / 16.0 - 20.0
                                     : 0.01 * block;

        playHead.set (ppq, playing, false, 120.0, numerator, denominator);
        buffer.clear();
        processor.processBlock (buffer, midi);

        const auto moduleMode = processor.modulesEnabled.load();
        juce::Array<TimelineEntry> seq;

        {
            const juce::ScopedLock sl (processor.dataLock);
            // Copied under dataLock, after the block, so the expected snapshot sees the same song
            // the block played.
            seq = moduleMode ? processor.timeline : asSequence (processor.singleChords);
        }

        // loop and numNext are read after the block; nothing changes them between the block and
        // this line.
        const auto expected = expectedSnapshot (seq, moduleMode, ppq, playing, numerator, denominator, processor.loop.load(), processor.numNext.load());
        ASSERT_TRUE (sameSnapshot (processor.getDisplayState(), expected)) << "block " << block;
    }

    // Detached before playHead, declared after the processor, is destroyed first.
    processor.setPlayHead (nullptr);
}
