#pragma once

#include "engine/TonvelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A host playhead whose position a test sets directly; an empty position means "no position". */
struct TestPlayHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    /** Sets a full position: quarter-note position, playing and recording flags, tempo and metre. */
    void set (double ppq, bool playing, bool recording = false, double bpm = 120.0, int numerator = 4, int denominator = 4)
    {
        PositionInfo p;
        p.setPpqPosition (ppq);
        p.setIsPlaying (playing);
        p.setIsRecording (recording);
        p.setBpm (bpm);
        p.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        info = p;
    }

    juce::Optional<PositionInfo> info;
};

/** Runs one audio block of silence through the processor. */
inline void runBlock (TonvelProcessor& processor, int numSamples = 512)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

/** Creates processors with the wrapper type of the standalone program or of the VST3 module. */
struct ScopedWrapperType
{
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
    ~ScopedWrapperType() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};
