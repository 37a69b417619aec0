/*
 * Builds the plug-in's editor window and keeps it tied to the processor. The constructor styles
 * every control, wires each button, toggle and text field to an editor method, and gives the chord
 * and module names the shrinking name look-and-feel; the transport row with BPM, time signature
 * and the Play, Stop and Reset buttons exists only in the standalone app. A 33 ms timer then
 * drives the editor. The layout helpers move each section down when the transport row is present.
 * On destruction the timer stops first, pending edits are stored, and the look-and-feel is
 * detached before the members go.
 */
#include "TonvelEditor.h"

namespace
{
// Shared by the styling helpers below, so buttons, captions and fields in every section draw with
// the same palette.
const juce::Colour buttonBackground { 0xff1c1c1f };
const juce::Colour dimText { 0xff555560 };
const juce::Colour plainText { 0xffc8c8cc };
const juce::Colour green { 0xff4caf7d };
} // namespace

// The X11 error guard is switched on for every wrapper except the standalone app, that is, only
// while a host embeds the window.
TonvelEditor::TonvelEditor (TonvelProcessor& p)
    : ScopedX11ErrorGuard (p.wrapperType != juce::AudioProcessor::wrapperType_Standalone),
      juce::AudioProcessorEditor (p),
      processorRef (p)
{
    // Set on the editor, the look-and-feel reaches every child that has none of its own; the name
    // labels below override it with nameLabelLookAndFeel.
    setLookAndFeel (&lookAndFeel);

    // Taken before any setting or list is read, so a restore that lands while the
    // editor opens is caught up with by the first tick.
    seenRestoreGeneration = processorRef.getRestoreGeneration();

    // The same test as the guard's argument; resized() and the layout helpers read it, so it is
    // set before setSize.
    isStandalone = processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    // A snapshot of the processor's atomic count of upcoming chords to show; the minus and plus
    // buttons change the shown count from here.
    numNextShown = processorRef.numNext.load();

    // resized() runs from here on unconfigured controls; it needs isStandalone and numNextShown.
    setSize (800, 620);
    setResizable (true, true);
    // The minimum of 640 by 480 keeps room for the fixed offsets the layout helpers return, which
    // reach 318 pixels in the standalone app.
    setResizeLimits (640, 480, 1920, 1200);

    // Only the standalone app drives its own transport; inside a host the transport belongs to the
    // host, so these controls are never created and the layout starts 48 pixels higher.
    if (isStandalone)
    {
        styleCaptionLabel (bpmCaption, "BPM");
        styleCaptionLabel (timeSigCaption, "TIME SIG");
        styleValueLabel (bpmValue);
        styleValueLabel (timeSigValue);

        playButton.setButtonText ("PLAY");
        stopButton.setButtonText ("STOP");
        resetButton.setButtonText ("RESET");
        styleButtonColours (playButton, green);
        styleButtonColours (stopButton, juce::Colour (0xffe05252));
        styleButtonColours (resetButton, plainText);
        playButton.onClick = [this]
        { startTransport(); };
        stopButton.onClick = [this]
        { stopTransport(); };
        resetButton.onClick = [this]
        { resetTransport(); };
        addAndMakeVisible (playButton);
        addAndMakeVisible (stopButton);
        addAndMakeVisible (resetButton);
    }

    loopToggle.setButtonText ("Loop");
    loopToggle.setColour (juce::ToggleButton::textColourId, plainText);
    loopToggle.setColour (juce::ToggleButton::tickColourId, accentColour);
    // The toggle is loaded with dontSendNotification, and onStateChange is assigned only
    // afterwards, so loading the saved state does not call loopToggleChanged and write the value
    // back.
    loopToggle.setToggleState (processorRef.loop.load(), juce::dontSendNotification);
    loopToggle.onStateChange = [this]
    { loopToggleChanged(); };
    addAndMakeVisible (loopToggle);

    structureToggle.setButtonText ("Structure");
    structureToggle.setColour (juce::ToggleButton::textColourId, plainText);
    structureToggle.setColour (juce::ToggleButton::tickColourId, accentColour);
    structureToggle.setToggleState (processorRef.modulesEnabled.load(), juce::dontSendNotification);
    structureToggle.onStateChange = [this]
    { structureToggleChanged(); };
    addAndMakeVisible (structureToggle);

    nextCaption.setText ("NEXT:", juce::dontSendNotification);
    nextCaption.setFont (monoFont (9.0f));
    nextCaption.setColour (juce::Label::textColourId, dimText);
    addAndMakeVisible (nextCaption);

    minusButton.setButtonText ("-");
    plusButton.setButtonText ("+");
    styleButtonColours (minusButton, plainText);
    styleButtonColours (plusButton, plainText);
    minusButton.onClick = [this]
    { showFewerUpcoming(); };
    plusButton.onClick = [this]
    { showMoreUpcoming(); };
    addAndMakeVisible (minusButton);
    addAndMakeVisible (plusButton);

    numNextLabel.setText (juce::String (numNextShown), juce::dontSendNotification);
    numNextLabel.setFont (monoFont (15.0f, true));
    numNextLabel.setColour (juce::Label::textColourId, accentColour);
    numNextLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (numNextLabel);

    // Set on the label itself, this overrides the editor's look-and-feel, so a chord name too wide
    // for its label is shrunk to fit rather than squeezed or cut to an ellipsis.
    nowChordLabel.setLookAndFeel (&nameLabelLookAndFeel);
    nowChordLabel.setFont (displayFont (90.0f));
    nowChordLabel.setColour (juce::Label::textColourId, accentColour);
    nowChordLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (nowChordLabel);

    nowBarLabel.setFont (monoFont (13.0f));
    nowBarLabel.setColour (juce::Label::textColourId, accentColour);
    addAndMakeVisible (nowBarLabel);

    nowModuleLabel.setLookAndFeel (&nameLabelLookAndFeel);
    nowModuleLabel.setFont (displayFont (50.0f));
    nowModuleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffc47d10));
    nowModuleLabel.setJustificationType (juce::Justification::bottomLeft);
    addAndMakeVisible (nowModuleLabel);

    nowRepeatLabel.setFont (monoFont (16.0f, true));
    nowRepeatLabel.setColour (juce::Label::textColourId, juce::Colour (0xff7a5a18));
    nowRepeatLabel.setJustificationType (juce::Justification::topRight);
    addAndMakeVisible (nowRepeatLabel);

    // Later columns are dimmer.
    const juce::uint32 columnColours[] { 0xff3a3a48, 0xff2e2e3a, 0xff25252e, 0xff1e1e26 };

    for (size_t i = 0; i < nextSlots.size(); ++i)
    {
        auto& slot = nextSlots[i];
        const juce::Colour columnColour { columnColours[i] };

        slot.chordLabel.setLookAndFeel (&nameLabelLookAndFeel);
        slot.chordLabel.setFont (displayFont (90.0f));
        slot.chordLabel.setColour (juce::Label::textColourId, columnColour);
        slot.chordLabel.setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (slot.chordLabel);

        slot.barsLabel.setFont (monoFont (10.0f));
        slot.barsLabel.setColour (juce::Label::textColourId, juce::Colour (0xff303038));
        addAndMakeVisible (slot.barsLabel);

        slot.moduleLabel.setLookAndFeel (&nameLabelLookAndFeel);
        slot.moduleLabel.setFont (displayFont (50.0f));
        slot.moduleLabel.setColour (juce::Label::textColourId, columnColour);
        slot.moduleLabel.setJustificationType (juce::Justification::bottomLeft);
        addAndMakeVisible (slot.moduleLabel);
    }

    statusLabel.setFont (monoFont (10.0f));
    statusLabel.setColour (juce::Label::textColourId, dimText);
    addAndMakeVisible (statusLabel);

    // The content components are members, so the viewports must not delete them.
    singleChordViewport.setViewedComponent (&singleChordContent, false);
    // Only the vertical scroll bar shows: the chord list grows downwards, while the arrangement
    // strip below scrolls sideways instead.
    singleChordViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (singleChordViewport);

    styleTextEditor (singleChordInput, "Chord...");
    styleTextEditor (singleBarsInput, "Bars");
    // At most 8 characters of digits and a point, so a bar count such as 1.5 can be typed but
    // letters cannot.
    singleBarsInput.setInputRestrictions (8, "0123456789.");
    // New chords last 2 bars unless the user types another length.
    singleBarsInput.setText ("2", false);
    // Return in either field adds the chord just as the "+ Add" button does, so the user can add a
    // chord without leaving the keyboard.
    singleBarsInput.onReturnKey = [this]
    { addSingleChord(); };
    singleChordInput.onReturnKey = [this]
    { addSingleChord(); };

    addSingleButton.setButtonText ("+ Add");
    addSingleButton.setColour (juce::TextButton::buttonColourId, buttonBackground);
    addSingleButton.setColour (juce::TextButton::textColourOffId, green);
    addSingleButton.onClick = [this]
    { addSingleChord(); };
    addAndMakeVisible (addSingleButton);

    clearButton.setButtonText ("Clear");
    clearButton.setColour (juce::TextButton::buttonColourId, buttonBackground);
    clearButton.setColour (juce::TextButton::textColourOffId, dimText);
    clearButton.onClick = [this]
    { clearSingleChords(); };
    addAndMakeVisible (clearButton);

    arrangementViewport.setViewedComponent (&arrangementContent, false);
    arrangementViewport.setScrollBarsShown (false, true);
    addAndMakeVisible (arrangementViewport);

    addStepButton.setButtonText ("+ Step");
    styleButtonColours (addStepButton, green);
    addStepButton.onClick = [this]
    { addStep(); };
    addAndMakeVisible (addStepButton);

    moduleChordViewport.setViewedComponent (&moduleChordContent, false);
    moduleChordViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (moduleChordViewport);

    styleTextEditor (moduleChordInput, "Chord...");
    styleTextEditor (moduleBarsInput, "Bars");
    moduleBarsInput.setInputRestrictions (8, "0123456789.");
    moduleBarsInput.setText ("2", false);
    moduleBarsInput.onReturnKey = [this]
    { addChordToSelectedModule(); };
    moduleChordInput.onReturnKey = [this]
    { addChordToSelectedModule(); };

    addModuleChordButton.setButtonText ("+ Add");
    addModuleChordButton.setColour (juce::TextButton::buttonColourId, buttonBackground);
    addModuleChordButton.setColour (juce::TextButton::textColourOffId, green);
    addModuleChordButton.onClick = [this]
    { addChordToSelectedModule(); };
    addAndMakeVisible (addModuleChordButton);

    moduleNameEditor.setFont (monoFont (14.0f, true));
    moduleNameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff141416));
    moduleNameEditor.setColour (juce::TextEditor::outlineColourId, lineColour);
    moduleNameEditor.setColour (juce::TextEditor::textColourId, accentColour);
    moduleNameEditor.setTextToShowWhenEmpty ("Module name...", dimText);
    // Leaving the field renames just as Return does.
    moduleNameEditor.onReturnKey = [this]
    { renameSelectedModule(); };
    // A copy of the same callback, so clicking away from the field commits the name exactly as
    // pressing Return would.
    moduleNameEditor.onFocusLost = moduleNameEditor.onReturnKey;
    addAndMakeVisible (moduleNameEditor);

    addModuleButton.setButtonText ("+ Module");
    styleButtonColours (addModuleButton, green);
    addModuleButton.onClick = [this]
    { addModule(); };
    addAndMakeVisible (addModuleButton);

    duplicateButton.setButtonText ("Duplicate");
    styleButtonColours (duplicateButton, juce::Colour (0xff336699));
    duplicateButton.onClick = [this]
    { duplicateSelectedModule(); };
    addAndMakeVisible (duplicateButton);

    deleteModuleButton.setButtonText ("Delete Module");
    deleteModuleButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a0808));
    deleteModuleButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff4a1010));
    deleteModuleButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffbb3333));
    deleteModuleButton.onClick = [this]
    { deleteSelectedModule(); };
    addAndMakeVisible (deleteModuleButton);

    // Both lists are filled from the processor's current state before the window first paints, so
    // the window never appears empty while it waits for the first tick.
    rebuildSingleChordRows();
    refreshModuleEditor();

#if JUCE_LINUX || JUCE_BSD
    // HostKeyboardFocus is needed only on X11 platforms and only while a host embeds the window;
    // the standalone app owns its window's focus itself.
    if (! isStandalone)
        hostKeyboardFocus = std::make_unique<HostKeyboardFocus> (*this);
#endif

    // 33 ms gives about 30 ticks a second.
    startTimer (33);
}

TonvelEditor::~TonvelEditor()
{
    // No tick may run while the members are going away.
    stopTimer();

    // Closing the window leaves the field being edited: its edit is kept, as any other
    // way of leaving it keeps it. The field's own callback would come too late.
    storePendingEdits();

    // The editor's look-and-feel must be detached before the lookAndFeel member it points to is
    // destroyed along with the editor.
    setLookAndFeel (nullptr);
}

//==============================================================================
int TonvelEditor::displayTop() const { return isStandalone ? 102 : 54; }
// Each standalone offset is exactly 48 pixels more than the hosted one (102 against 54, 244
// against 196, and so on), the height of the transport row above the display.
int TonvelEditor::beatStripTop() const { return isStandalone ? 244 : 196; }
int TonvelEditor::displayBottom() const { return isStandalone ? 296 : 248; }
int TonvelEditor::sectionTop() const { return isStandalone ? 318 : 270; }

//==============================================================================
void TonvelEditor::styleTextEditor (juce::TextEditor& editor, const juce::String& placeholder)
{
    // Besides styling the field, this adds it as a visible child, so callers must not add it a
    // second time.
    editor.setFont (monoFont (14.0f));
    editor.setColour (juce::TextEditor::backgroundColourId, fieldColour);
    editor.setColour (juce::TextEditor::outlineColourId, lineColour);
    editor.setColour (juce::TextEditor::textColourId, plainText);
    editor.setTextToShowWhenEmpty (placeholder, dimText);
    addAndMakeVisible (editor);
}

void TonvelEditor::styleValueLabel (juce::Label& label)
{
    // "--" is shown until the transport's first values are written into the label.
    label.setText ("--", juce::dontSendNotification);
    label.setFont (monoFont (18.0f, true));
    label.setColour (juce::Label::textColourId, accentColour);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
}

void TonvelEditor::styleCaptionLabel (juce::Label& label, const juce::String& caption)
{
    label.setText (caption, juce::dontSendNotification);
    label.setFont (monoFont (9.0f));
    label.setColour (juce::Label::textColourId, dimText);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
}

void TonvelEditor::styleButtonColours (juce::TextButton& button, juce::Colour textColour)
{
    // The same background for the on and off states, so a toggled button keeps its colour, and the
    // text colour is set for both states as well.
    button.setColour (juce::TextButton::buttonColourId, buttonBackground);
    button.setColour (juce::TextButton::buttonOnColourId, buttonBackground);
    button.setColour (juce::TextButton::textColourOffId, textColour);
    button.setColour (juce::TextButton::textColourOnId, textColour);
}
