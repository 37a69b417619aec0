/*
 * Text buttons, combo boxes and popup menus each take the height of the font LookAndFeel_V4 would
 * return and pass it to sansFont to build the font used.
 */
#include "TonvelLookAndFeel.h"

#include "EditorStyle.h"

TonvelLookAndFeel::~TonvelLookAndFeel() = default;

juce::Font TonvelLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // Only the height of the base font is passed on; its other attributes are not.
    return sansFont (LookAndFeel_V4::getTextButtonFont (button, buttonHeight).getHeight());
}

juce::Font TonvelLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return sansFont (LookAndFeel_V4::getComboBoxFont (box).getHeight());
}

juce::Font TonvelLookAndFeel::getPopupMenuFont()
{
    return sansFont (LookAndFeel_V4::getPopupMenuFont().getHeight());
}
