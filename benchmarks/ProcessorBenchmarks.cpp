#include "BenchmarkSongs.h"

#include <benchmark/benchmark.h>

using BenchmarkSongs::Motion;
using BenchmarkSongs::Song;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

/** One block of the processor called directly, as the plug-in wrapper calls it. */
void processorBlock (benchmark::State& state, Song song, Motion motion)
{
    const auto chordCount = (int) state.range (0);

    TonvelProcessor processor;
    BenchmarkSongs::applySong (processor, song, chordCount);
    processor.prepareToPlay (sampleRate, blockSize);

    BenchmarkSongs::BenchmarkPlayHead playHead (motion, BenchmarkSongs::songLengthBeats (processor), sampleRate, blockSize);
    processor.setPlayHead (&playHead);

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;

    // The first block after a change of the song does the one-off work; the steady state follows.
    processor.processBlock (buffer, midi);

    // What is played may be shorter than asked for: the timeline has an upper bound.
    int entries = 0;

    {
        const juce::ScopedLock sl (processor.dataLock);
        entries = processor.modulesEnabled ? processor.timeline.size() : processor.singleChords.size();
    }

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        playHead.advance();
    }

    processor.setPlayHead (nullptr);
    state.counters["chords"] = entries;
}
} // namespace

BENCHMARK_CAPTURE (processorBlock, default_playing, Song::defaultSong, Motion::playing)->Name ("Processor/default/playing")->Arg (4);
BENCHMARK_CAPTURE (processorBlock, default_jumping, Song::defaultSong, Motion::jumping)->Name ("Processor/default/jumping")->Arg (4);
BENCHMARK_CAPTURE (processorBlock, single_playing, Song::singleList, Motion::playing)->Name ("Processor/single/playing")->RangeMultiplier (10)->Range (10, 100000);
BENCHMARK_CAPTURE (processorBlock, single_jumping, Song::singleList, Motion::jumping)->Name ("Processor/single/jumping")->RangeMultiplier (10)->Range (10, 100000);
BENCHMARK_CAPTURE (processorBlock, modules_playing, Song::modules, Motion::playing)->Name ("Processor/modules/playing")->RangeMultiplier (10)->Range (10, 100000);
BENCHMARK_CAPTURE (processorBlock, modules_jumping, Song::modules, Motion::jumping)->Name ("Processor/modules/jumping")->RangeMultiplier (10)->Range (10, 100000);

namespace
{
/** What every block costs before any work of its own: one enter and exit of a CriticalSection like dataLock and displayLock. */
void criticalSectionPair (benchmark::State& state)
{
    juce::CriticalSection lock;

    for (auto _ : state)
    {
        const juce::ScopedLock sl (lock);
        benchmark::ClobberMemory();
    }
}

/** Turning denormals off for a block and back again, on a thread that has them on. */
void noDenormalsScope (benchmark::State& state)
{
    for (auto _ : state)
    {
        const juce::ScopedNoDenormals noDenormals;
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (criticalSectionPair)->Name ("Floor/criticalSection");
BENCHMARK (noDenormalsScope)->Name ("Floor/scopedNoDenormals");
