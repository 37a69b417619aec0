#include "EditorStores.h"

void TonvelEditor::addStep()
{
    if (! storePendingEdits())
        return;

    auto steps = processorRef.getArrangement();
    steps.add ({ juce::jmax (0, selectedModule), 1 });

    if (EditorStores::storeArrangement (*this, steps))
        rebuildArrangementRows();
}

void TonvelEditor::setStepModule (int stepIndex)
{
    if (! storePendingEdits())
        return;

    auto steps = processorRef.getArrangement();

    if (! juce::isPositiveAndBelow (stepIndex, steps.size())
        || ! juce::isPositiveAndBelow (stepIndex, stepModuleBoxes.size()))
        return;

    steps.getReference (stepIndex).moduleIndex = stepModuleBoxes[stepIndex]->getSelectedId() - 1;
    EditorStores::storeArrangement (*this, steps);
}

void TonvelEditor::setStepRepeat (int stepIndex)
{
    if (! storePendingEdits())
        return;

    auto steps = processorRef.getArrangement();

    if (! juce::isPositiveAndBelow (stepIndex, steps.size())
        || ! juce::isPositiveAndBelow (stepIndex, stepRepeatBoxes.size()))
        return;

    steps.getReference (stepIndex).repeatCount = juce::jmax (1, stepRepeatBoxes[stepIndex]->getSelectedId());
    EditorStores::storeArrangement (*this, steps);
}

// Runs inside the step's own "X" callback: the rebuild deletes that button,
// so only the editor and the index (a copy) are used from here on.
void TonvelEditor::removeStep (int stepIndex)
{
    if (! storePendingEdits())
        return;

    auto steps = processorRef.getArrangement();

    if (juce::isPositiveAndBelow (stepIndex, steps.size()))
        steps.remove (stepIndex);

    // Stored even when nothing was removed: the rebuild then brings stale controls up to date.
    if (! EditorStores::storeArrangement (*this, steps))
        return;

    rebuildArrangementRows();
    resized();
}
