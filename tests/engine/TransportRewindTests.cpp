#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

namespace
{
std::unique_ptr<TonvelProcessor> makeStandalone()
{
    const ScopedWrapperType type (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<TonvelProcessor>();
    processor->prepareToPlay (48000.0, 480);
    return processor;
}

/** Runs blocks on a thread of its own, as a device callback would, and counts the finished ones. */
struct AudioThread
{
    explicit AudioThread (TonvelProcessor& p)
        : thread ([this, &p]
                  {
                      juce::AudioBuffer<float> buffer (2, 480);
                      juce::MidiBuffer midi;

                      while (! stop.load())
                      {
                          buffer.clear();
                          p.processBlock (buffer, midi);
                          blocks.fetch_add (1);
                      } })
    {
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    /** Waits until the block in flight and one whole block after it have finished. */
    bool waitForFreshBlocks (int count = 2) const
    {
        const auto target = blocks.load() + count;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);

        while (blocks.load() < target)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            std::this_thread::yield();
        }

        return true;
    }

    std::atomic<bool> stop { false };
    std::atomic<long long> blocks { 0 };
    std::thread thread;
};
} // namespace

TEST (TransportRewind, RewindStopsOrKeepsRunning)
{
    auto p = makeStandalone();
    p->transportPlaying = true;
    p->transportPositionBeats = 12.5;

    p->rewindTransport (false);
    EXPECT_TRUE (p->transportPlaying.load());
    EXPECT_EQ (p->transportPositionBeats.load(), 0.0);

    runBlock (*p, 480);
    EXPECT_DOUBLE_EQ (p->transportPositionBeats.load(), 0.02);

    p->rewindTransport (true);
    EXPECT_FALSE (p->transportPlaying.load());
    EXPECT_EQ (p->transportPositionBeats.load(), 0.0);

    runBlock (*p, 480);
    EXPECT_EQ (p->transportPositionBeats.load(), 0.0);
    EXPECT_EQ (p->getDisplayState().currentChord, "Cmaj7");
    EXPECT_FALSE (p->getDisplayState().isPlaying);
}

// The audio thread plays (and, with loop on, wraps) the own transport while this thread
// stops and rewinds it at random moments within a block. A block that read the position
// before the rewind must never store its advance or its wrap over the rewind's 0.
TEST (TransportRewind, BlockInFlightNeverUndoesARewind)
{
    for (const auto loopOn : { false, true })
    {
        SCOPED_TRACE (loopOn ? "loop on" : "loop off");

        auto p = makeStandalone();
        p->loop = loopOn;

        // A song shorter than one block's advance wraps in every block, so the wrap store races too.
        const juce::Array<Chord> song (loopOn ? Chord { "A", 0.003 } : Chord { "C", 2.0 });
        p->setSingleChords (song);

        AudioThread audio (*p);
        std::mt19937 random (1234);
        std::uniform_int_distribution<int> spin (0, 2000);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (1200);
        const auto hardStop = deadline + std::chrono::seconds (20); // sanitizer builds run far slower
        int rewinds = 0, listWrites = 0, undone = 0;

        while ((std::chrono::steady_clock::now() < deadline || rewinds <= 100) && std::chrono::steady_clock::now() < hardStop)
        {
            p->transportPlaying = true;
            ASSERT_TRUE (audio.waitForFreshBlocks (1 + (rewinds & 1)));

            // Land anywhere within a block.
            for (volatile int i = spin (random); i > 0; --i)
            {
            }

            const auto useListWrite = (rewinds % 3) == 2;

            if (useListWrite)
            {
                // The editor's way: STOP, then a single-list write rewinds.
                p->transportPlaying = false;
                p->setSingleChords (song);
                ++listWrites;
            }
            else
            {
                p->rewindTransport (true);
            }

            ++rewinds;
            ASSERT_TRUE (audio.waitForFreshBlocks());

            if (p->transportPositionBeats.load() != 0.0)
                ++undone;
        }

        EXPECT_EQ (undone, 0) << "of " << rewinds << " rewinds (" << listWrites << " list writes)";
        EXPECT_GT (rewinds, 100);
        EXPECT_GT (audio.blocks.load(), 2LL * rewinds);
    }
}
