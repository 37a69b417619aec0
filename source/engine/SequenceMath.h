#pragma once

#include "SongModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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

/**
    Where every entry of a sequence ends, for one beatsPerBar, so that a block
    finds its chord by binary search instead of adding up the whole song.

    Each end is formed exactly as totalBeats() and findEntryAt() form it (the
    same products added in the same order), so every boundary, the song length
    and every chord start are the same doubles. Owned by the audio thread and
    guarded by dataLock; storage only grows, so an unchanged song costs no
    allocation.
*/
class EntryEnds
{
public:
    /** Brings the ends up to date with a sequence at a beatsPerBar.

        With checkBars the lengths are compared with those of the last update
        (a list that may have been rewritten in place); without it the caller
        calls invalidate() whenever the lengths may have changed.
    */
    template <typename Sequence>
    void update (const Sequence& seq, double newBeatsPerBar, bool checkBars)
    {
        const auto n = seq.size();

        if (valid && n == count && newBeatsPerBar == beatsPerBar && (! checkBars || sameBars (seq)))
            return;

        if ((size_t) n > ends.size())
            ends.resize ((size_t) n);

        if (checkBars && (size_t) n > bars.size())
            bars.resize ((size_t) n);

        double end = 0.0;
        ascending = true;

        for (int i = 0; i < n; ++i)
        {
            const auto previous = end;
            end = seq.bars (i) * newBeatsPerBar + end;
            ends[(size_t) i] = end;

            if (checkBars)
                bars[(size_t) i] = seq.bars (i);

            // Negative or NaN lengths break the order that binary search needs.
            if (i > 0 && ! (end >= previous))
                ascending = false;
        }

        count = n;
        beatsPerBar = newBeatsPerBar;
        valid = true;
        lastFound = 0;
        ++version;
    }

    /** Forgets the ends; the next update recomputes them. */
    void invalidate() noexcept { valid = false; }

    /** Changes whenever the ends are recomputed. */
    std::uint32_t getVersion() const noexcept { return version; }

    /** The sequence's length in quarter-note beats; the same double as totalBeats(). */
    double total() const noexcept { return count > 0 ? ends[(size_t) count - 1] : 0.0; }

    /** Same result as findEntryAt() on the sequence of the last update. */
    int find (double position, double& positionInEntry, double& entryStart) const noexcept
    {
        positionInEntry = 0.0;
        entryStart = 0.0;

        if (count == 0)
            return 0;

        auto i = count - 1;

        if (ascending)
        {
            // While the song plays on, the chord of the last block is the usual answer.
            const auto h = lastFound;

            if ((h == 0 || ! (position < ends[(size_t) h - 1])) && (h == count - 1 || position < ends[(size_t) h]))
                i = h;
            else
                i = std::min ((int) (std::upper_bound (ends.begin(), ends.begin() + count, position) - ends.begin()), count - 1);

            lastFound = i;
        }
        else
        {
            for (int k = 0; k < count - 1; ++k)
            {
                if (position < ends[(size_t) k])
                {
                    i = k;
                    break;
                }
            }
        }

        entryStart = i > 0 ? ends[(size_t) i - 1] : 0.0;
        positionInEntry = position - entryStart;
        return i;
    }

private:
    static std::uint64_t bitsOf (double value) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    template <typename Sequence>
    bool sameBars (const Sequence& seq) const noexcept
    {
        // Bit patterns, so that -0.0 and NaN lengths compare as what they are; no
        // early exit, so the loop stays a cheap straight pass.
        std::uint64_t differences = 0;

        for (int i = 0; i < count; ++i)
            differences |= bitsOf (seq.bars (i)) ^ bitsOf (bars[(size_t) i]);

        return differences == 0;
    }

    std::vector<double> ends, bars;
    int count = 0;
    double beatsPerBar = 0.0;
    bool ascending = true, valid = false;
    std::uint32_t version = 0;
    mutable int lastFound = 0;
};

/**
    The parts of a snapshot that follow from which chord is current, worked out
    once and reused while blocks keep landing in the same chord: the start beat
    of the current chord and the upcoming slots (as entry indices into the
    sequence, whose names are read afresh in every block).
*/
struct UpcomingPlan
{
    /** One upcoming slot: the entry it shows and its numbers. */
    struct Slot
    {
        int entry = 0; ///< index into the sequence
        double lengthBeats = 0.0; ///< length in quarter-note beats
        int startBeatInBar = 0; ///< 0-based beat of the bar on which it starts
    };

    /** True when the plan was made for exactly these inputs. */
    bool matches (std::uint32_t version, int index, int wanted, bool loop, int numerator) const noexcept
    {
        return valid && endsVersion == version && currentIndex == index && wantedSlots == wanted
               && loopOn == loop && timeSigNumerator == numerator;
    }

    bool valid = false;
    std::uint32_t endsVersion = 0;
    int currentIndex = 0;
    int wantedSlots = 0;
    bool loopOn = false;
    int timeSigNumerator = 0;

    int chordStartBeatInBar = 0;
    int slotCount = 0;
    std::array<Slot, 4> slots {};
};

/** What the follower keeps between blocks for one sequence. */
struct FollowerCache
{
    EntryEnds ends; ///< chord ends of the sequence
    UpcomingPlan plan; ///< the plan of the last block
};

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
