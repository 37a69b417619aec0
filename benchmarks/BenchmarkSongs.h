#pragma once

#include "engine/TonvelProcessor.h"

#include <vector>

/** Songs and playheads shared by the benchmarks. */
namespace BenchmarkSongs
{
/** How a benchmark fills the processor's song. */
enum class Song
{
    defaultSong, ///< the song a new instance starts with, single-list mode
    singleList, ///< a single list of the given number of chords
    modules ///< modules and an arrangement that flatten to the given number of chords
};

/** A single list of chords of mixed names and lengths. */
juce::Array<Chord> makeChords (int count);

/** Fills the processor with the song, switches its mode and shows four upcoming chords. */
void applySong (TonvelProcessor&, Song, int chordCount);

/** Length of the processor's played sequence in 4/4, in quarter-note beats. */
double songLengthBeats (TonvelProcessor&);

/** The processor's state wrapped the way JUCE's VST3 host stores a plug-in's state. */
juce::MemoryBlock vst3StateOf (TonvelProcessor&);

/** How the benchmark's host moves its transport from one block to the next. */
enum class Motion
{
    playing, ///< plays on by one block, as a host does; the song repeats at its end
    jumping ///< lands somewhere else in the song every block: no chord is met twice in a row
};

/** A playing 4/4 host playhead at 120 beats per minute that moves once per block. */
struct BenchmarkPlayHead final : public juce::AudioPlayHead
{
    BenchmarkPlayHead (Motion, double songLengthBeats, double sampleRate, int blockSize);

    juce::Optional<PositionInfo> getPosition() const override
    {
        auto info = base;
        info.setPpqPosition (beats[next]);
        return info;
    }

    /** Moves on to the next block's position. */
    void advance() noexcept { next = next + 1 < beats.size() ? next + 1 : 0; }

    PositionInfo base;
    std::vector<double> beats;
    size_t next = 0;
};
} // namespace BenchmarkSongs
