#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Values and counters, the now-playing labels, toggle ticks. */
inline const juce::Colour accentColour { 0xfff5a623 };
/** Background of the chord and bars inputs; empty beat boxes. */
inline const juce::Colour fieldColour { 0xff222228 };
/** Outline of text inputs; divider lines. */
inline const juce::Colour lineColour { 0xff2a2a2e };

/** The heavy display face ("Arial Black" where it exists) at a height in pixels.
    Characters it lacks come from DejaVu Sans Bold. */
juce::Font displayFont (float height);

/** The monospaced face ("Courier New" where it exists) at a height in pixels.
    Characters it lacks come from DejaVu Sans Mono. */
juce::Font monoFont (float height, bool bold = false);

/** The look-and-feel's default sans face at a height in pixels.
    Characters it lacks come from DejaVu Sans Bold. */
juce::Font sansFont (float height);
