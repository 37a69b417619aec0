/*
 * Lays out the editor's children from its size, the standalone flag, the module mode and how many
 * upcoming chords are shown. The width is split into numNextShown + 1 equal columns: the first
 * holds the chord now playing and the rest hold the chords ahead. Below the display, only the
 * single chord section or the module section is placed, and the other is hidden. Rows stack at a
 * 32-pixel pitch inside content components whose heights follow the row count, so the viewports
 * scroll once the rows outgrow them.
 */
#include "TonvelEditor.h"

void TonvelEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto moduleMode = processorRef.modulesEnabled.load();

    // Integer division: at width 800 with numNextShown 3, each column is 200 pixels and a chord
    // label takes 110 of them.
    const auto colW = w / (numNextShown + 1);
    const auto chordW = (colW * 55) / 100;
    const auto labelTop = displayTop() + 8;
    // The settings row sits 4 pixels inside the toolbar that paint() starts at 74 (under the
    // standalone transport band) or at 26.
    const auto settingsTop = isStandalone ? 78 : 30;
    const auto sectionY = sectionTop();
    // The input fields sit 56 pixels above the bottom, clear of the 22-pixel status strip.
    const auto inputY = h - 56;

    if (isStandalone)
    {
        bpmCaption.setBounds (16, 28, 48, 12);
        bpmValue.setBounds (16, 40, 60, 26);
        timeSigCaption.setBounds (88, 28, 70, 12);
        timeSigValue.setBounds (88, 40, 70, 26);

        // The transport buttons run right to left from the right edge.
        auto x = w - 16;

        // At width 800, reset spans 716 to 784, stop spans 656 to 710 and play spans 582 to 650,
        // with 6 pixels between them.
        for (auto [button, width] : { std::pair<juce::TextButton*, int> { &resetButton, 68 },
                                      std::pair<juce::TextButton*, int> { &stopButton, 54 },
                                      std::pair<juce::TextButton*, int> { &playButton, 68 } })
        {
            x -= width;
            button->setBounds (x, 26 + 10, width, 28);
            x -= 6;
        }
    }

    loopToggle.setBounds (12, settingsTop, 68, 20);
    structureToggle.setBounds (84, settingsTop, 90, 20);
    nextCaption.setBounds (185, settingsTop + 4, 44, 12);
    minusButton.setBounds (231, settingsTop, 22, 20);
    numNextLabel.setBounds (255, settingsTop, 22, 20);
    plusButton.setBounds (279, settingsTop, 22, 20);

    nowChordLabel.setBounds (14, labelTop, chordW, 108);
    nowModuleLabel.setBounds (chordW + 18, labelTop + 54, colW - chordW - 24, 54);
    nowBarLabel.setBounds (14, labelTop + 108, colW - 20, 18);
    nowRepeatLabel.setBounds (14, labelTop + 2, colW - 28, 22);

    // All four columns are placed; the unused ones lie past the right edge and the refresh hides them.
    const auto nextChordHeight = numNextShown == 1   ? 90.0f
                                 : numNextShown == 2 ? 64.0f
                                 : numNextShown == 3 ? 50.0f
                                                     : 40.0f;

    for (size_t i = 0; i < nextSlots.size(); ++i)
    {
        auto& slot = nextSlots[i];
        // Slot i goes in column i + 1 because column 0 shows the current chord.
        const auto c = ((int) i + 1) * colW;

        // The font is set on every layout, since the chosen height depends on how many columns
        // share the width.
        slot.chordLabel.setFont (displayFont (nextChordHeight));
        slot.chordLabel.setBounds (c + 10, labelTop, chordW, 108);
        slot.moduleLabel.setBounds (c + chordW + 14, labelTop + 54, colW - chordW - 20, 54);
        slot.barsLabel.setBounds (c + 10, labelTop + 108, colW - 16, 18);
    }

    for (auto* c : std::initializer_list<juce::Component*> { &singleChordViewport, &singleChordInput, &singleBarsInput, &addSingleButton, &clearButton })
        c->setVisible (! moduleMode);

    for (auto* c : std::initializer_list<juce::Component*> { &addModuleButton, &duplicateButton, &deleteModuleButton, &addStepButton, &arrangementViewport, &moduleChordViewport, &moduleChordInput, &moduleBarsInput, &addModuleChordButton, &moduleNameEditor })
        c->setVisible (moduleMode);

    for (auto* button : moduleButtons)
        button->setVisible (moduleMode);

    // Only the section on show is laid out; the hidden one keeps its last bounds.
    if (! moduleMode)
    {
        singleChordViewport.setBounds (0, sectionY, w, inputY - sectionY);
        singleChordInput.setBounds (14, inputY, 110, 26);
        singleBarsInput.setBounds (130, inputY, 72, 26);
        addSingleButton.setBounds (210, inputY, 70, 26);
        clearButton.setBounds (w - 100, inputY, 80, 26);

        // Three rows give a content height of 100 pixels, which the viewport scrolls only when it
        // is shorter.
        singleChordContent.setSize (w, 32 * singleChordRows.size() + 4);

        for (int j = 0; j < singleChordRows.size(); ++j)
            singleChordRows[j]->setBounds (0, 32 * j + 4, w, 30);
    }
    else
    {
        const auto steps = stepModuleBoxes.size();
        const auto buttons = moduleButtons.size();

        // The viewport stops 82 pixels short of the right edge to leave room for the add-step
        // button at w - 78.
        arrangementViewport.setBounds (0, sectionY, w - 82, 44);
        // Each step takes 212 pixels: the module box at 6, the repeat box at 112 and the delete
        // button at 180. The content is never narrower than the editor.
        arrangementContent.setSize (juce::jmax (w, 212 * steps + 10), 44);

        for (int j = 0; j < stepModuleBoxes.size(); ++j)
            stepModuleBoxes[j]->setBounds (212 * j + 6, 6, 100, 22);

        for (int j = 0; j < stepRepeatBoxes.size(); ++j)
            stepRepeatBoxes[j]->setBounds (212 * j + 112, 6, 62, 22);

        for (int j = 0; j < stepDeleteButtons.size(); ++j)
            stepDeleteButtons[j]->setBounds (212 * j + 180, 6, 30, 22);

        addStepButton.setBounds (w - 78, sectionY + 8, 70, 26);

        // One row that runs off the right edge rather than wrapping.
        for (int q = 0; q < buttons; ++q)
            moduleButtons[q]->setBounds (6 + 94 * q, sectionY + 46, 90, 26);

        // These follow the last module button. With two modules, add starts at 194 and duplicate
        // at 278.
        addModuleButton.setBounds (6 + 94 * buttons, sectionY + 46, 80, 26);
        duplicateButton.setBounds (90 + 94 * buttons, sectionY + 46, 100, 26);
        moduleNameEditor.setBounds (6, sectionY + 76, 200, 28);
        deleteModuleButton.setBounds (212, sectionY + 76, 88, 28);

        // The chord list gets the height left between the name row and the input fields.
        moduleChordViewport.setBounds (0, sectionY + 106, w, inputY - (sectionY + 106));
        moduleChordInput.setBounds (14, inputY, 110, 26);
        moduleBarsInput.setBounds (130, inputY, 72, 26);
        addModuleChordButton.setBounds (210, inputY, 70, 26);

        moduleChordContent.setSize (w, 32 * moduleChordRows.size() + 4);

        for (int j = 0; j < moduleChordRows.size(); ++j)
            moduleChordRows[j]->setBounds (0, 32 * j + 4, w, 30);
    }

    // Placed inside the 22-pixel bottom strip that paint() fills.
    statusLabel.setBounds (12, h - 19, w - 24, 16);
}
