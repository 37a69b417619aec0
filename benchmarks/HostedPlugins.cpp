/*
 * Hosts the built VST3 modules through JUCE and times their processBlock calls. Each module is
 * loaded, given all its buses and prepared once, on first use, then kept in a function-local map
 * until release. hostedBlock times one module on a precomputed playhead. pairedBlocks times the
 * pass-through and Tonvela modules alternately in one loop and reports nanoseconds per block and
 * their ratio. registerBenchmarks must run before the suite runs, and release must follow the last
 * benchmark.
 */
#include "HostedPlugins.h"

#include "BenchmarkSongs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

using BenchmarkSongs::Motion;
using BenchmarkSongs::Song;

namespace HostedPlugins
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

/** The module's bundle directory, from the path of the binary inside it (Name.vst3/Contents/<arch>/Name.so). */
juce::String bundleOf (const char* binaryPath)
{
    // Three parents up from the binary, for example Name.vst3/Contents/<arch>/Name.so leads to
    // Name.vst3.
    return juce::File (binaryPath).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
}

std::map<juce::String, std::unique_ptr<juce::AudioPluginInstance>>& instances()
{
    // The map owns every loaded instance, keyed by bundle path, and empties only in release.
    static std::map<juce::String, std::unique_ptr<juce::AudioPluginInstance>> loaded;
    return loaded;
}

/** One prepared instance per module, kept for the whole run. */
juce::AudioPluginInstance* instanceOf (const juce::String& bundle, juce::String& error)
{
    // operator[] inserts a null entry for a new bundle. A failed load leaves that null entry
    // behind, so the next call tries to load again.
    auto& loaded = instances()[bundle];

    if (loaded == nullptr)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle);

        if (types.isEmpty())
        {
            error = "no VST3 plug-in found in " + bundle;
            return nullptr;
        }

        // Only the first plug-in type found in the bundle is created.
        loaded = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

        if (loaded == nullptr)
            return nullptr;

        loaded->enableAllBuses();
        // Each instance is prepared once, at the fixed rate and block size. Later benchmarks reuse
        // it as it stands, and only the Tonvela instance has its song replaced through
        // setStateInformation.
        loaded->prepareToPlay (sampleRate, blockSize);
    }

    return loaded.get();
}

void hostedBlock (benchmark::State& state, const char* binaryPath, bool isTonvela, Song song, int chordCount, Motion motion)
{
    juce::String error;
    auto* plugin = instanceOf (bundleOf (binaryPath), error);

    if (plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    // The song goes in through the host's state call, as a project load would bring it.
    TonvelProcessor reference;
    // The local processor supplies the song length, and for Tonvela also the state. For the
    // pass-through module only its length is used.
    BenchmarkSongs::applySong (reference, song, chordCount);

    if (isTonvela)
    {
        const auto hostState = BenchmarkSongs::vst3StateOf (reference);
        plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    BenchmarkSongs::BenchmarkPlayHead playHead (motion, BenchmarkSongs::songLengthBeats (reference), sampleRate, blockSize);
    plugin->setPlayHead (&playHead);

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;

    // One untimed block runs the first block after the state change outside the measured loop.
    plugin->processBlock (buffer, midi);

    for (auto _ : state)
    {
        plugin->processBlock (buffer, midi);
        // The playhead moves after each block, so the next block reads the next precomputed
        // position.
        playHead.advance();
    }

    plugin->setPlayHead (nullptr);
    {
        // What is played may be shorter than asked for: the timeline has an upper bound.
        const juce::ScopedLock sl (reference.dataLock);
        // The pass-through benchmark reports 0 chords. The others report the reference's timeline
        // or single-list entry count.
        state.counters["chords"] = ! isTonvela                ? 0
                                   : reference.modulesEnabled ? reference.timeline.size()
                                                              : reference.singleChords.size();
    }
}
/** Both modules in one loop, in alternating runs of blocks, so that the noise of a busy machine falls on both alike.
    Many hosts run their audio threads with denormals already off; hostFlushesDenormals measures that case. */
void pairedBlocks (benchmark::State& state, bool hostFlushesDenormals)
{
    juce::String error;
    auto* floor = instanceOf (bundleOf (PASSTHROUGH_VST3_BINARY), error);
    // The Tonvela module is loaded only if the pass-through module loaded. Either failure leaves
    // its message in error for SkipWithError.
    auto* tonvela = floor != nullptr ? instanceOf (bundleOf (TONVELA_VST3_BINARY), error) : nullptr;

    if (tonvela == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    // The thread's denormal setting is recorded here and restored after the loop, so later
    // benchmarks on this thread keep the setting they had.
    const auto denormalsWereOff = juce::FloatVectorOperations::areDenormalsDisabled();
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (hostFlushesDenormals);

    TonvelProcessor reference;
    BenchmarkSongs::applySong (reference, Song::defaultSong, 4);
    const auto hostState = BenchmarkSongs::vst3StateOf (reference);
    tonvela->setStateInformation (hostState.getData(), (int) hostState.getSize());

    const auto length = BenchmarkSongs::songLengthBeats (reference);
    BenchmarkSongs::BenchmarkPlayHead floorPlayHead (Motion::playing, length, sampleRate, blockSize);
    BenchmarkSongs::BenchmarkPlayHead tonvelaPlayHead (Motion::playing, length, sampleRate, blockSize);
    floor->setPlayHead (&floorPlayHead);
    tonvela->setPlayHead (&tonvelaPlayHead);

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;

    // The clock is read once per 64 blocks rather than once per block, which spreads its own cost
    // thinly.
    constexpr int blocksPerRun = 64;
    using Clock = std::chrono::steady_clock;
    Clock::duration floorTime {}, tonvelaTime {};
    juce::int64 runs = 0;

    auto timeRun = [&] (juce::AudioPluginInstance& plugin, BenchmarkSongs::BenchmarkPlayHead& playHead)
    {
        const auto start = Clock::now();

        for (int i = 0; i < blocksPerRun; ++i)
        {
            plugin.processBlock (buffer, midi);
            playHead.advance();
        }

        return Clock::now() - start;
    };

    for (auto _ : state)
    {
        // Alternate which goes first, so neither always runs on caches the other warmed.
        if ((runs & 1) == 0)
        {
            floorTime += timeRun (*floor, floorPlayHead);
            tonvelaTime += timeRun (*tonvela, tonvelaPlayHead);
        }
        else
        {
            tonvelaTime += timeRun (*tonvela, tonvelaPlayHead);
            floorTime += timeRun (*floor, floorPlayHead);
        }

        ++runs;
    }

    floor->setPlayHead (nullptr);
    tonvela->setPlayHead (nullptr);
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (denormalsWereOff);

    // jmax avoids dividing by zero if the loop never ran. For example, 10 runs make 640 blocks,
    // and 1,280,000 ns over 640 blocks gives 2000 ns each.
    const auto blocks = (double) juce::jmax ((juce::int64) 1, runs * blocksPerRun);
    const auto floorNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (floorTime).count() / blocks;
    const auto tonvelaNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (tonvelaTime).count() / blocks;
    state.counters["passthrough_ns"] = floorNs;
    state.counters["tonvela_ns"] = tonvelaNs;
    // A floor time of 0 reports a ratio of 0 rather than dividing by it.
    state.counters["ratio"] = floorNs > 0.0 ? tonvelaNs / floorNs : 0.0;
}
} // namespace

void registerBenchmarks()
{
    auto add = [] (const std::string& name, const char* binary, bool isTonvela, Song song, int chords, Motion motion)
    {
        // RegisterBenchmark passes the extra arguments on to hostedBlock after its State.
        benchmark::RegisterBenchmark (name.c_str(), hostedBlock, binary, isTonvela, song, chords, motion);
    };

    benchmark::RegisterBenchmark ("Vst3Pair/default-vs-passthrough", pairedBlocks, false);
    benchmark::RegisterBenchmark ("Vst3Pair/default-vs-passthrough/hostFlushesDenormals", pairedBlocks, true);

    // This is registered under passthroughBenchmarkName, so RatioReporter takes its time as the
    // floor.
    add (passthroughBenchmarkName, PASSTHROUGH_VST3_BINARY, false, Song::defaultSong, 0, Motion::playing);
    add (benchmarkPrefix + "tonvela/default/playing", TONVELA_VST3_BINARY, true, Song::defaultSong, 4, Motion::playing);
    add (benchmarkPrefix + "tonvela/default/jumping", TONVELA_VST3_BINARY, true, Song::defaultSong, 4, Motion::jumping);

    for (auto motion : { Motion::playing, Motion::jumping })
    {
        const std::string motionName = motion == Motion::playing ? "playing" : "jumping";
        // This yields names such as Vst3Block/tonvela/single/jumping/10000.
        add (benchmarkPrefix + "tonvela/single/" + motionName + "/10000", TONVELA_VST3_BINARY, true, Song::singleList, 10000, motion);
        add (benchmarkPrefix + "tonvela/modules/" + motionName + "/10000", TONVELA_VST3_BINARY, true, Song::modules, 10000, motion);
    }
}

void release()
{
    // Destroying the instances unloads the modules. main calls this while JUCE is still
    // initialised.
    instances().clear();
}
} // namespace HostedPlugins
