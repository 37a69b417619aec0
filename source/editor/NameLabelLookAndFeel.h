#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Draws the display's chord and module names whole. A name that fits its label on one
    line is drawn exactly as any label draws it; a wider one is drawn on one line in the
    same face, colour and justification, at a height shrunk uniformly until it fits,
    where a plain label would squeeze, wrap or cut it to an ellipsis.
*/
class NameLabelLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    NameLabelLookAndFeel() = default;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** The font that draws text on one line within a width: the font itself when the text
        fits, else the same font shrunk uniformly, but never below minimumHeight. */
    static juce::Font fittedFont (const juce::Font& font, const juce::String& text, float width);

    /** The least height a name shrinks to. Twelve characters of the widest letters still fit
        the narrowest label at it; a longer name that does not is cut there, because smaller
        letters could not be read and drawing thousands of them would cost every repaint. */
    static constexpr float minimumHeight = 2.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameLabelLookAndFeel)
};
