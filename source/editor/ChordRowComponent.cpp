#include "ChordRowComponent.h"

#include "EditorStyle.h"

#include <cmath>

ChordRowComponent::ChordRowComponent (const Chord& chord)
{
    const juce::Colour rowBackground { 0xff1c1c1f };

    // paint() fills every pixel, so the editor need not be drawn under the rows the timer repaints.
    setOpaque (true);

    chordEditor.setText (chord.name, false);
    chordEditor.setFont (monoFont (16.0f, true));
    chordEditor.setColour (juce::TextEditor::backgroundColourId, rowBackground);
    chordEditor.setColour (juce::TextEditor::outlineColourId, lineColour);
    chordEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffc8c8cc));
    // The initial name was inserted before the font and colour were set.
    chordEditor.applyFontToAllText (monoFont (16.0f, true));
    chordEditor.applyColourToAllText (juce::Colour (0xffc8c8cc));
    chordEditor.onTextChange = [this]
    {
        if (onChange != nullptr)
            onChange();
    };
    addAndMakeVisible (chordEditor);

    barsEditor.setText (barsText (chord.bars), false);
    barsEditor.setFont (monoFont (15.0f));
    barsEditor.setColour (juce::TextEditor::backgroundColourId, rowBackground);
    barsEditor.setColour (juce::TextEditor::outlineColourId, lineColour);
    barsEditor.setColour (juce::TextEditor::textColourId, accentColour);
    barsEditor.applyFontToAllText (monoFont (15.0f));
    barsEditor.applyColourToAllText (accentColour);
    barsEditor.setInputRestrictions (8, "0123456789.");
    // Typing alone commits nothing; the length is taken on Return or when leaving the field.
    barsEditor.onReturnKey = [this]
    {
        if (onChange != nullptr)
            onChange();
    };
    barsEditor.onFocusLost = [this]
    {
        if (onChange != nullptr)
            onChange();
    };
    addAndMakeVisible (barsEditor);

    deleteButton.setButtonText ("x");
    deleteButton.setColour (juce::TextButton::buttonColourId, rowBackground);
    deleteButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff555560));
    // The owner may delete this row from inside onDelete, so nothing follows the call.
    deleteButton.onClick = [this]
    {
        if (onDelete != nullptr)
            onDelete();
    };
    addAndMakeVisible (deleteButton);
}

ChordRowComponent::~ChordRowComponent() = default;

juce::String ChordRowComponent::barsText (double bars)
{
    if (bars == std::floor (bars))
    {
        // Whole lengths beyond the 64-bit range only come from a hand-made state.
        if (std::abs (bars) < 9.0e18)
            return juce::String ((juce::int64) bars);

        return juce::String (bars, 0);
    }

    return juce::String (bars, 3).trimCharactersAtEnd ("0");
}

void ChordRowComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (highlighted ? 0xff252510 : 0xff1c1c1f));

    if (highlighted)
    {
        g.setColour (juce::Colour (0xff7a5010));
        g.drawRect (getLocalBounds().toFloat(), 1.0f);
    }
}

void ChordRowComponent::resized()
{
    auto area = getLocalBounds().reduced (4, 2);
    deleteButton.setBounds (area.removeFromRight (22));
    area.removeFromRight (4);
    barsEditor.setBounds (area.removeFromRight (72));
    area.removeFromRight (6);
    chordEditor.setBounds (area);
}
