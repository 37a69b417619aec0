#include "ChordRowComponent.h"

ChordRowComponent::ChordRowComponent (const Chord&) {}
ChordRowComponent::~ChordRowComponent() = default;
void ChordRowComponent::paint (juce::Graphics&) {}
void ChordRowComponent::resized() {}
juce::String ChordRowComponent::barsText (double) { return {}; }
