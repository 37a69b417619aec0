#pragma once

#include "editor/ChordRowComponent.h"
#include "editor/EditorStyle.h"
#include "editor/HostKeyboardFocus.h"
#include "editor/NameLabelLookAndFeel.h"
#include "editor/TonvelLookAndFeel.h"
#include "editor/X11ErrorGuard.h"
#include "engine/TonvelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/**
    The plug-in's window: the settings row, the display of the current and
    upcoming chords with their beat strips, the editing section for the single
    chord list or the modules and arrangement, and the status line. In the
    standalone program it also shows the transport row.
*/
class TonvelEditor final : private ScopedX11ErrorGuard, // first, so that it goes last
                           public juce::AudioProcessorEditor,
                           public juce::Timer
{
public:
    /** The three labels of one upcoming-chord column. */
    struct NextSlotLabels
    {
        juce::Label chordLabel; ///< the chord name
        juce::Label barsLabel; ///< its length in bars
        juce::Label moduleLabel; ///< its module's name
    };

    /** What one beat strip shows. */
    struct BeatStripState
    {
        int filledBeats = 0; ///< boxes drawn filled
        int totalBeats = 0; ///< boxes in the strip; nothing is drawn when not positive
        int boxesPerBar = 4; ///< boxes per bar
        int firstBarOffset = 0; ///< beats of the first bar before the strip's start
    };

    explicit TonvelEditor (TonvelProcessor&);
    ~TonvelEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    /** Polls the processor's snapshot and brings the display up to date. */
    void timerCallback() override;

    /** Top of the display (48 px lower in the standalone program). */
    int displayTop() const;
    /** y of the beat strips. */
    int beatStripTop() const;
    /** The line under the display. */
    int displayBottom() const;
    /** Top of the editing section. */
    int sectionTop() const;

    /** Draws one beat strip: rounded boxes per beat, grouped in bars, played beats filled. */
    void drawBeatStrip (juce::Graphics&, int x, int y, int width, const BeatStripState&, float opacity) const;

    //==============================================================================
    // Chord list editing
    void addSingleChord();
    void addChordToSelectedModule();
    void commitSingleChordRows();
    void commitModuleChordRows();
    void removeSingleChordRow (ChordRowComponent* row);
    void removeModuleChordRow (ChordRowComponent* row);
    void rebuildSingleChordRows();
    void rebuildModuleChordRows();
    void clearSingleChords();

    // Module list editing
    void refreshModuleEditor();
    void selectModule (int index);
    void addModule();
    void duplicateSelectedModule();
    void deleteSelectedModule();
    void renameSelectedModule();

    // Arrangement editing
    void rebuildArrangementRows();
    void addStep();
    void setStepModule (int stepIndex);
    void setStepRepeat (int stepIndex);
    void removeStep (int stepIndex);

    // Transport and playback settings
    void startTransport();
    void stopTransport();
    void resetTransport();
    void loopToggleChanged();
    void structureToggleChanged();
    void showFewerUpcoming();
    void showMoreUpcoming();

    /** When a state restore replaced the song or settings since the editor last read them,
        brings every control up to date from the processor (writing nothing back) and returns true. */
    bool catchUpWithRestore();
    /** The processor's restore count as of the editor's last full read of the song and settings. */
    juce::uint32 seenRestoreGeneration = 0;

    /** Stores what was typed into the module name field or a chord row and not taken yet, as
        leaving that field does, and rebuilds nothing. Actions that rebuild or write the song
        start here, so that the click which leaves a field neither loses its edit nor is lost
        itself; so do the editor's destructor and the standalone program's quitting. Returns
        false when a state restore came in instead: the editor then caught up with it, stored
        nothing, and the action must not go on. */
    bool storePendingEdits();
    /** Shows the names of these modules on the module buttons and in the step boxes, in place. */
    void showModuleNames (const juce::Array<Module>& mods);

    /** What the name field read once filled with the selected module's name, or the name last
        stored from it: while the field reads otherwise, it holds a rename not stored yet. */
    juce::String moduleNameShown;
    /** The texts each list's rows read (name and bars of each row) once built, or as last stored. */
    juce::StringArray singleRowTexts, moduleRowTexts;
    /** The texts of a list's rows: name and bars of each row, in row order. */
    static juce::StringArray rowTexts (const juce::OwnedArray<ChordRowComponent>& rows);

    //==============================================================================
    TonvelProcessor& processorRef;
    bool isStandalone = false;

    /** Set on the editor for every control; declared before them so that it outlives them. */
    TonvelLookAndFeel lookAndFeel;
    /** Set on the display's chord and module labels: draws their names whole. */
    NameLabelLookAndFeel nameLabelLookAndFeel;

    juce::Label bpmValue;
    juce::Label timeSigValue;
    juce::Label bpmCaption;
    juce::Label timeSigCaption;
    juce::TextButton playButton;
    juce::TextButton stopButton;
    juce::TextButton resetButton;

    juce::ToggleButton loopToggle;
    juce::ToggleButton structureToggle;
    juce::Label nextCaption;
    juce::TextButton minusButton;
    juce::TextButton plusButton;
    juce::Label numNextLabel;

    juce::Label nowChordLabel;
    juce::Label nowBarLabel;
    juce::Label nowModuleLabel;
    juce::Label nowRepeatLabel;
    std::array<NextSlotLabels, 4> nextSlots;

    BeatStripState nowBeats;
    std::array<BeatStripState, 4> nextBeats;
    int numNextShown = 1;
    juce::Rectangle<int> beatStripArea;

    /** Most rows, module buttons and step controls built per list; a restored song may hold millions. */
    static constexpr int maxRowsShown = 1024;
    /** Chords of a list past maxRowsShown: not shown, kept when the rows are committed. */
    juce::Array<Chord> singleChordsPastRows, moduleChordsPastRows;

    juce::OwnedArray<ChordRowComponent> singleChordRows;
    juce::Viewport singleChordViewport;
    juce::Component singleChordContent;
    juce::TextEditor singleChordInput;
    juce::TextEditor singleBarsInput;
    juce::TextButton addSingleButton;
    juce::TextButton clearButton;

    juce::OwnedArray<juce::TextButton> moduleButtons;
    juce::TextButton addModuleButton;
    juce::TextButton deleteModuleButton;
    int selectedModule = 0;
    juce::OwnedArray<ChordRowComponent> moduleChordRows;
    juce::Viewport moduleChordViewport;
    juce::Component moduleChordContent;
    juce::TextEditor moduleChordInput;
    juce::TextEditor moduleBarsInput;
    juce::TextButton addModuleChordButton;
    juce::TextEditor moduleNameEditor;

    juce::OwnedArray<juce::ComboBox> stepModuleBoxes;
    juce::OwnedArray<juce::ComboBox> stepRepeatBoxes;
    juce::OwnedArray<juce::TextButton> stepDeleteButtons;
    juce::TextButton addStepButton;
    juce::Viewport arrangementViewport;
    juce::Component arrangementContent;
    juce::TextButton duplicateButton;

    juce::Label statusLabel;

    /** In a Linux host's window: keeps the keys on the control clicked last. Declared last, so that it goes first. */
    std::unique_ptr<HostKeyboardFocus> hostKeyboardFocus;

private:
    void styleTextEditor (juce::TextEditor&, const juce::String& placeholder);
    void styleValueLabel (juce::Label&);
    void styleCaptionLabel (juce::Label&, const juce::String& caption);
    static void styleButtonColours (juce::TextButton&, juce::Colour textColour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonvelEditor)
};
