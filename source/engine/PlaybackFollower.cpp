#include "SequenceMath.h"
#include "TonvelProcessor.h"

#include <optional>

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

namespace
{
const juce::String noText;

/** The chord fields of one snapshot, texts borrowed from the song while dataLock is held; defaults as in DisplayState. */
struct ChordPart
{
    /** One upcoming slot. */
    struct Slot
    {
        const juce::String* chordName = &noText;
        const juce::String* moduleName = &noText;
        double lengthBeats = 0.0;
        int startBeatInBar = 0;
    };

    const juce::String* currentChord = &noText;
    const juce::String* currentModule = &noText;
    int currentIndex = 0;
    int stepIndex = -1;
    int repeatIndex = 1;
    int repeatCount = 1;
    int entryCount = 0;
    double beatInChord = 0.0;
    double chordLengthBeats = 0.0;
    int chordStartBeatInBar = 0;
    std::array<Slot, 4> upcoming {};
    int upcomingCount = 0;
};

/** Leaves a text alone when it already shares the new one, so an unchanged name costs no reference counting. */
void assignText (juce::String& target, const juce::String& source) noexcept
{
    if (target.getCharPointer() != source.getCharPointer())
        target = source;
}

void storeTransportPart (DisplayState& state, double bpm, int numerator, int denominator, bool playing, bool recording) noexcept
{
    state.bpm = bpm;
    state.timeSigNumerator = numerator;
    state.timeSigDenominator = denominator;
    state.isPlaying = playing;
    state.isRecording = recording;
    state.hasPlayhead = true;
}

/** Writes every chord field of the snapshot; with the transport part this is the whole snapshot. */
void storeChordPart (DisplayState& state, const ChordPart& part) noexcept
{
    assignText (state.currentChord, *part.currentChord);
    assignText (state.currentModule, *part.currentModule);
    state.currentIndex = part.currentIndex;
    state.stepIndex = part.stepIndex;
    state.repeatIndex = part.repeatIndex;
    state.repeatCount = part.repeatCount;
    state.entryCount = part.entryCount;
    state.beatInChord = part.beatInChord;
    state.chordLengthBeats = part.chordLengthBeats;
    state.chordStartBeatInBar = part.chordStartBeatInBar;

    for (size_t i = 0; i < state.upcoming.size(); ++i)
    {
        auto& slot = state.upcoming[i];
        const auto& source = part.upcoming[i];
        assignText (slot.chordName, *source.chordName);
        assignText (slot.moduleName, *source.moduleName);
        slot.lengthBeats = source.lengthBeats;
        slot.startBeatInBar = source.startBeatInBar;
    }

    state.upcomingCount = part.upcomingCount;
}
} // namespace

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
    // Size the storage once, so that a rebuild on the audio thread allocates once.
    juce::int64 entries = 0;

    for (const auto& step : arrangement)
        if (step.moduleIndex >= 0 && step.moduleIndex < modules.size())
            entries = juce::jmin (entries + (juce::int64) juce::jmax (1, step.repeatCount) * modules.getReference (step.moduleIndex).chords.size(),
                                  (juce::int64) maxTimelineEntries);

    timeline.clear();
    timeline.ensureStorageAllocated ((int) entries);
    timelineCache.ends.invalidate();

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
    // Hosts often run their audio threads with denormals off already; writing
    // the same mode in and out again would cost two slow register writes.
    std::optional<juce::ScopedNoDenormals> noDenormals;

    if (! juce::FloatVectorOperations::areDenormalsDisabled())
        noDenormals.emplace();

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

    // When dataLock is free, the transport part goes out with the chord part in
    // one section, which saves a lock per block. When an edit or a state save
    // holds it, the transport part is published first, so it never waits for them.
    const juce::ScopedTryLock dataIfFree (dataLock);
    std::optional<juce::ScopedLock> dataAfterWait;
    const auto transportPublished = ! dataIfFree.isLocked();

    if (transportPublished)
    {
        {
            const juce::ScopedLock sl (displayLock);
            storeTransportPart (displayState, reading.tempo, reading.numerator, reading.denominator, reading.playing, reading.recording);
        }

        dataAfterWait.emplace (dataLock);
    }

    if (modulesEnabled.load())
    {
        if (timelineDirty)
            rebuildTimeline();

        followSequence (SequenceMath::TimelineView { timeline }, timelineCache, true, reading, transportPublished);
    }
    else
    {
        followSequence (SequenceMath::SingleListView { singleChords }, singleListCache, false, reading, transportPublished);
    }
}

template <typename Sequence>
void TonvelProcessor::followSequence (const Sequence& seq,
                                      SequenceMath::FollowerCache& cache,
                                      bool moduleMode,
                                      const TransportReading& reading,
                                      bool transportPublished)
{
    const auto n = seq.size();

    // A song without chords shows none: a chord kept from before would be one no longer in it.
    // The caches stay as they are; they describe lengths only and are checked again once chords return.
    if (n == 0)
    {
        const juce::ScopedLock sl (displayLock);

        if (! transportPublished)
            storeTransportPart (displayState, reading.tempo, reading.numerator, reading.denominator, reading.playing, reading.recording);

        storeChordPart (displayState, ChordPart {});
        return;
    }

    const auto beatsPerBar = 4.0 / reading.denominator * reading.numerator;

    // The timeline changes only through rebuildTimeline(), which invalidates its
    // ends; the single list may be rewritten in place, so its lengths are compared.
    cache.ends.update (seq, beatsPerBar, std::is_same_v<Sequence, SequenceMath::SingleListView>);

    const auto length = cache.ends.total();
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
            ChordPart finished;
            finished.entryCount = n;

            const juce::ScopedLock sl (displayLock);
            storeTransportPart (displayState, reading.tempo, reading.numerator, reading.denominator, false, false);
            storeChordPart (displayState, finished);
            return;
        }

        if (loopForUpcoming && length > 0.0)
            position = std::fmod (position, length);
    }

    double positionInChord = 0.0, chordStart = 0.0;
    const auto idx = cache.ends.find (position, positionInChord, chordStart);

    // More than four slots fill four, fewer than one fill none.
    const auto wanted = juce::jlimit (0, 4, numNext.load());
    auto& plan = cache.plan;

    if (! plan.matches (cache.ends.getVersion(), idx, wanted, loopForUpcoming, reading.numerator))
    {
        plan.chordStartBeatInBar = SequenceMath::startBeatInBar (chordStart, beatsPerBar, reading.numerator);

        auto runningStart = chordStart + beatsPerBar * seq.bars (idx);
        int filled = 0;

        for (int k = 1; k <= wanted; ++k)
        {
            auto j = (long long) idx + k;

            if (j >= n)
            {
                if (! loopForUpcoming)
                    break;

                j %= n;
            }

            const auto entryIndex = (int) j;
            auto& slot = plan.slots[(size_t) filled];
            slot.entry = entryIndex;
            slot.lengthBeats = beatsPerBar * seq.bars (entryIndex);
            slot.startBeatInBar = SequenceMath::startBeatInBar (runningStart, beatsPerBar, reading.numerator);

            runningStart += beatsPerBar * seq.bars (entryIndex);
            ++filled;
        }

        plan.slotCount = filled;
        plan.endsVersion = cache.ends.getVersion();
        plan.currentIndex = idx;
        plan.wantedSlots = wanted;
        plan.loopOn = loopForUpcoming;
        plan.timeSigNumerator = reading.numerator;
        plan.valid = true;
    }

    ChordPart part;
    part.currentChord = &seq.chordName (idx);
    part.currentModule = &seq.moduleName (idx);
    part.currentIndex = idx;
    part.entryCount = n;
    part.beatInChord = moving ? positionInChord : 0.0;
    part.chordLengthBeats = beatsPerBar * seq.bars (idx);
    part.chordStartBeatInBar = plan.chordStartBeatInBar;

    if constexpr (std::is_same_v<Sequence, SequenceMath::TimelineView>)
    {
        if (moduleMode)
        {
            const auto& entry = seq.entry (idx);
            part.stepIndex = entry.stepIndex;
            part.repeatIndex = entry.repeatIndex;
            part.repeatCount = entry.repeatCount;
        }
    }
    else
    {
        juce::ignoreUnused (moduleMode);
    }

    for (int k = 0; k < plan.slotCount; ++k)
    {
        const auto& planned = plan.slots[(size_t) k];
        auto& slot = part.upcoming[(size_t) k];
        slot.chordName = &seq.chordName (planned.entry);
        slot.moduleName = &seq.moduleName (planned.entry);
        slot.lengthBeats = planned.lengthBeats;
        slot.startBeatInBar = planned.startBeatInBar;
    }

    part.upcomingCount = plan.slotCount;

    const juce::ScopedLock sl (displayLock);
    storeTransportPart (displayState, reading.tempo, reading.numerator, reading.denominator, reading.playing, reading.recording);
    storeChordPart (displayState, part);
}
