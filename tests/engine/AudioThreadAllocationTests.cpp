/*
 * Checks that processBlock neither allocates nor frees heap memory while blocks run steadily, and
 * that an edit costs allocations only in the block right after it. Thread-local counters are fed
 * either by sanitizer hooks or by replacement glibc allocator entry points. ScopedHeapCount
 * switches counting on for its own thread and reports the growth since it started. Each case's
 * setUp shapes the song and its moveTo sets the host position per block. The counted blocks run on
 * a separate thread while the main thread keeps reading the display snapshot.
 */
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

//==============================================================================
// Heap use is counted per thread, and only on a thread that asked for it, so
// the rest of this test program runs as before. The C allocator is replaced
// rather than operator new alone: juce::Array and HeapBlock allocate with
// std::malloc.
namespace
{
// Thread-local and false by default, so the main thread reading snapshots, gtest and every other
// thread never add to the audio thread's count.
thread_local bool countingOnThisThread = false;
// These totals run for the whole life of the thread and are never reset; ScopedHeapCount subtracts
// the values they had when it started.
thread_local long long allocationsOnThisThread = 0;
thread_local long long releasesOnThisThread = 0;

// Called from inside the allocator replacements and sanitizer hooks, so it only bumps a
// thread-local counter.
void noteAllocation() noexcept
{
    if (countingOnThisThread)
        ++allocationsOnThisThread;
}

void noteRelease() noexcept
{
    if (countingOnThisThread)
        ++releasesOnThisThread;
}
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under GCC's ASan or TSan macros, or Clang's __has_feature (which also covers MemorySanitizer),
// the sanitizer runtime supplies malloc, so the glibc replacements below must not be built.
#define TONVELA_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TONVELA_SANITIZER_ALLOCATOR 1
#endif
#endif

#if TONVELA_SANITIZER_ALLOCATOR
// The sanitizers own malloc; they report to hooks instead (declared here, as
// GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                          void (*) (const volatile void*));

namespace
{
void onSanitizerMalloc (const volatile void*, size_t) { noteAllocation(); }
void onSanitizerFree (const volatile void*) { noteRelease(); }
// Runs during static initialization, before any test. A nonzero return is taken as the hooks being
// in place, and countingAvailable passes that on so tests skip rather than pass on counts that
// stay at zero.
const int sanitizerHooksInstalled = __sanitizer_install_malloc_and_free_hooks (onSanitizerMalloc, onSanitizerFree);
bool countingAvailable() { return sanitizerHooksInstalled != 0; }
} // namespace
#elif defined(__GLIBC__)
namespace
{
// With the glibc replacements below linked in, every allocation goes through them, so counting is
// always possible.
bool countingAvailable() { return true; }
} // namespace

extern "C"
{
    // The C library's internal entry points. The replacements forward to these so that they never
    // call back into themselves.
    void* __libc_malloc (size_t) noexcept;
    void* __libc_calloc (size_t, size_t) noexcept;
    void* __libc_realloc (void*, size_t) noexcept;
    void* __libc_memalign (size_t, size_t) noexcept;
    void __libc_free (void*) noexcept;

    // Defining malloc here replaces the C library's for the whole test program. Each call counts
    // as one allocation, whatever its size.
    void* malloc (size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // Counts one allocation, plus one release when an existing block is passed in; realloc
    // (nullptr, n) counts as a plain allocation. Growing a buffer once therefore adds 1 to each
    // count.
    void* realloc (void* block, size_t size) noexcept
    {
        noteAllocation();

        if (block != nullptr)
            noteRelease();

        return __libc_realloc (block, size);
    }

    void* memalign (size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    // Forwards to memalign, so it is counted the same way as the other aligned calls.
    void* aligned_alloc (size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size) noexcept
    {
        // Rejects an alignment that is not a multiple of sizeof (void*) or not a power of two
        // before anything is counted. Example on 64-bit: 24 passes the first test, but 24 & 23 is
        // 16, so it returns EINVAL.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        noteAllocation();

        auto* block = __libc_memalign (alignment, size);

        if (block == nullptr)
            return ENOMEM;

        *result = block;
        return 0;
    }

    // free (nullptr) counts nothing, so only real blocks show up as releases.
    void free (void* block) noexcept
    {
        if (block != nullptr)
            noteRelease();

        __libc_free (block);
    }
}
#else
namespace
{
// Elsewhere the C allocator cannot be replaced this way.
bool countingAvailable() { return false; }
} // namespace
#endif

namespace
{
/** Counts the heap allocations and releases of the calling thread while it lives. */
struct ScopedHeapCount
{
    // Takes the running totals first and only then switches counting on, so both differences start
    // at zero.
    ScopedHeapCount()
        : allocationsBefore (allocationsOnThisThread),
          releasesBefore (releasesOnThisThread)
    {
        countingOnThisThread = true;
    }

    // Switches counting off for the whole thread. Allocations made after the scope ends are not
    // counted, though the totals keep their values.
    ~ScopedHeapCount() { countingOnThisThread = false; }

    long long allocations() const { return allocationsOnThisThread - allocationsBefore; }
    long long releases() const { return releasesOnThisThread - releasesBefore; }

    // Fixed at construction; allocations() and releases() are always measured against these
    // values.
    const long long allocationsBefore, releasesBefore;

    JUCE_DECLARE_NON_COPYABLE (ScopedHeapCount)
};

/** Blocks with a buffer made once, as a host's audio thread runs them. */
struct BlockRunner
{
    // The two-channel buffer and the empty MidiBuffer are made here, outside any counted scope,
    // and reused for every block, so run itself adds no allocation.
    explicit BlockRunner (TonvelProcessor& p, int numSamples = 64)
        : processor (p),
          buffer (2, numSamples)
    {
        buffer.clear();
    }

    void run() { processor.processBlock (buffer, midi); }

    TonvelProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// These helpers allocate, so they are only called in setup or edits, never inside a counted run.
juce::Array<Chord> chords (std::initializer_list<Chord> items) { return juce::Array<Chord> (items); }
juce::Array<Step> steps (std::initializer_list<Step> items) { return juce::Array<Step> (items); }

// Cycles through twelve names and five lengths. For example, i = 7 gives "C7" with 0.5 bars, and i
// = 13 gives "C1" with 4.0 bars.
juce::Array<Chord> manyChords (int count)
{
    static const double lengths[] = { 2.0, 1.0, 0.5, 4.0, 1.5 };
    juce::Array<Chord> chords;

    for (int i = 0; i < count; ++i)
        chords.add ({ "C" + juce::String (i % 12), lengths[i % 5] });

    return chords;
}

// Two modules and four steps. The step that names index 5 points past both modules, and the last
// step has a negative second value, which matches the case name's "repeats and a missing module".
void useSectionedSong (TonvelProcessor& p)
{
    juce::Array<Module> modules;
    modules.add ({ "Verse", chords ({ { "Am", 2.0 }, { "F", 1.0 }, { "C", 0.5 } }) });
    modules.add ({ "Chorus", chords ({ { "G", 1.0 }, { "Em", 3.0 } }) });
    p.setModules (modules);
    p.setArrangement (steps ({ { 0, 2 }, { 5, 1 }, { 1, 3 }, { 0, -3 } }));
    p.modulesEnabled = true;
}

struct HeapCase
{
    const char* what;
    // Only in force while the processor is built (see the ScopedWrapperType scope in the loop
    // below).
    juce::AudioProcessor::WrapperType wrapper;
    // Runs after the play head is attached and before the BlockRunner exists.
    std::function<void (TonvelProcessor&)> setUp;
    /** Sets the host position for block b of the counted run (not used by the standalone program). */
    std::function<void (TestPlayHead&, int b)> moveTo;
};

/** Plays and stops through a song of about 32 beats, from before its start to well past its end. */
void sweepDefaultSong (TestPlayHead& head, int b, bool playing)
{
    // Starts at beat -4 and moves 0.037 beats per block, so the 2000 counted blocks end near beat
    // 70.
    head.set (-4.0 + 0.037 * b, playing);
}
} // namespace

//==============================================================================
TEST (AudioThreadAllocation, SteadyBlocksNeitherAllocateNorRelease)
{
    // Without counting, every count would read zero and the test would pass with nothing checked.
    if (! countingAvailable())
        GTEST_SKIP() << "allocations cannot be counted with this C library";

    constexpr int countedBlocks = 2000;

    // The two 10,000-chord cases jump 6180.34 beats per block, modulo 80000. Block 13, for
    // instance, lands at 80344.42 − 80000 = 344.42, far from block 12.
    const HeapCase cases[] = {
        { "default song playing, through the end", juce::AudioProcessor::wrapperType_VST3, [] (TonvelProcessor& p)
          { p.numNext = 4; },
          [] (TestPlayHead& h, int b)
          { sweepDefaultSong (h, b, true); } },
        { "default song stopped, into the finished snapshot", juce::AudioProcessor::wrapperType_VST3, [] (TonvelProcessor& p)
          { p.numNext = 4; },
          [] (TestPlayHead& h, int b)
          { sweepDefaultSong (h, b, false); } },
        { "recording with loop on, wrapping at the end", juce::AudioProcessor::wrapperType_VST3, [] (TonvelProcessor& p)
          { p.loop = true; p.numNext = 4; },
          [] (TestPlayHead& h, int b)
          { h.set (0.11 * b, false, true); } },
        { "modules with repeats and a missing module, loop on", juce::AudioProcessor::wrapperType_VST3, [] (TonvelProcessor& p)
          { useSectionedSong (p); p.loop = true; p.numNext = 4; },
          [] (TestPlayHead& h, int b)
          { h.set (0.05 * b, b % 3 != 0); } },
        { "10,000-chord single list, every block somewhere else", juce::AudioProcessor::wrapperType_VST3, [] (TonvelProcessor& p)
          { p.setSingleChords (manyChords (10000)); p.numNext = 4; },
          [] (TestPlayHead& h, int b)
          { h.set (std::fmod (b * 6180.34, 80000.0), true); } },
        { "10,000-chord module song, every block somewhere else", juce::AudioProcessor::wrapperType_VST3, [] (TonvelProcessor& p)
          {
              // 2500 chords under a step whose second value is 4 make the 10,000 entries the
              // case's name speaks of.
              p.setModules (juce::Array<Module> (Module { "Long", manyChords (2500) }));
              p.setArrangement (steps ({ { 0, 4 } }));
              p.modulesEnabled = true;
              p.numNext = 4; },
          [] (TestPlayHead& h, int b)
          { h.set (std::fmod (b * 6180.34, 80000.0), true); } },
        { "time signature changing every block", juce::AudioProcessor::wrapperType_VST3, [] (TonvelProcessor& p)
          { useSectionedSong (p); p.numNext = 3; },
          [] (TestPlayHead& h, int b)
          {
              // Numerators cycle 4, 7, 3, 5 while denominators alternate 4 and 8; block 3, for
              // example, runs in 5/8.
              static const int numerators[] = { 4, 7, 3, 5 };
              h.set (0.2 * b, true, false, 120.0, numerators[b % 4], b % 2 == 0 ? 4 : 8);
          } },
        { "empty song", juce::AudioProcessor::wrapperType_VST3, [] (TonvelProcessor& p)
          { p.setSingleChords ({}); },
          [] (TestPlayHead& h, int b)
          { h.set (0.5 * b, true); } },
        { "host without a position", juce::AudioProcessor::wrapperType_VST3, [] (TonvelProcessor&) {}, [] (TestPlayHead& h, int)
          { h.info = {}; } },
        { "standalone transport running with loop on", juce::AudioProcessor::wrapperType_Standalone, [] (TonvelProcessor& p)
          {
              // prepareToPlay runs here, outside the counted scope, so whatever it allocates is
              // not charged to the blocks. With no moveTo, this case runs 4096-sample blocks.
              p.loop = true;
              p.numNext = 4;
              p.prepareToPlay (48000.0, 64);
              p.transportPlaying = true;
          },
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        std::unique_ptr<TonvelProcessor> processor;

        {
            // The wrapper type holds only while the processor is being built.
            const ScopedWrapperType type (c.wrapper);
            processor = std::make_unique<TonvelProcessor>();
        }

        TestPlayHead playHead;
        processor->setPlayHead (&playHead);
        c.setUp (*processor);

        // The standalone transport needs about 12,000 blocks of 64 samples for
        // one pass through the default song; larger blocks make it wrap.
        BlockRunner blocks (*processor, c.moveTo ? 64 : 4096);
        // -1 marks a run that never stored its counts, so both expectations would fail.
        std::atomic<long long> allocations { -1 }, releases { -1 };

        // A thread of its own stands for the host's audio thread, while this one
        // copies the snapshot as the editor's timer does.
        std::atomic<bool> done { false };
        std::thread audioThread ([&]
                                 {
                                     // Position 0, then one block outside the count, so any
                                     // building the song needs happens before counting starts.
                                     if (c.moveTo)
                                         c.moveTo (playHead, 0);

                                     // The first block after an edit may build what the song needs.
                                     blocks.run();

                                     // Counting starts only after the warm-up block and covers
                                     // blocks 1 to countedBlocks.
                                     const ScopedHeapCount count;

                                     for (int b = 1; b <= countedBlocks; ++b)
                                     {
                                         if (c.moveTo)
                                             c.moveTo (playHead, b);

                                         blocks.run();
                                     }

                                     // Stored before done is set. The main loop only stops once
                                     // both are written.
                                     allocations = count.allocations();
                                     releases = count.releases();
                                     done = true; });

        // Reads the snapshot over and over for the whole run, so reading it at the same time must
        // not make the audio thread allocate.
        while (! done.load())
            juce::ignoreUnused (processor->getDisplayState());

        audioThread.join();
        // playHead is destroyed before the processor at the end of each iteration, so it is
        // detached first.
        processor->setPlayHead (nullptr);

        EXPECT_EQ (allocations.load(), 0);
        EXPECT_EQ (releases.load(), 0);
    }
}

// Here the edits and the blocks run on one thread; only the scope inside the block loop counts.
TEST (AudioThreadAllocation, AnEditCostsAllocationsOnlyInTheBlockAfterIt)
{
    if (! countingAvailable())
        GTEST_SKIP() << "allocations cannot be counted with this C library";

    struct EditCase
    {
        const char* what;
        // Decides modulesEnabled, so the edit is checked against the list the processor actually
        // plays.
        bool moduleMode;
        std::function<void (TonvelProcessor&)> edit;
    };

    const EditCase cases[] = {
        { "a longer arrangement", true, [] (TonvelProcessor& p)
          { p.setArrangement (steps ({ { 0, 40 }, { 1, 25 } })); } },
        { "a longer single list", false, [] (TonvelProcessor& p)
          { p.setSingleChords (manyChords (3000)); } },
        { "new lengths written in place", false, [] (TonvelProcessor& p)
          {
              // Changes lengths in place under dataLock, so the list keeps its size but every
              // chord end moves.
              const juce::ScopedLock sl (p.dataLock);

              for (auto& chord : p.singleChords)
                  chord.bars *= 2.0;
          } },
        { "a cleared single list", false, [] (TonvelProcessor& p)
          { p.setSingleChords ({}); } },
        { "an arrangement without steps", true, [] (TonvelProcessor& p)
          { p.setArrangement ({}); } },
        { "a restored state", true, [] (TonvelProcessor& p)
          {
              // Built, serialized and restored inside the edit, outside any counted scope; the
              // restored arrangement repeats module 1 three hundred times.
              TonvelProcessor other;
              useSectionedSong (other);
              other.setArrangement (steps ({ { 1, 300 } }));
              juce::MemoryBlock state;
              other.getStateInformation (state);
              p.setStateInformation (state.getData(), (int) state.getSize());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        TonvelProcessor processor;
        TestPlayHead playHead;
        processor.setPlayHead (&playHead);
        useSectionedSong (processor);
        processor.modulesEnabled = c.moduleMode;
        processor.numNext = 4;

        BlockRunner blocks (processor);
        // One block at beat 3, before the edit, so the processor has already built for the
        // original song.
        playHead.set (3.0, true);
        blocks.run();

        c.edit (processor);

        long long firstBlockAllocations = 0, laterAllocations = 0;

        // 500 blocks moving 0.7 beats each. A fresh scope per block keeps block 0's count apart
        // from the rest.
        for (int b = 0; b < 500; ++b)
        {
            playHead.set (0.7 * b, true);
            const ScopedHeapCount count;
            blocks.run();
            (b == 0 ? firstBlockAllocations : laterAllocations) += count.allocations();
        }

        // The timeline's storage and the two arrays of chord ends, each grown at once, not entry by entry.
        EXPECT_LE (firstBlockAllocations, 3);
        // Every block after the first must add nothing.
        EXPECT_EQ (laterAllocations, 0);

        // Detached before playHead, declared after the processor, is destroyed first.
        processor.setPlayHead (nullptr);
    }
}
