#include "NameLabelLookAndFeel.h"

namespace
{
/** The width of a text laid out on one line, measured as the framework measures it when it fits text into a box. */
float lineWidth (const juce::Font& font, const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphs, offsets);

    return offsets.isEmpty() ? 0.0f : offsets.getLast() - offsets.getFirst();
}

/** How a name fits a width: the height to draw it at, and the part of it that can show. */
struct Fit
{
    float height;
    juce::String shown;
};

Fit fit (const juce::Font& font, const juce::String& text, float width)
{
    // The framework trims a text before it fits it into a box.
    const auto trimmed = text.trim();
    const auto toLeastHeight = NameLabelLookAndFeel::minimumHeight / font.getHeight();

    // Measured in growing prefixes: once a prefix overflows even at the least height, the
    // rest of an absurdly long name cannot show, and neither it nor its glyphs cost anything.
    for (int length = 64;; length *= 2)
    {
        if (length < trimmed.length())
        {
            const auto prefix = trimmed.substring (0, length);

            if (lineWidth (font, prefix) * toLeastHeight > width)
                return { NameLabelLookAndFeel::minimumHeight, prefix };

            continue;
        }

        const auto needed = lineWidth (font, trimmed);

        if (needed <= width)
            return { font.getHeight(), text };

        // Advances grow in proportion to the height; the margin keeps the shrunk line strictly
        // inside the width, where the framework lays it out as it stands.
        constexpr float margin = 0.995f;
        return { juce::jmax (NameLabelLookAndFeel::minimumHeight, font.getHeight() * width / needed * margin), text };
    }
}
} // namespace

juce::Font NameLabelLookAndFeel::fittedFont (const juce::Font& font, const juce::String& text, float width)
{
    const auto height = fit (font, text, width).height;
    return height == font.getHeight() ? font : font.withHeight (height);
}

void NameLabelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto text = label.getText();
    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    // Line breaks come only from a hand-made saved state; they and names that fit are drawn as any label draws them.
    const auto fitted = text.containsAnyOf ("\r\n") ? Fit { font.getHeight(), text } : fit (font, text, (float) area.getWidth());

    if (label.isBeingEdited() || fitted.height == font.getHeight())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font.withHeight (fitted.height));
    // One line, never squeezed: a name too long even at the least height ends in an ellipsis.
    g.drawFittedText (fitted.shown, area, label.getJustificationType(), 1, 1.0f);

    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}
