/*
 * Checks the editor's fixed styling straight after construction in standalone mode. One table
 * pairs each control with a colour id and an expected ARGB value, another compares button, label
 * and placeholder texts, a third compares fonts, and the last checks label justifications. A
 * separate test, without any editor, checks that displayFont and monoFont give faces other than
 * the system default sans, that monoFont has a distinct bold style, and that its glyphs share one
 * advance width.
 */
#include "EditorTestSupport.h"

using editortest::EditorFixture;
using editortest::EditorSetup;

TEST (EditorStyle, ControlsCarryTheirTextsColoursAndFonts)
{
    EditorFixture f (EditorSetup().inStandalone());
    // No timer tick or block runs before these checks, so they see only what construction set.
    auto& e = *f.editor;

    // The control is held as a plain Component pointer so buttons, labels, toggles and text
    // editors share one table; findColour looks up each id the same way for all of them.
    struct ColourCase
    {
        const char* what;
        juce::Component* component;
        int colourId;
        juce::uint32 argb;
    };

    // Several entries check different colour ids on the same control, such as the PLAY button's
    // off text, on text and background.
    const ColourCase colours[] {
        { "PLAY text", &e.playButton, juce::TextButton::textColourOffId, 0xff4caf7d },
        { "PLAY on text", &e.playButton, juce::TextButton::textColourOnId, 0xff4caf7d },
        { "PLAY background", &e.playButton, juce::TextButton::buttonColourId, 0xff1c1c1f },
        { "STOP text", &e.stopButton, juce::TextButton::textColourOffId, 0xffe05252 },
        { "RESET text", &e.resetButton, juce::TextButton::textColourOnId, 0xffc8c8cc },
        { "BPM caption", &e.bpmCaption, juce::Label::textColourId, 0xff555560 },
        { "BPM value", &e.bpmValue, juce::Label::textColourId, 0xfff5a623 },
        { "Loop text", &e.loopToggle, juce::ToggleButton::textColourId, 0xffc8c8cc },
        { "Loop tick", &e.loopToggle, juce::ToggleButton::tickColourId, 0xfff5a623 },
        { "Structure tick", &e.structureToggle, juce::ToggleButton::tickColourId, 0xfff5a623 },
        { "NEXT:", &e.nextCaption, juce::Label::textColourId, 0xff555560 },
        { "-", &e.minusButton, juce::TextButton::buttonOnColourId, 0xff1c1c1f },
        { "count", &e.numNextLabel, juce::Label::textColourId, 0xfff5a623 },
        { "now chord", &e.nowChordLabel, juce::Label::textColourId, 0xfff5a623 },
        { "now bar", &e.nowBarLabel, juce::Label::textColourId, 0xfff5a623 },
        { "now module", &e.nowModuleLabel, juce::Label::textColourId, 0xffc47d10 },
        { "now repeat", &e.nowRepeatLabel, juce::Label::textColourId, 0xff7a5a18 },
        { "column 1", &e.nextSlots[0].chordLabel, juce::Label::textColourId, 0xff3a3a48 },
        { "column 2 module", &e.nextSlots[1].moduleLabel, juce::Label::textColourId, 0xff2e2e3a },
        { "column 3", &e.nextSlots[2].chordLabel, juce::Label::textColourId, 0xff25252e },
        { "column 4", &e.nextSlots[3].chordLabel, juce::Label::textColourId, 0xff1e1e26 },
        { "column bars", &e.nextSlots[3].barsLabel, juce::Label::textColourId, 0xff303038 },
        { "status", &e.statusLabel, juce::Label::textColourId, 0xff555560 },
        { "chord input", &e.singleChordInput, juce::TextEditor::backgroundColourId, 0xff222228 },
        { "chord input outline", &e.singleChordInput, juce::TextEditor::outlineColourId, 0xff2a2a2e },
        { "bars input text", &e.moduleBarsInput, juce::TextEditor::textColourId, 0xffc8c8cc },
        { "+ Add", &e.addSingleButton, juce::TextButton::textColourOffId, 0xff4caf7d },
        { "Clear", &e.clearButton, juce::TextButton::textColourOffId, 0xff555560 },
        { "+ Step", &e.addStepButton, juce::TextButton::textColourOnId, 0xff4caf7d },
        { "module + Add", &e.addModuleChordButton, juce::TextButton::buttonColourId, 0xff1c1c1f },
        { "module name", &e.moduleNameEditor, juce::TextEditor::backgroundColourId, 0xff141416 },
        { "module name text", &e.moduleNameEditor, juce::TextEditor::textColourId, 0xfff5a623 },
        { "+ Module", &e.addModuleButton, juce::TextButton::textColourOffId, 0xff4caf7d },
        { "Duplicate", &e.duplicateButton, juce::TextButton::textColourOffId, 0xff336699 },
        { "Delete Module", &e.deleteModuleButton, juce::TextButton::buttonColourId, 0xff2a0808 },
        { "Delete Module on", &e.deleteModuleButton, juce::TextButton::buttonOnColourId, 0xff4a1010 },
    };

    // The what text is streamed into each failure so it names the failing control.
    for (const auto& c : colours)
        EXPECT_EQ (c.component->findColour (c.colourId), juce::Colour (c.argb)) << c.what;

    // actual is read when the braced list is built, so every text is captured before any
    // comparison runs.
    struct TextCase
    {
        juce::String actual;
        const char* expected;
    };

    // Placeholders are read with getTextToShowWhenEmpty, since those editors hold no text yet.
    for (const auto& c : { TextCase { e.bpmCaption.getText(), "BPM" }, TextCase { e.timeSigCaption.getText(), "TIME SIG" }, TextCase { e.playButton.getButtonText(), "PLAY" }, TextCase { e.stopButton.getButtonText(), "STOP" }, TextCase { e.resetButton.getButtonText(), "RESET" }, TextCase { e.loopToggle.getButtonText(), "Loop" }, TextCase { e.structureToggle.getButtonText(), "Structure" }, TextCase { e.nextCaption.getText(), "NEXT:" }, TextCase { e.minusButton.getButtonText(), "-" }, TextCase { e.plusButton.getButtonText(), "+" }, TextCase { e.addSingleButton.getButtonText(), "+ Add" }, TextCase { e.clearButton.getButtonText(), "Clear" }, TextCase { e.addStepButton.getButtonText(), "+ Step" }, TextCase { e.addModuleButton.getButtonText(), "+ Module" }, TextCase { e.duplicateButton.getButtonText(), "Duplicate" }, TextCase { e.deleteModuleButton.getButtonText(), "Delete Module" }, TextCase { e.singleBarsInput.getTextToShowWhenEmpty(), "Bars" }, TextCase { e.moduleChordInput.getTextToShowWhenEmpty(), "Chord..." } })
        EXPECT_EQ (c.actual, c.expected);

    // Fonts are compared on height, typeface name and style rather than as whole Font objects.
    struct FontCase
    {
        const char* what;
        juce::Font font;
        juce::Font expected;
    };

    for (const auto& c : { FontCase { "now chord", e.nowChordLabel.getFont(), displayFont (90.0f) },
                           FontCase { "now module", e.nowModuleLabel.getFont(), displayFont (50.0f) },
                           FontCase { "column module", e.nextSlots[2].moduleLabel.getFont(), displayFont (50.0f) },
                           FontCase { "now bar", e.nowBarLabel.getFont(), monoFont (13.0f) },
                           FontCase { "now repeat", e.nowRepeatLabel.getFont(), monoFont (16.0f, true) },
                           FontCase { "count", e.numNextLabel.getFont(), monoFont (15.0f, true) },
                           FontCase { "BPM value", e.bpmValue.getFont(), monoFont (18.0f, true) },
                           FontCase { "caption", e.bpmCaption.getFont(), monoFont (9.0f) },
                           FontCase { "column bars", e.nextSlots[0].barsLabel.getFont(), monoFont (10.0f) },
                           FontCase { "status", e.statusLabel.getFont(), monoFont (10.0f) },
                           FontCase { "chord input", e.singleChordInput.getFont(), monoFont (14.0f) },
                           FontCase { "module name", e.moduleNameEditor.getFont(), monoFont (14.0f, true) } })
    {
        // EXPECT_FLOAT_EQ allows the few-ULP differences a float height can pick up.
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.expected.getHeight()) << c.what;
        EXPECT_EQ (c.font.getTypefaceName(), c.expected.getTypefaceName()) << c.what;
        EXPECT_EQ (c.font.getTypefaceStyle(), c.expected.getTypefaceStyle()) << c.what;
    }

    // Justification is compared as a whole flag value, so a centred-left label must not merely be
    // left-aligned.
    EXPECT_EQ (e.nowChordLabel.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (e.nowModuleLabel.getJustificationType(), juce::Justification::bottomLeft);
    EXPECT_EQ (e.nowRepeatLabel.getJustificationType(), juce::Justification::topRight);
    EXPECT_EQ (e.bpmValue.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (e.statusLabel.getJustificationType(), juce::Justification::centredLeft);
}

TEST (EditorStyle, FontsAreTheEmbeddedFacesNotTheDefaultSans)
{
    // The typeface name a plain juce::Font resolves to stands for the system default that the
    // embedded faces are compared against.
    const auto sans = juce::Font (20.0f).getTypefacePtr()->getName();

    // The two faces must differ from the system default, and bold from regular.
    EXPECT_NE (displayFont (20.0f).getTypefacePtr()->getName(), sans);
    EXPECT_NE (monoFont (20.0f).getTypefacePtr()->getName(), sans);
    // Regular and bold monoFont must report different style names.
    EXPECT_NE (monoFont (20.0f).getTypefaceStyle(), monoFont (20.0f, true).getTypefaceStyle());
    EXPECT_EQ (monoFont (20.0f, true).getTypefaceStyle(), "Bold");
    // The requested height must come back unchanged, even at the 9 px used for captions.
    EXPECT_FLOAT_EQ (monoFont (9.0f).getHeight(), 9.0f);

    // A monospaced face: every glyph has the same advance.
    const auto mono = monoFont (20.0f);
    // In a proportional face i and M have very different widths, so equal widths for four of each
    // show that every glyph has a fixed advance.
    EXPECT_FLOAT_EQ (mono.getStringWidthFloat ("iiii"), mono.getStringWidthFloat ("MMMM"));
}
