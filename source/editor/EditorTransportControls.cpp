#include "TonvelEditor.h"

void TonvelEditor::startTransport()
{
    processorRef.transportPlaying.store (true);
}

void TonvelEditor::stopTransport()
{
    processorRef.transportPlaying.store (false);
}

void TonvelEditor::resetTransport()
{
    // One call stops and rewinds, so an audio block already under way cannot move the position on again.
    processorRef.rewindTransport (true);
}

// The toggles' actions also run when the pointer merely enters, presses or leaves them,
// and store what the toggle shows; after a restore that is refreshed first, never stored.
void TonvelEditor::loopToggleChanged()
{
    if (catchUpWithRestore())
        return;

    const auto on = loopToggle.getToggleState();

    if (processorRef.loop.exchange (on) != on)
        processorRef.notifyStateEdited();
}

void TonvelEditor::structureToggleChanged()
{
    if (catchUpWithRestore())
        return;

    // The pointer merely passing over the toggle lands here too: with the mode unchanged
    // nothing is rebuilt, so a field being edited keeps its text, caret and focus.
    if (structureToggle.getToggleState() == processorRef.modulesEnabled.load())
        return;

    if (! storePendingEdits())
        return;

    processorRef.modulesEnabled.store (structureToggle.getToggleState());
    refreshModuleEditor();
    resized();
    repaint();
    processorRef.notifyStateEdited();
}

void TonvelEditor::showFewerUpcoming()
{
    if (catchUpWithRestore())
        return;

    const auto count = juce::jmax (1, processorRef.numNext.load() - 1);
    const auto changed = processorRef.numNext.exchange (count) != count;
    numNextShown = count;
    resized();
    repaint();

    if (changed)
        processorRef.notifyStateEdited();
}

void TonvelEditor::showMoreUpcoming()
{
    if (catchUpWithRestore())
        return;

    const auto count = juce::jmin (4, processorRef.numNext.load() + 1);
    const auto changed = processorRef.numNext.exchange (count) != count;
    numNextShown = count;
    resized();
    repaint();

    if (changed)
        processorRef.notifyStateEdited();
}
