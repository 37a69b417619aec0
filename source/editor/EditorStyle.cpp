#include "EditorStyle.h"

juce::Font displayFont (float height) { return juce::Font ("Arial Black", height, juce::Font::plain); }
juce::Font monoFont (float height, bool bold) { return juce::Font ("Courier New", height, bold ? juce::Font::bold : juce::Font::plain); }
