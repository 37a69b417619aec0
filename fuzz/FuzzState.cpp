// Feeds arbitrary bytes to the saved-state restore, plays the result in both
// modes and saves it again. A crash, a sanitizer report, a hang or a save that
// does not read back to itself is a finding.

#include "support/TestPlayHead.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
struct Block
{
    bool modules;
    bool loop;
    double ppq;
    bool playing;
    bool recording;
    double bpm;
    int numerator;
    int denominator;
};

// Both modes with loop on and off: count-in, the middle of a song, far past any end, stopped, odd metres.
constexpr Block blocks[] = {
    { false, false, 9.0, true, false, 120.0, 4, 4 },
    { false, true, 1.0e9, true, true, 90.0, 7, 8 },
    { false, false, 33.0, false, false, 120.0, 3, 4 },
    { false, true, -2.0, false, false, 0.0, 0, 0 },
    { true, false, -2.0, true, false, 120.0, 4, 4 },
    { true, true, 1.0e18, true, false, 60.0, 5, 4 },
    { true, false, 1.0e6, false, false, 120.0, 4, 4 },
    { true, true, 17.5, false, false, 120.0, 6, 8 },
};

/** Processors live across inputs (constructing one per input dominated the run); each input starts from the default song. */
struct Harness
{
    Harness()
    {
        processor.getStateInformation (defaultState);
        processor.setPlayHead (&playHead);
    }

    TonvelProcessor& fresh()
    {
        processor.setStateInformation (defaultState.getData(), (int) defaultState.getSize());
        const juce::ScopedLock sl (processor.displayLock);
        processor.displayState = {};
        return processor;
    }

    TonvelProcessor processor, reader;
    TestPlayHead playHead;
    juce::MemoryBlock defaultState;
};

Harness& harness()
{
    static auto* h = new Harness();
    return *h;
}

void check (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& h = harness();
    auto& processor = h.fresh();
    processor.setStateInformation (data, (int) size);

    for (const auto& b : blocks)
    {
        processor.modulesEnabled = b.modules;
        processor.loop = b.loop;
        h.playHead.set (b.ppq, b.playing, b.recording, b.bpm, b.numerator, b.denominator);
        runBlock (processor, 64);

        const auto state = processor.getDisplayState();
        check (state.upcomingCount >= 0 && state.upcomingCount <= 4);
        check (state.currentChord.isEmpty() || (state.currentIndex >= 0 && state.currentIndex < state.entryCount));
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // Whatever was restored, the saved form reads back to itself.
    h.reader.setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock savedAgain;
    h.reader.getStateInformation (savedAgain);
    check (savedAgain == saved);

    return 0;
}
