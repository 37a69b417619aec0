/*
 * Refreshes the editor from one processor display snapshot on each timer tick. It first catches up
 * with any host restore, then fills the now-playing labels, the bar counter, the upcoming-chord
 * slots and their beat strips. It also highlights either the playing single-chord row or, in
 * module mode, the playing step and module button, then sets the status line and repaints the beat
 * strip. The file-local helpers turn doubles into ints without overflowing and set combo-box and
 * button colours; the module helper reads the editor's members directly and scrolls the
 * arrangement viewport.
 */
#include "TonvelEditor.h"

#include <cmath>
#include <limits>

namespace
{
/** A double to int, truncating; NaN and values beyond int (only from absurd saved lengths) are pinned first. */
int clampedInt (double v)
{
    // NaN is caught first because jlimit's comparisons are all false for it, so it would pass
    // straight through to the int cast.
    if (std::isnan (v))
        return 0;

    // Truncates toward zero after pinning: 3e10 becomes 2147483647 and -3.7 becomes -3.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), v);
}

/** A double to the nearest int, halves away from zero. */
int roundedInt (double v)
{
    // For example, 2.5 gives 3 and -2.5 gives -3.
    return clampedInt (std::round (v));
}

/** One more than n, stopping at the largest int. */
int plusOne (int n)
{
    // Keeps the increment from overflowing a signed int: the largest int stays as it is.
    return n < std::numeric_limits<int>::max() ? n + 1 : n;
}

juce::String barsCaption (int bars)
{
    // Only exactly 1 takes the singular, so 0 gives "0 bars".
    return juce::String (bars) + (bars == 1 ? " bar" : " bars");
}

void setComboColours (juce::ComboBox& box, juce::Colour background, juce::Colour outline, juce::Colour text)
{
    box.setColour (juce::ComboBox::backgroundColourId, background);
    box.setColour (juce::ComboBox::outlineColourId, outline);
    box.setColour (juce::ComboBox::textColourId, text);
}

void setButtonColours (juce::TextButton& button, juce::Colour background, juce::Colour text)
{
    button.setColour (juce::TextButton::buttonColourId, background);
    button.setColour (juce::TextButton::textColourOffId, text);
}

/** Step-box colours, module-button colours and the arrangement scroll of one tick in module mode. */
void refreshModuleSection (TonvelEditor& editor, int stepIndex, bool running)
{
    for (int i = 0; i < editor.stepModuleBoxes.size(); ++i)
    {
        // Only the box at the playing step is lit, and only while running, so a stopped transport
        // shows every step unlit.
        const auto lit = i == stepIndex && running;

        if (lit)
            setComboColours (*editor.stepModuleBoxes[i], juce::Colour (0xff252510), juce::Colour (0xff7a5010), accentColour);
        else
            setComboColours (*editor.stepModuleBoxes[i], juce::Colour (0xff1c1c1f), lineColour, juce::Colour (0xff888894));

        // The repeat list may be shorter than the module list, so each repeat box is reached only
        // through this bounds check.
        if (i < editor.stepRepeatBoxes.size())
        {
            if (lit)
                setComboColours (*editor.stepRepeatBoxes[i], juce::Colour (0xff1e1a08), juce::Colour (0xff7a5010), juce::Colour (0xffb87820));
            else
                setComboColours (*editor.stepRepeatBoxes[i], juce::Colour (0xff1c1c1f), lineColour, juce::Colour (0xff999999));
        }
    }

    // When stopped, the buttons show only the selection and the viewport keeps its scroll.
    if (! running)
    {
        for (int i = 0; i < editor.moduleButtons.size(); ++i)
        {
            if (i == editor.selectedModule)
                setButtonColours (*editor.moduleButtons[i], juce::Colour (0xff252510), accentColour);
            else
                setButtonColours (*editor.moduleButtons[i], juce::Colour (0xff1c1c1f), juce::Colour (0xffc8c8cc));
        }

        return;
    }

    // The playing step's buttons are left alone while it lies outside the rows built last.
    if (! juce::isPositiveAndBelow (stepIndex, editor.stepModuleBoxes.size()))
        return;

    // The playing step stands in the second column, with the one before it in view.
    const auto target = stepIndex > 1 ? (stepIndex - 1) * 212 : 0;

    // Step columns are 212 pixels apart: step 3 scrolls to 424, showing steps 2 and 3, while steps
    // 0 and 1 stay at 0. Comparing first skips a redundant move on every tick.
    if (target != editor.arrangementViewport.getViewPositionX())
        editor.arrangementViewport.setViewPosition (target, 0);

    const auto steps = editor.processorRef.getArrangement();
    // A step index past the arrangement's end yields -1, so no button counts as playing.
    const auto playingModule = stepIndex < steps.size() ? steps.getReference (stepIndex).moduleIndex : -1;

    for (int i = 0; i < editor.moduleButtons.size(); ++i)
    {
        const auto playing = i == playingModule;
        const auto selected = i == editor.selectedModule;

        // Playing and selected together takes the brightest style; playing alone outranks selected
        // alone.
        if (playing && selected)
            setButtonColours (*editor.moduleButtons[i], juce::Colour (0xff2e2a08), accentColour);
        else if (playing)
            setButtonColours (*editor.moduleButtons[i], juce::Colour (0xff1e1c08), juce::Colour (0xffcb8a18));
        else if (selected)
            setButtonColours (*editor.moduleButtons[i], juce::Colour (0xff252510), accentColour);
        else
            setButtonColours (*editor.moduleButtons[i], juce::Colour (0xff1c1c1f), juce::Colour (0xffc8c8cc));
    }
}
} // namespace

void TonvelEditor::timerCallback()
{
    // A host restore may have replaced the song behind the controls; bring them up to date first.
    catchUpWithRestore();

    // One snapshot per tick, so every label in this tick reads the same moment.
    const auto snapshot = processorRef.getDisplayState();
    const auto moduleMode = processorRef.modulesEnabled.load();
    const auto hasChord = snapshot.currentChord.isNotEmpty();
    // Recording counts as running for the highlights and the repeat colour.
    const auto running = snapshot.isPlaying || snapshot.isRecording;
    const auto num = snapshot.timeSigNumerator;
    const auto den = snapshot.timeSigDenominator;

    // Follows the processor's value on every tick, so a change made elsewhere shows without a
    // restore.
    numNextShown = processorRef.numNext.load();
    numNextLabel.setText (juce::String (numNextShown), juce::dontSendNotification);

    if (isStandalone)
    {
        // The tempo is shown rounded to a whole number.
        bpmValue.setText (juce::String (roundedInt (snapshot.bpm)), juce::dontSendNotification);
        timeSigValue.setText (juce::String (num) + "/" + juce::String (den), juce::dontSendNotification);
        playButton.setColour (juce::TextButton::buttonColourId,
                              juce::Colour (snapshot.isPlaying ? 0xff1a2e1a : 0xff1c1c1f));
    }

    nowChordLabel.setText (hasChord ? snapshot.currentChord : juce::String ("--"), juce::dontSendNotification);
    nowModuleLabel.setText (hasChord && moduleMode ? snapshot.currentModule : juce::String(),
                            juce::dontSendNotification);

    // A single pass needs no repeat counter, so it appears only for two or more repeats.
    if (hasChord && moduleMode && snapshot.repeatCount > 1)
    {
        nowRepeatLabel.setText (juce::String (snapshot.repeatIndex) + "x / " + juce::String (snapshot.repeatCount) + "x",
                                juce::dontSendNotification);
        // The counter is brighter while running and dimmer when stopped.
        nowRepeatLabel.setColour (juce::Label::textColourId, juce::Colour (running ? 0xffb87820 : 0xff7a5a18));
        nowRepeatLabel.setVisible (true);
    }
    else
    {
        nowRepeatLabel.setVisible (false);
    }

    // A chord without a positive length leaves the counter as it was.
    if (! hasChord)
    {
        nowBarLabel.setText ({}, juce::dontSendNotification);
    }
    else if (snapshot.chordLengthBeats > 0.0)
    {
        // With 4 beats per bar and beatInChord 5.5, 5.5/4 truncates to 1, giving bar 2. A 10-beat
        // chord gives ceil(2.5) = 3 bars.
        const auto bar = plusOne (clampedInt (snapshot.beatInChord / num));
        const auto bars = clampedInt (std::ceil (snapshot.chordLengthBeats / num));
        nowBarLabel.setText ("Bar " + juce::String (bar) + " / " + juce::String (bars) + "   "
                                 + juce::String (num) + "/" + juce::String (den),
                             juce::dontSendNotification);
    }

    // The current beat is one-based: beatInChord 2.7 floors to 2 and shows beat 3. The length is
    // rounded to whole beats.
    if (hasChord)
        nowBeats = { plusOne (clampedInt (std::floor (snapshot.beatInChord))), roundedInt (snapshot.chordLengthBeats), num, snapshot.chordStartBeatInBar };
    else
        nowBeats = { 0, 0, num, snapshot.chordStartBeatInBar };

    for (int i = 0; i < (int) nextSlots.size(); ++i)
    {
        auto& slot = nextSlots[(size_t) i];
        // A slot shows only while a chord is current and its index is below the chosen count of
        // upcoming chords.
        const auto shown = hasChord && i < numNextShown;

        slot.chordLabel.setVisible (shown);
        slot.barsLabel.setVisible (shown);
        slot.moduleLabel.setVisible (shown && moduleMode);

        // A hidden slot keeps its texts and strip from the last tick that showed it, unless
        // the song has no chord left: then they would show chords no longer in it.
        if (! shown)
        {
            if (! hasChord && snapshot.entryCount == 0)
            {
                slot.chordLabel.setText ({}, juce::dontSendNotification);
                slot.barsLabel.setText ({}, juce::dontSendNotification);
                slot.moduleLabel.setText ({}, juce::dontSendNotification);
                nextBeats[(size_t) i] = {};
            }

            continue;
        }

        // When fewer chords come next than slots are shown, the remaining slots are blanked.
        if (i < snapshot.upcomingCount)
        {
            const auto& next = snapshot.upcoming[(size_t) i];
            slot.chordLabel.setText (next.chordName, juce::dontSendNotification);
            // A 6-beat chord in 4/4 gives ceil(1.5) = 2, shown as "2 bars".
            slot.barsLabel.setText (barsCaption (clampedInt (std::ceil (next.lengthBeats / num))), juce::dontSendNotification);
            slot.moduleLabel.setText (moduleMode ? next.moduleName : juce::String(), juce::dontSendNotification);
            // The first beat field is 0 because none of an upcoming chord has played yet.
            nextBeats[(size_t) i] = { 0, roundedInt (next.lengthBeats), num, next.startBeatInBar };
        }
        else
        {
            slot.chordLabel.setText ({}, juce::dontSendNotification);
            slot.barsLabel.setText ({}, juce::dontSendNotification);
            slot.moduleLabel.setText ({}, juce::dontSendNotification);
            nextBeats[(size_t) i] = {};
        }
    }

    nowModuleLabel.setVisible (moduleMode && hasChord);

    // Single-chord rows are highlighted only outside module mode and only while running.
    const auto highlightSingle = ! processorRef.modulesEnabled.load() && running;

    for (int j = 0; j < singleChordRows.size(); ++j)
    {
        auto* row = singleChordRows[j];
        // Every row is set and repainted on each tick, so a row left behind by the last chord
        // loses its highlight.
        row->highlighted = highlightSingle && j == snapshot.currentIndex;
        row->repaint();
    }

    // A song without chords plays no module: its buttons then show none playing, as when stopped.
    if (processorRef.modulesEnabled.load())
        refreshModuleSection (*this, snapshot.stepIndex, running && snapshot.entryCount > 0);

    struct StatusStyle
    {
        const char* text;
        juce::uint32 colour;
    };

    // A missing playhead outranks recording, which outranks playing.
    const auto status = ! snapshot.hasPlayhead ? StatusStyle { "NO PLAYHEAD", 0xffe05252 }
                        : snapshot.isRecording ? StatusStyle { "REC", 0xffe05252 }
                        : snapshot.isPlaying   ? StatusStyle { "PLAYING", 0xff4caf7d }
                                               : StatusStyle { "STOPPED", 0xff555560 };

    juce::String statusText (status.text);

    if (snapshot.hasPlayhead)
    {
        if (snapshot.currentModule.isNotEmpty())
            statusText << "   [" << snapshot.currentModule << "]  Chord ";
        else
            statusText << "   Chord ";

        // The index is shown one-based: currentIndex 0 of 5 chords reads "Chord 1/5".
        statusText << (snapshot.currentIndex + 1) << "/" << snapshot.entryCount;
    }

    statusLabel.setText (statusText, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (status.colour));

    // Only the part of the strip inside the editor is repainted, and nothing is repainted when
    // that part is empty.
    const auto stripArea = beatStripArea.getIntersection (getLocalBounds());

    if (! stripArea.isEmpty())
        repaint (stripArea);
}
