#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace HostTestSupport
{
/** The shared library of the built module, Tonvela.vst3/Contents/<arch>-linux/Tonvela.so. */
inline juce::File moduleLibrary()
{
    return juce::File (TONVELA_VST3_LIBRARY);
}

/** The bundle, Tonvela.vst3, as a host finds it on disk. */
inline juce::File bundle()
{
    return moduleLibrary().getParentDirectory().getParentDirectory().getParentDirectory();
}

/** What a plug-in scan of the bundle lists. */
inline juce::OwnedArray<juce::PluginDescription> scan()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle().getFullPathName());
    return found;
}

/** A new instance created through JUCE's VST3 hosting, as a DAW creates one. */
inline std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0, int blockSize = 512)
{
    auto found = scan();

    if (found.isEmpty())
        return {};

    juce::VST3PluginFormat format;
    juce::String error;
    return format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
}

/** A host playhead that moves on by one block each time it is asked, and counts the questions. */
struct MovingPlayHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        ++calls;
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (ppq);
        info.setTimeInSamples ((juce::int64) (ppq * 60.0 / bpm * sampleRate));
        return info;
    }

    void advance (int numSamples) { ppq += numSamples / sampleRate * bpm / 60.0; }

    double sampleRate = 48000.0;
    double bpm = 120.0;
    double ppq = 0.0;
    mutable int calls = 0;
};
} // namespace HostTestSupport
