#include "TonvelEditor.h"

// Placeholder bodies: the editor frame lands with the editor-window work.
TonvelEditor::TonvelEditor (TonvelProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    setSize (800, 620);
    startTimer (33);
}

TonvelEditor::~TonvelEditor() { stopTimer(); }
void TonvelEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff0e0e0f)); }
void TonvelEditor::resized() {}
void TonvelEditor::timerCallback() {}
int TonvelEditor::displayTop() const { return isStandalone ? 102 : 54; }
int TonvelEditor::beatStripTop() const { return isStandalone ? 244 : 196; }
int TonvelEditor::displayBottom() const { return isStandalone ? 296 : 248; }
int TonvelEditor::sectionTop() const { return isStandalone ? 318 : 270; }
void TonvelEditor::drawBeatStrip (juce::Graphics&, int, int, int, const BeatStripState&, float) const {}
void TonvelEditor::styleTextEditor (juce::TextEditor&, const juce::String&) {}
void TonvelEditor::styleValueLabel (juce::Label&) {}
void TonvelEditor::styleCaptionLabel (juce::Label&, const juce::String&) {}
void TonvelEditor::styleButtonColours (juce::TextButton&, juce::Colour) {}
