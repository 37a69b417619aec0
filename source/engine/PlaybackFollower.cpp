#include "SequenceMath.h"
#include "TonvelProcessor.h"

/** What one block knows about the transport; forgotten at the block's end. */
struct TonvelProcessor::TransportReading
{
    double tempo = 120.0;
    int numerator = 4;
    int denominator = 4;
    double position = 0.0;
    bool playing = false;
    bool recording = false;
    bool standalone = false;
};

//==============================================================================
double TonvelProcessor::totalBeats (const juce::Array<TimelineEntry>& sequence, double beatsPerBar)
{
    return SequenceMath::totalBeats (SequenceMath::TimelineView { sequence }, beatsPerBar);
}

int TonvelProcessor::findEntryAt (const juce::Array<TimelineEntry>& sequence,
                                  double positionBeats,
                                  double beatsPerBar,
                                  double& positionInEntry,
                                  double& entryStart)
{
    return SequenceMath::findEntryAt (SequenceMath::TimelineView { sequence },
                                      positionBeats,
                                      beatsPerBar,
                                      positionInEntry,
                                      entryStart);
}

void TonvelProcessor::rebuildTimeline()
{
    timeline.clear();

    for (int i = 0; i < arrangement.size(); ++i)
    {
        const auto& step = arrangement.getReference (i);

        if (step.moduleIndex < 0 || step.moduleIndex >= modules.size())
            continue;

        const auto& module = modules.getReference (step.moduleIndex);

        if (module.chords.isEmpty())
            continue;

        const auto repeats = juce::jmax (1, step.repeatCount);

        for (int r = 1; r <= repeats; ++r)
        {
            for (const auto& chord : module.chords)
            {
                // A stored state can ask for billions of chords; play what fits and stop there.
                if (timeline.size() >= maxTimelineEntries)
                {
                    timelineDirty = false;
                    return;
                }

                timeline.add ({ chord.name, chord.bars, module.name, i, r, repeats });
            }
        }
    }

    timelineDirty = false;
}

//==============================================================================
bool TonvelProcessor::readTransport (TransportReading& reading)
{
    reading.standalone = wrapperType == wrapperType_Standalone;

    if (reading.standalone)
    {
        reading.tempo = transportBpm;
        reading.numerator = transportNumerator;
        reading.denominator = transportDenominator;
        rewindsAtBlockStart = transportRewinds.load();
        reading.playing = transportPlaying.load();
        reading.recording = false;
        return true;
    }

    auto* hostPlayHead = getPlayHead();
    const auto position = hostPlayHead != nullptr ? hostPlayHead->getPosition()
                                              : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (! position.hasValue())
        return false;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 0.0)
        reading.tempo = *bpm;

    if (const auto sig = position->getTimeSignature(); sig.hasValue())
    {
        reading.numerator = sig->numerator > 0 ? sig->numerator : 4;
        reading.denominator = sig->denominator > 0 ? sig->denominator : 4;
    }

    if (const auto ppq = position->getPpqPosition(); ppq.hasValue())
        reading.position = *ppq;

    reading.playing = position->getIsPlaying();
    reading.recording = position->getIsRecording();
    return true;
}

void TonvelProcessor::advanceOwnTransport (int numSamples, double tempo)
{
    auto before = transportPositionBeats.load();
    const auto after = before + numSamples * (tempo / 60.0 / currentSampleRate);

    // A failed exchange means a rewind stored its 0 first: it stands.
    if (transportPositionBeats.compare_exchange_strong (before, after) && transportRewinds.load() != rewindsAtBlockStart)
    {
        // A rewind began during this block and may have stored its 0 before the
        // advance above: take the advance back so the rewind is never undone.
        auto ours = after;
        transportPositionBeats.compare_exchange_strong (ours, 0.0);
    }
}

void TonvelProcessor::storeWrappedOwnPosition (double positionBefore, double wrapped)
{
    if (transportPositionBeats.compare_exchange_strong (positionBefore, wrapped) && transportRewinds.load() != rewindsAtBlockStart)
    {
        auto ours = wrapped;
        transportPositionBeats.compare_exchange_strong (ours, 0.0);
    }
}

//==============================================================================
void TonvelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Outputs without an input of their own would otherwise carry whatever the host left there.
    for (auto ch = getTotalNumInputChannels(); ch < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    TransportReading reading;

    if (! readTransport (reading))
    {
        const juce::ScopedLock sl (displayLock);
        displayState.hasPlayhead = false;
        return;
    }

    if (reading.standalone)
    {
        if (reading.playing)
            advanceOwnTransport (buffer.getNumSamples(), reading.tempo);

        reading.position = transportPositionBeats.load();
    }

    {
        const juce::ScopedLock sl (displayLock);
        displayState.bpm = reading.tempo;
        displayState.timeSigNumerator = reading.numerator;
        displayState.timeSigDenominator = reading.denominator;
        displayState.isPlaying = reading.playing;
        displayState.isRecording = reading.recording;
        displayState.hasPlayhead = true;
    }

    const juce::ScopedLock sl (dataLock);

    if (modulesEnabled.load())
    {
        if (timelineDirty)
            rebuildTimeline();

        followSequence (SequenceMath::TimelineView { timeline }, true, reading);
    }
    else
    {
        followSequence (SequenceMath::SingleListView { singleChords }, false, reading);
    }
}

template <typename Sequence>
void TonvelProcessor::followSequence (const Sequence& seq, bool moduleMode, const TransportReading& reading)
{
    juce::ignoreUnused (moduleMode);
    const auto n = seq.size();

    if (n == 0)
        return;

    const auto beatsPerBar = 4.0 / reading.denominator * reading.numerator;
    const auto length = SequenceMath::totalBeats (seq, beatsPerBar);
    const auto moving = reading.playing || reading.recording;
    auto position = reading.position;
    auto loopForUpcoming = false;

    if (moving)
    {
        if (loop.load() && length > 0.0 && position >= length)
        {
            position = std::fmod (position, length);

            if (reading.standalone)
                storeWrappedOwnPosition (reading.position, position);
        }

        loopForUpcoming = loop.load();
    }
    else
    {
        loopForUpcoming = loop.load();

        if (! loopForUpcoming && length > 0.0 && position >= length)
        {
            DisplayState finished;
            finished.currentChord = juce::String();
            finished.entryCount = n;
            finished.bpm = reading.tempo;
            finished.timeSigNumerator = reading.numerator;
            finished.timeSigDenominator = reading.denominator;
            finished.isPlaying = false;
            finished.isRecording = false;
            finished.hasPlayhead = true;

            const juce::ScopedLock sl (displayLock);
            displayState = finished;
            return;
        }

        if (loopForUpcoming && length > 0.0)
            position = std::fmod (position, length);
    }

    double positionInChord = 0.0, chordStart = 0.0;
    const auto idx = SequenceMath::findEntryAt (seq, position, beatsPerBar, positionInChord, chordStart);

    DisplayState state;
    state.currentChord = seq.chordName (idx);
    state.currentModule = seq.moduleName (idx);
    state.currentIndex = idx;
    state.entryCount = n;
    state.beatInChord = moving ? positionInChord : 0.0;
    state.chordLengthBeats = beatsPerBar * seq.bars (idx);
    state.chordStartBeatInBar = SequenceMath::startBeatInBar (chordStart, beatsPerBar, reading.numerator);
    state.timeSigNumerator = reading.numerator;
    state.timeSigDenominator = reading.denominator;
    state.bpm = reading.tempo;
    state.isPlaying = moving && reading.playing;
    state.isRecording = moving && reading.recording;
    state.hasPlayhead = true;

    if constexpr (std::is_same_v<Sequence, SequenceMath::TimelineView>)
    {
        if (moduleMode)
        {
            const auto& entry = seq.entry (idx);
            state.stepIndex = entry.stepIndex;
            state.repeatIndex = entry.repeatIndex;
            state.repeatCount = entry.repeatCount;
        }
    }

    const auto wanted = numNext.load();
    auto runningStart = chordStart + beatsPerBar * seq.bars (idx);
    int filled = 0;

    for (int k = 1; k <= wanted && filled < (int) state.upcoming.size(); ++k)
    {
        auto j = (long long) idx + k;

        if (j >= n)
        {
            if (! loopForUpcoming)
                break;

            j %= n;
        }

        auto& slot = state.upcoming[(size_t) filled];
        const auto entryIndex = (int) j;
        slot.chordName = seq.chordName (entryIndex);
        slot.moduleName = seq.moduleName (entryIndex);
        slot.lengthBeats = beatsPerBar * seq.bars (entryIndex);
        slot.startBeatInBar = SequenceMath::startBeatInBar (runningStart, beatsPerBar, reading.numerator);

        runningStart += beatsPerBar * seq.bars (entryIndex);
        ++filled;
    }

    state.upcomingCount = filled;

    const juce::ScopedLock sl (displayLock);
    displayState = state;
}
