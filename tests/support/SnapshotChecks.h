/*
 * Compares two DisplayState snapshots field by field with GoogleTest's non-fatal EXPECT_EQ, so one
 * mismatch is reported and every later field is still checked; the four fields of each upcoming
 * entry are compared as well.
 */
#pragma once

#include "engine/SongModel.h"

#include <gtest/gtest.h>

#include <string>

/** Expects every field of a published snapshot to equal the expected one. */
inline void expectSameSnapshot (const DisplayState& actual, const DisplayState& expected)
{
    EXPECT_EQ (actual.currentChord, expected.currentChord);
    EXPECT_EQ (actual.currentModule, expected.currentModule);
    EXPECT_EQ (actual.currentIndex, expected.currentIndex);
    EXPECT_EQ (actual.stepIndex, expected.stepIndex);
    EXPECT_EQ (actual.repeatIndex, expected.repeatIndex);
    EXPECT_EQ (actual.repeatCount, expected.repeatCount);
    EXPECT_EQ (actual.entryCount, expected.entryCount);
    EXPECT_EQ (actual.beatInChord, expected.beatInChord);
    EXPECT_EQ (actual.chordLengthBeats, expected.chordLengthBeats);
    EXPECT_EQ (actual.chordStartBeatInBar, expected.chordStartBeatInBar);

    /* The loop runs over all of actual's upcoming slots, not just the first upcomingCount, so
       unused slots must match too; expected is indexed with the same bounds and needs at least as
       many slots. */
    for (size_t i = 0; i < actual.upcoming.size(); ++i)
    {
        /* Failures inside the loop carry the slot number, since the field names alone are the same
           for every slot. */
        SCOPED_TRACE ("upcoming slot " + std::to_string (i));
        EXPECT_EQ (actual.upcoming[i].chordName, expected.upcoming[i].chordName);
        EXPECT_EQ (actual.upcoming[i].moduleName, expected.upcoming[i].moduleName);
        EXPECT_EQ (actual.upcoming[i].lengthBeats, expected.upcoming[i].lengthBeats);
        EXPECT_EQ (actual.upcoming[i].startBeatInBar, expected.upcoming[i].startBeatInBar);
    }

    EXPECT_EQ (actual.upcomingCount, expected.upcomingCount);
    EXPECT_EQ (actual.timeSigNumerator, expected.timeSigNumerator);
    EXPECT_EQ (actual.timeSigDenominator, expected.timeSigDenominator);
    EXPECT_EQ (actual.bpm, expected.bpm);
    EXPECT_EQ (actual.isPlaying, expected.isPlaying);
    EXPECT_EQ (actual.isRecording, expected.isRecording);
    EXPECT_EQ (actual.hasPlayhead, expected.hasPlayhead);
}
