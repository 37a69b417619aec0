#pragma once

#include "SongModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

/**
    Position arithmetic over a played sequence. A sequence is anything with
    size() and bars (i); the follower reads the timeline or the single chord
    list in place through it, without copying them.
*/
namespace SequenceMath
{
/** Sum of beatsPerBar x bars over the entries, added in order from 0.0. */
template <typename Sequence>
double totalBeats (const Sequence& seq, double beatsPerBar)
{
    double total = 0.0;

    for (int i = 0; i < seq.size(); ++i)
        total += beatsPerBar * seq.bars (i);

    return total;
}

/** The entry containing a position; a boundary belongs to the later entry, anything past the end to the last. */
template <typename Sequence>
int findEntryAt (const Sequence& seq, double position, double beatsPerBar, double& positionInEntry, double& entryStart)
{
    positionInEntry = 0.0;
    entryStart = 0.0;

    const auto n = seq.size();

    if (n == 0)
        return 0;

    double start = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const auto end = seq.bars (i) * beatsPerBar + start;

        if (position < end || i == n - 1)
        {
            entryStart = start;
            positionInEntry = position - start;
            return i;
        }

        start = end;
    }

    return 0;
}

/** The 0-based beat of its bar on which something starting at a quarter-note position falls. */
inline int startBeatInBar (double startPosition, double beatsPerBar, int numerator)
{
    const auto f = std::fmod (startPosition, beatsPerBar);

    // A non-finite start (only from absurd stored lengths) has no beat; treat it as the bar's start.
    if (! std::isfinite (f) || numerator <= 0)
        return 0;

    constexpr auto intLimit = (double) std::numeric_limits<int>::max();
    const auto r = (int) std::clamp (std::round (f), -intLimit, intLimit);
    const auto q = r % numerator;
    return (int) (((long long) numerator + q) % numerator);
}

/** Sequence view of the flattened arrangement. */
struct TimelineView
{
    const juce::Array<TimelineEntry>& entries;

    int size() const noexcept { return entries.size(); }
    double bars (int i) const noexcept { return entries.getReference (i).bars; }
    const juce::String& chordName (int i) const noexcept { return entries.getReference (i).chordName; }
    const juce::String& moduleName (int i) const noexcept { return entries.getReference (i).moduleName; }
    const TimelineEntry& entry (int i) const noexcept { return entries.getReference (i); }
};

/** Sequence view of the single chord list, with the fields single-list mode gives its entries. */
struct SingleListView
{
    const juce::Array<Chord>& chords;

    int size() const noexcept { return chords.size(); }
    double bars (int i) const noexcept { return chords.getReference (i).bars; }
    const juce::String& chordName (int i) const noexcept { return chords.getReference (i).name; }
    const juce::String& moduleName (int) const noexcept { return empty; }

    inline static const juce::String empty;
};
} // namespace SequenceMath
