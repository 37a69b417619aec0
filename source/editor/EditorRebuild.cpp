#include "TonvelEditor.h"

#include <limits>

namespace
{
/** One item per named module, its id the module's index + 1; a module without a name gets none. */
void addModuleItems (juce::ComboBox& box, const juce::Array<Module>& mods)
{
    for (int m = 0; m < juce::jmin (mods.size(), TonvelEditor::maxRowsShown); ++m)
        if (mods.getReference (m).name.isNotEmpty())
            box.addItem (mods.getReference (m).name, m + 1);
}

/** The id that selects a step's module; an index of the largest int (only from a saved state) selects nothing, as any index without an item does. */
int moduleItemId (const Step& step)
{
    return step.moduleIndex < std::numeric_limits<int>::max() ? step.moduleIndex + 1 : 0;
}
} // namespace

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

    singleRowTexts = rowTexts (singleChordRows);
    resized();
    repaint();
}

void TonvelEditor::rebuildModuleChordRows()
{
    moduleChordRows.clear();
    moduleChordsPastRows.clear();
    moduleRowTexts.clear();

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

    moduleRowTexts = rowTexts (moduleChordRows);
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

    // The field may show a name otherwise than it is stored (a CR LF reads back as an LF):
    // what it reads once filled is the baseline, so that showing a name never renames.
    if (juce::isPositiveAndBelow (selectedModule, mods.size()))
    {
        moduleNameEditor.setText (mods.getReference (selectedModule).name, false);
        moduleNameShown = moduleNameEditor.getText();
    }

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

        addModuleItems (*moduleBox, mods);
        moduleBox->setSelectedId (moduleItemId (step), juce::dontSendNotification);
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

void TonvelEditor::showModuleNames (const juce::Array<Module>& mods)
{
    for (int i = 0; i < juce::jmin (moduleButtons.size(), mods.size()); ++i)
    {
        const auto& name = mods.getReference (i).name;
        moduleButtons[i]->setName (name);
        moduleButtons[i]->setButtonText (name);
    }

    // The boxes keep their place, callbacks and choice (also a choice whose module has no
    // name, hence no item); a name that became empty or stopped being empty removes or adds
    // an item, so the items are laid anew.
    for (auto* box : stepModuleBoxes)
    {
        const int chosenId = box->getSelectedIdAsValue().getValue();
        box->clear (juce::dontSendNotification);
        addModuleItems (*box, mods);
        box->setSelectedId (chosenId, juce::dontSendNotification);
    }
}
