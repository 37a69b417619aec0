#pragma once

#include "engine/SongModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One editable line of a chord list: chord name, length in bars and an "x" that removes it. */
class ChordRowComponent final : public juce::Component
{
public:
    /** Builds the row's fields from a chord; calls neither callback. */
    explicit ChordRowComponent (const Chord& chord);
    ~ChordRowComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The text the bars field shows for a length in bars. */
    static juce::String barsText (double bars);

    std::function<void()> onChange; ///< the row's content was edited
    std::function<void()> onDelete; ///< "x" was clicked; the row may be deleted inside
    bool highlighted = false; ///< the chord that sounds now

    juce::TextEditor chordEditor;
    juce::TextEditor barsEditor;
    juce::TextButton deleteButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordRowComponent)
};
