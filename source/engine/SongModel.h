#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One chord of a song: its symbol as typed and its length in bars. */
struct Chord
{
    juce::String name; ///< the chord symbol, never interpreted
    double bars = 2.0; ///< length in bars; fractions allowed
};

/** A named section of the song with its chords in playing order. */
struct Module
{
    juce::String name; ///< shown in the display and on the module buttons
    juce::Array<Chord> chords; ///< chords in playing order
};

/** One arrangement step: which module plays and how often in a row. */
struct Step
{
    int moduleIndex = 0; ///< 0-based index into the module list; not validated when stored
    int repeatCount = 1; ///< values below 1 count as 1
};

/** One chord of the played sequence, with the place it came from. */
struct TimelineEntry
{
    juce::String chordName; ///< the chord's name
    double bars = 0.0; ///< the chord's length in bars
    juce::String moduleName; ///< the module's name; empty in single-list mode
    int stepIndex = 0; ///< 0-based arrangement step
    int repeatIndex = 0; ///< 1-based repeat of that step
    int repeatCount = 0; ///< the step's repeat count
};

/** One chord that follows the current one in a published snapshot. */
struct UpcomingChord
{
    juce::String chordName; ///< its name
    juce::String moduleName; ///< its module's name; empty in single-list mode
    double lengthBeats = 0.0; ///< length in quarter-note beats
    int startBeatInBar = 0; ///< 0-based beat of the bar on which it starts
};

/** The snapshot that the audio thread publishes and the editor shows. */
struct DisplayState
{
    juce::String currentChord; ///< name of the chord at the position
    juce::String currentModule; ///< its module; empty in single-list mode
    int currentIndex = 0; ///< index in the played sequence
    int stepIndex = -1; ///< arrangement step; -1 in single-list mode
    int repeatIndex = 1; ///< 1-based repeat of that step
    int repeatCount = 1; ///< repeat count of that step
    int entryCount = 0; ///< number of chords in the played sequence
    double beatInChord = 0.0; ///< position inside the chord, quarter-note beats
    double chordLengthBeats = 0.0; ///< length of the chord, quarter-note beats
    int chordStartBeatInBar = 0; ///< 0-based beat of the bar at which the chord starts
    std::array<UpcomingChord, 4> upcoming {}; ///< following chords; first upcomingCount are meaningful
    int upcomingCount = 0; ///< filled upcoming entries, 0..4
    int timeSigNumerator = 4; ///< time-signature numerator
    int timeSigDenominator = 4; ///< time-signature denominator
    double bpm = 120.0; ///< tempo in beats per minute
    bool isPlaying = false; ///< transport running
    bool isRecording = false; ///< transport recording
    bool hasPlayhead = false; ///< a position was available for the last block
};
