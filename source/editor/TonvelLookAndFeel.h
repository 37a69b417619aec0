#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The editor's look-and-feel: JUCE's own, except that text buttons, combo boxes
    and their popup lists draw the characters of module names that the default sans
    face lacks (♭, ♮, △…) from a fallback face. The fonts keep JUCE's face and sizes.
*/
class TonvelLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    TonvelLookAndFeel() = default;
    ~TonvelLookAndFeel() override;

    /** JUCE's button font with the fallback. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    /** JUCE's combo box font with the fallback. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    /** JUCE's popup menu font with the fallback. */
    juce::Font getPopupMenuFont() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonvelLookAndFeel)
};
