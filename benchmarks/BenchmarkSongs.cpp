/*
 * Builds the test songs that the benchmarks load into a processor, and the playheads that move
 * through them. applySong gives a processor one of three song shapes. songLengthBeats then reads
 * the length of what that processor will play, and BenchmarkPlayHead uses this length to
 * precompute all its positions. vst3StateOf packs the processor's saved state the way the VST3
 * host stores it, so that a hosted instance can be given the same song.
 */
#include "BenchmarkSongs.h"

#include <cmath>

namespace BenchmarkSongs
{
juce::Array<Chord> makeChords (int count)
{
    static const char* const names[] = { "Cmaj7", "Am7", "Dm9", "G13", "Fmaj7", "E7b9", "Bbmaj7#11", "C/E" };
    static const double lengths[] = { 2.0, 1.0, 0.5, 4.0, 2.0, 1.5, 1.0, 3.0 };

    juce::Array<Chord> chords;
    chords.ensureStorageAllocated (count);

    for (int i = 0; i < count; ++i)
        chords.add ({ names[i % 8], lengths[(i / 8 + i) % 8] });

    return chords;
}

void applySong (TonvelProcessor& processor, Song song, int chordCount)
{
    processor.numNext = 4;

    if (song == Song::defaultSong)
    {
        processor.modulesEnabled = false;
        return;
    }

    if (song == Song::singleList)
    {
        processor.setSingleChords (makeChords (chordCount));
        processor.modulesEnabled = false;
        return;
    }

    // Four 8-chord sections played twice per step, then a shorter tag for the remainder.
    static const char* const sectionNames[] = { "Intro", "Verse", "Chorus", "Bridge" };
    juce::Array<Module> modules;

    for (auto* name : sectionNames)
        modules.add ({ name, makeChords (8) });

    juce::Array<Step> arrangement;
    auto remaining = chordCount;

    // Each step uses 8 or 16 chords. With chordCount = 40, the steps are {0,2}, {1,2}, {2,1} and
    // remaining goes 24, 8, 0. With 20, one step takes 16 chords and the last 4 go to a Tag
    // module.
    for (int i = 0; remaining >= 8; ++i)
    {
        const auto repeats = remaining >= 16 ? 2 : 1;
        arrangement.add ({ i % 4, repeats });
        remaining -= 8 * repeats;
    }

    if (remaining > 0)
    {
        modules.add ({ "Tag", makeChords (remaining) });
        arrangement.add ({ modules.size() - 1, 1 });
    }

    processor.setModules (modules);
    processor.setArrangement (arrangement);
    processor.modulesEnabled = true;
}

double songLengthBeats (TonvelProcessor& processor)
{
    const juce::ScopedLock sl (processor.dataLock);

    if (processor.modulesEnabled)
    {
        // The timeline is rebuilt first when flagged dirty, so the length comes from the current
        // timeline and not a stale one.
        if (processor.timelineDirty)
            processor.rebuildTimeline();

        return TonvelProcessor::totalBeats (processor.timeline, 4.0);
    }

    double total = 0.0;

    // Single-list lengths are in bars at 4 beats each. For example, chords of 2 and 1 bars give 12
    // beats.
    for (const auto& chord : processor.singleChords)
        total += 4.0 * chord.bars;

    return total;
}

juce::MemoryBlock vst3StateOf (TonvelProcessor& processor)
{
    juce::MemoryBlock pluginState;
    processor.getStateInformation (pluginState);

    juce::XmlElement state ("VST3PluginState");
    // The saved state goes in as base64 text inside an IComponent child of a VST3PluginState
    // element, and that XML is then turned into JUCE's binary XML form.
    state.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    return wrapped;
}

BenchmarkPlayHead::BenchmarkPlayHead (Motion motion, double songLengthBeats, double sampleRate, int blockSize)
    : beats (65536)
{
    constexpr double bpm = 120.0;
    // At 64 samples, 48 kHz and 120 bpm, one block covers 64 * 2 / 48000 ≈ 0.00267 beats.
    const auto beatsPerBlock = blockSize * bpm / 60.0 / sampleRate;

    base.setIsPlaying (true);
    base.setBpm (bpm);
    base.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });

    // Playing starts well inside the song, as far from its start on a long song
    // as on a short one; jumping takes golden-ratio steps, which visit the whole
    // song evenly.
    constexpr auto golden = 0.6180339887498949;

    for (size_t i = 0; i < beats.size(); ++i)
    {
        const auto beat = motion == Motion::playing ? golden * songLengthBeats + (double) i * beatsPerBlock
                                                    : (double) i * golden * songLengthBeats;
        // fmod wraps every position into the song. An empty song, of length 0, keeps every
        // position at beat 0 instead of taking fmod by zero.
        beats[i] = songLengthBeats > 0.0 ? std::fmod (beat, songLengthBeats) : 0.0;
    }
}
} // namespace BenchmarkSongs
