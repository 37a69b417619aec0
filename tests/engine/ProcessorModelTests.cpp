#include "engine/TonvelProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorModel, NewProcessorHoldsTheDefaultSong)
{
    TonvelProcessor p;
    const auto chords = p.getSingleChords();
    ASSERT_EQ (chords.size(), 4);
    EXPECT_EQ (chords[0].name, "Cmaj7");
    EXPECT_EQ (p.getName(), "Tonvel");
}
