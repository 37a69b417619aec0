/*
 * Builds the plugin processor and the lock-guarded accessors through which the editor reads and
 * replaces the song data. The constructor seeds four two-bar chords, a "Verse" module holding a
 * copy of them, and one step that plays it once. Getters return copies under dataLock, and the
 * display snapshot under displayLock. Setting modules or the arrangement marks the timeline dirty,
 * while setting single chords in the standalone app rewinds the transport. notifyStateEdited
 * reports non-parameter edits to the host, and rewindTransport resets the shared transport
 * position.
 */
#include "TonvelProcessor.h"

// Stereo input and output buses, both enabled by default.
TonvelProcessor::TonvelProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (auto* name : { "Cmaj7", "Am7", "Fmaj7", "G7" })
        singleChords.add ({ name, 2.0 });

    modules.add ({ "Verse", singleChords });
    // Step {0, 1}: module index 0 played once.
    arrangement.add ({ 0, 1 });
}

TonvelProcessor::~TonvelProcessor() = default;

//==============================================================================
const juce::String TonvelProcessor::getName() const { return "Tonvel"; }

void TonvelProcessor::prepareToPlay (double sampleRate, int)
{
    // Only the sample rate is kept; the block size is ignored.
    currentSampleRate = sampleRate;
}

void TonvelProcessor::releaseResources() {}

double TonvelProcessor::getTailLengthSeconds() const { return 0.0; }
bool TonvelProcessor::acceptsMidi() const { return false; }
bool TonvelProcessor::producesMidi() const { return false; }
bool TonvelProcessor::hasEditor() const { return true; }

// One unnamed program; the setters ignore their arguments.
int TonvelProcessor::getNumPrograms() { return 1; }
int TonvelProcessor::getCurrentProgram() { return 0; }
void TonvelProcessor::setCurrentProgram (int) {}
const juce::String TonvelProcessor::getProgramName (int) { return {}; }
void TonvelProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
DisplayState TonvelProcessor::getDisplayState() const
{
    // Copying under displayLock hands the editor a whole snapshot, never one being written.
    const juce::ScopedLock sl (displayLock);
    return displayState;
}

juce::Array<Chord> TonvelProcessor::getSingleChords() const
{
    const juce::ScopedLock sl (dataLock);
    return singleChords;
}

void TonvelProcessor::setSingleChords (const juce::Array<Chord>& newChords)
{
    const juce::ScopedLock sl (dataLock);
    singleChords = newChords;

    // In the standalone app, new single chords send the position back to 0 without stopping
    // playback, with dataLock still held.
    if (wrapperType == wrapperType_Standalone)
        rewindTransport (false);
}

juce::Array<Module> TonvelProcessor::getModules() const
{
    const juce::ScopedLock sl (dataLock);
    return modules;
}

void TonvelProcessor::setModules (const juce::Array<Module>& newModules)
{
    const juce::ScopedLock sl (dataLock);

    // Passing the member itself skips the assignment, but timelineDirty is still set.
    if (&newModules != &modules)
        modules = newModules;

    timelineDirty = true;
}

juce::Array<Step> TonvelProcessor::getArrangement() const
{
    const juce::ScopedLock sl (dataLock);
    return arrangement;
}

void TonvelProcessor::setArrangement (const juce::Array<Step>& newArrangement)
{
    const juce::ScopedLock sl (dataLock);

    if (&newArrangement != &arrangement)
        arrangement = newArrangement;

    timelineDirty = true;
}

void TonvelProcessor::notifyStateEdited()
{
    // The host learns of it on its message thread, where it marks the project modified.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Debug builds flag a call off the message thread; otherwise the notice is forwarded
        // asynchronously to that thread.
        jassertfalse;
        editNoticeForwarder.triggerAsyncUpdate();
        return;
    }

    // Tells the host that state outside the parameters changed.
    updateHostDisplay (ChangeDetails {}.withNonParameterStateChanged (true));
}

void TonvelProcessor::rewindTransport (bool alsoStop)
{
    // With alsoStop false, playback continues from the start.
    if (alsoStop)
        transportPlaying.store (false);

    // Announce the rewind before storing it, so that a block that advanced the
    // position meanwhile sees the announcement and puts its own write back to 0.
    transportRewinds.fetch_add (1);
    transportPositionBeats.store (0.0);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The plugin wrapper calls this to create each instance.
    return new TonvelProcessor();
}
