#include "TonvelEditor.h"

#include <limits>

void TonvelEditor::rebuildSingleChordRows()
{
    singleChordRows.clear();
    const auto chords = processorRef.getSingleChords();
    singleChordsPastRows = juce::Array<Chord> (chords.begin() + juce::jmin (chords.size(), maxRowsShown),
                                               juce::jmax (0, chords.size() - maxRowsShown));

    for (const auto& chord : chords)
    {
        if (singleChordRows.size() == maxRowsShown)
            break;

        auto* row = singleChordRows.add (new ChordRowComponent (chord));
        row->onChange = [this]
        { commitSingleChordRows(); };
        // Found again by identity, so removing another row never invalidates this one.
        row->onDelete = [this, row]
        { removeSingleChordRow (row); };
        singleChordContent.addAndMakeVisible (row);
    }

    resized();
    repaint();
}

void TonvelEditor::rebuildModuleChordRows()
{
    moduleChordRows.clear();
    moduleChordsPastRows.clear();

    const auto mods = processorRef.getModules();

    if (! juce::isPositiveAndBelow (selectedModule, mods.size()))
        return;

    const auto& chords = mods.getReference (selectedModule).chords;
    moduleChordsPastRows = juce::Array<Chord> (chords.begin() + juce::jmin (chords.size(), maxRowsShown),
                                               juce::jmax (0, chords.size() - maxRowsShown));

    for (const auto& chord : chords)
    {
        if (moduleChordRows.size() == maxRowsShown)
            break;

        auto* row = moduleChordRows.add (new ChordRowComponent (chord));
        row->onChange = [this]
        { commitModuleChordRows(); };
        row->onDelete = [this, row]
        { removeModuleChordRow (row); };
        moduleChordContent.addAndMakeVisible (row);
    }

    resized();
    repaint();
}

void TonvelEditor::refreshModuleEditor()
{
    rebuildArrangementRows();

    moduleButtons.clear();

    const auto mods = processorRef.getModules();

    for (int i = 0; i < juce::jmin (mods.size(), maxRowsShown); ++i)
    {
        const auto& name = mods.getReference (i).name;
        auto* button = moduleButtons.add (new juce::TextButton (name));

        const auto isSelected = i == selectedModule;
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (isSelected ? 0xff252510 : 0xff1c1c1f));
        button->setColour (juce::TextButton::textColourOffId, isSelected ? accentColour : juce::Colour (0xffc8c8cc));

        // This click rebuilds the buttons and so deletes the one that fired it.
        button->onClick = [this, i]
        {
            auto* editor = this;
            const auto index = i;
            editor->selectModule (index);
        };
        addAndMakeVisible (button);
    }

    if (juce::isPositiveAndBelow (selectedModule, mods.size()))
        moduleNameEditor.setText (mods.getReference (selectedModule).name, false);

    const auto canDelete = mods.size() > 1;
    deleteModuleButton.setEnabled (canDelete);
    deleteModuleButton.setColour (juce::TextButton::textColourOffId, juce::Colour (canDelete ? 0xffbb3333 : 0xff553333));

    rebuildModuleChordRows();
    resized();
    repaint();
}

void TonvelEditor::rebuildArrangementRows()
{
    stepModuleBoxes.clear();
    stepRepeatBoxes.clear();
    stepDeleteButtons.clear();

    const auto mods = processorRef.getModules();
    const auto steps = processorRef.getArrangement();

    for (int i = 0; i < juce::jmin (steps.size(), maxRowsShown); ++i)
    {
        const auto& step = steps.getReference (i);

        auto* moduleBox = stepModuleBoxes.add (new juce::ComboBox());
        moduleBox->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1c1c1f));
        moduleBox->setColour (juce::ComboBox::textColourId, accentColour);
        moduleBox->setColour (juce::ComboBox::outlineColourId, lineColour);

        // A module without a name gets no item; the ids still follow the module indices.
        for (int m = 0; m < juce::jmin (mods.size(), maxRowsShown); ++m)
            if (mods.getReference (m).name.isNotEmpty())
                moduleBox->addItem (mods.getReference (m).name, m + 1);

        // An index of the largest int (only from a saved state) selects nothing, as any index without an item does.
        moduleBox->setSelectedId (step.moduleIndex < std::numeric_limits<int>::max() ? step.moduleIndex + 1 : 0,
                                  juce::dontSendNotification);
        moduleBox->onChange = [this, i]
        { setStepModule (i); };
        arrangementContent.addAndMakeVisible (moduleBox);

        auto* repeatBox = stepRepeatBoxes.add (new juce::ComboBox());
        repeatBox->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1c1c1f));
        repeatBox->setColour (juce::ComboBox::textColourId, juce::Colour (0xff999999));
        repeatBox->setColour (juce::ComboBox::outlineColourId, lineColour);
        repeatBox->setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff555560));

        for (int r = 1; r <= 32; ++r)
            repeatBox->addItem ("x" + juce::String (r), r);

        repeatBox->setSelectedId (juce::jmax (1, step.repeatCount), juce::dontSendNotification);
        repeatBox->onChange = [this, i]
        { setStepRepeat (i); };
        arrangementContent.addAndMakeVisible (repeatBox);

        auto* deleteButton = stepDeleteButtons.add (new juce::TextButton());
        deleteButton->setButtonText ("X");
        deleteButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a0808));
        deleteButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff4a1010));
        deleteButton->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffbb3333));
        // The removal rebuilds the strip and deletes this button while its click runs.
        deleteButton->onClick = [this, i]
        {
            auto* editor = this;
            const auto index = i;
            editor->removeStep (index);
        };
        arrangementContent.addAndMakeVisible (deleteButton);
    }

    resized();
}
