#pragma once

#include "SequenceMath.h"
#include "SongModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// 65536 chords outlast any real song by far (over five hours at one chord per beat at 200 BPM).
// The fuzzer builds with a smaller bound so that inputs reaching it stay cheap to run.
#ifndef TONVELA_MAX_TIMELINE_ENTRIES
#define TONVELA_MAX_TIMELINE_ENTRIES (1 << 16)
#endif

/**
    The plug-in: owns the song, the playback settings and the standalone
    transport, follows the playhead on the audio thread and publishes a
    DisplayState snapshot for the editor.
*/
class TonvelProcessor final : public juce::AudioProcessor
{
public:
    TonvelProcessor();
    ~TonvelProcessor() override;

    //==============================================================================
    /** Returns "Tonvel". */
    const juce::String getName() const override;
    /** Stores the sample rate used to advance the own transport. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    /** Does nothing. */
    void releaseResources() override;
    /** The playback follower: reads the playhead and publishes a snapshot. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    /** Returns a new TonvelEditor bound to this processor. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** Writes the whole song and the three settings as a serialised tree. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Restores what getStateInformation wrote; unreadable data changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** Copy of the last published snapshot. */
    DisplayState getDisplayState() const;

    /** Copy of the single chord list. */
    juce::Array<Chord> getSingleChords() const;
    /** Replaces the single chord list; in the standalone program also rewinds the own transport.
        Like the other setters it does not tell the host: see notifyStateEdited(). */
    void setSingleChords (const juce::Array<Chord>& newChords);

    /** Copy of the module list. */
    juce::Array<Module> getModules() const;
    /** Replaces the module list and marks the timeline stale. */
    void setModules (const juce::Array<Module>& newModules);

    /** Copy of the arrangement. */
    juce::Array<Step> getArrangement() const;
    /** Replaces the arrangement and marks the timeline stale. */
    void setArrangement (const juce::Array<Step>& newArrangement);

    /** Tells the host that an edit changed what getStateInformation saves, so that it offers
        to save the project. Call it on the message thread, with dataLock released: the host
        may answer at once. A call from any other thread is passed on to the message thread.
        Restores and the own transport change nothing to report.
    */
    void notifyStateEdited();

    /** Stops the own transport and rewinds it to beat 0; a block in flight cannot undo it. */
    void rewindTransport (bool alsoStop);

    /** Counts state restores, so that an open editor can tell its view is stale. */
    juce::uint32 getRestoreGeneration() const noexcept { return restoreGeneration.load(); }

    //==============================================================================
    /** Flattens the arrangement into the timeline; the caller holds dataLock. */
    void rebuildTimeline();

    /** Length of a sequence in quarter-note beats. */
    static double totalBeats (const juce::Array<TimelineEntry>& sequence, double beatsPerBar);

    /** Index of the entry that contains a position; fills the position inside it and its start. */
    static int findEntryAt (const juce::Array<TimelineEntry>& sequence,
                            double positionBeats,
                            double beatsPerBar,
                            double& positionInEntry,
                            double& entryStart);

    /** Upper bound of chords that one song may expand to; steps past it are not played. */
    static constexpr int maxTimelineEntries = TONVELA_MAX_TIMELINE_ENTRIES;

    //==============================================================================
    std::atomic<bool> loop { false }; ///< continue from the start after the end
    std::atomic<int> numNext { 1 }; ///< upcoming chords computed and shown, 1..4
    std::atomic<bool> modulesEnabled { false }; ///< play modules through the arrangement
    std::atomic<bool> transportPlaying { false }; ///< the standalone transport runs
    std::atomic<double> transportPositionBeats { 0.0 }; ///< standalone position, quarter-note beats

    double transportBpm = 120.0;
    int transportNumerator = 4;
    int transportDenominator = 4;
    double currentSampleRate = 44100.0;

    juce::CriticalSection dataLock; ///< guards the song lists and the timeline
    juce::Array<Chord> singleChords;
    juce::Array<Module> modules;
    juce::Array<Step> arrangement;
    juce::Array<TimelineEntry> timeline;
    bool timelineDirty = true;

    juce::CriticalSection displayLock; ///< guards displayState
    DisplayState displayState;

private:
    struct TransportReading;

    bool readTransport (TransportReading&);
    void advanceOwnTransport (int numSamples, double tempo);
    void storeWrappedOwnPosition (double positionBefore, double wrapped);
    template <typename Sequence>
    void followSequence (const Sequence&, SequenceMath::FollowerCache&, bool moduleMode, const TransportReading&, bool transportPublished);

    // What the audio thread keeps between blocks for each sequence; guarded by dataLock.
    SequenceMath::FollowerCache singleListCache, timelineCache;

    std::atomic<juce::uint32> transportRewinds { 0 };
    juce::uint32 rewindsAtBlockStart = 0;
    std::atomic<juce::uint32> restoreGeneration { 0 };

    // Carries a notice made on another thread over to the message thread.
    struct EditNoticeForwarder final : public juce::AsyncUpdater
    {
        explicit EditNoticeForwarder (TonvelProcessor& p) : processor (p) {}
        void handleAsyncUpdate() override { processor.notifyStateEdited(); }

        TonvelProcessor& processor;
    };

    EditNoticeForwarder editNoticeForwarder { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonvelProcessor)
};
