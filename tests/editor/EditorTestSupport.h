#pragma once

#include "editor/TonvelEditor.h"
#include "support/SamePixels.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <memory>

namespace juce
{
// JUCE's own pump of the Linux message queue; the text editors deliver their
// change, Return and focus-loss callbacks through it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);

inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << "(" << r.toString() << ")"; }
inline void PrintTo (const Colour& c, std::ostream* os) { *os << c.toDisplayString (true); }
} // namespace juce

inline bool operator== (const TonvelEditor::BeatStripState& a, const TonvelEditor::BeatStripState& b)
{
    return a.filledBeats == b.filledBeats && a.totalBeats == b.totalBeats && a.boxesPerBar == b.boxesPerBar
           && a.firstBarOffset == b.firstBarOffset;
}

inline void PrintTo (const TonvelEditor::BeatStripState& s, std::ostream* os)
{
    *os << "{" << s.filledBeats << ", " << s.totalBeats << ", " << s.boxesPerBar << ", " << s.firstBarOffset << "}";
}

namespace editortest
{
/** Delivers every message already posted to the message thread. */
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** How a test wants the processor set up before the editor opens. */
struct EditorSetup
{
    EditorSetup& inStandalone()
    {
        standalone = true;
        return *this;
    }
    EditorSetup& upcoming (int n)
    {
        numNext = n;
        return *this;
    }
    EditorSetup& inModuleMode()
    {
        modules = true;
        return *this;
    }
    EditorSetup& looping()
    {
        loop = true;
        return *this;
    }
    EditorSetup& withChords (juce::Array<Chord> c)
    {
        singleChords = std::move (c);
        return *this;
    }
    EditorSetup& withModules (juce::Array<Module> m)
    {
        moduleList = std::move (m);
        return *this;
    }
    EditorSetup& withSteps (juce::Array<Step> s)
    {
        arrangement = std::move (s);
        emptyArrangement = arrangement.isEmpty();
        return *this;
    }

    bool standalone = false;
    int numNext = 1;
    bool modules = false;
    bool loop = false;
    juce::Array<Chord> singleChords; ///< replaces the default list when not empty
    juce::Array<Module> moduleList; ///< replaces the default modules when not empty
    juce::Array<Step> arrangement; ///< replaces the default arrangement when not empty
    bool emptyArrangement = false; ///< stores an arrangement without steps
};

/** A processor with a settable playhead and an editor open on it. */
struct EditorFixture
{
    explicit EditorFixture (const EditorSetup& setup = {})
    {
        {
            const ScopedWrapperType type (setup.standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                           : juce::AudioProcessor::wrapperType_VST3);
            processor = std::make_unique<TonvelProcessor>();
        }

        processor->prepareToPlay (48000.0, 512);
        processor->setPlayHead (&playHead);
        processor->numNext.store (setup.numNext);
        processor->modulesEnabled.store (setup.modules);
        processor->loop.store (setup.loop);

        if (! setup.singleChords.isEmpty())
            processor->setSingleChords (setup.singleChords);

        if (! setup.moduleList.isEmpty())
            processor->setModules (setup.moduleList);

        if (! setup.arrangement.isEmpty() || setup.emptyArrangement)
            processor->setArrangement (setup.arrangement);

        editor.reset (dynamic_cast<TonvelEditor*> (processor->createEditor()));
    }

    ~EditorFixture()
    {
        editor.reset();
        processor->setPlayHead (nullptr);
    }

    /** Runs one block with the host at a position, then one refresh tick. */
    void playAt (double ppq, bool playing, bool recording = false, int numerator = 4, int denominator = 4)
    {
        playHead.set (ppq, playing, recording, 120.0, numerator, denominator);
        runBlock (*processor);
        editor->timerCallback();
    }

    juce::Image snapshot() const
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    TestPlayHead playHead;
    std::unique_ptr<TonvelProcessor> processor;
    std::unique_ptr<TonvelEditor> editor;
};

/** The colour a paint with this opacity leaves over an opaque background. */
inline juce::Colour over (juce::Colour background, juce::Colour colour, float opacity)
{
    return background.overlaidWith (colour.withAlpha (opacity));
}

/** Pixel colours within a small tolerance per channel (antialiasing and blending round differently). */
inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto near = [tolerance] (int a, int b)
    { return std::abs (a - b) <= tolerance; };

    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}
} // namespace editortest
