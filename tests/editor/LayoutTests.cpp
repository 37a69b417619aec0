/*
 * Checks where the editor places its controls by comparing each component's bounds with fixed
 * rectangles. It covers the default plug-in size, the standalone window, the size limits, and both
 * the single-list and module sections. Each test builds an EditorFixture from an EditorSetup. It
 * then resizes the editor, or changes a processor flag and calls resized or refreshModuleEditor
 * directly, so the layout is computed again before any bounds are read. The helpers in the
 * anonymous namespace build placement tables, modules with numbered chords, and step lists for the
 * module section.
 */
#include "EditorTestSupport.h"

using editortest::EditorFixture;
using editortest::EditorSetup;

namespace
{
using Rect = juce::Rectangle<int>;

// One expected rectangle for a component, in its parent's coordinates as getBounds reports them;
// what is streamed into the failure message so that a wrong entry in a long table can be found.
struct Placement
{
    const char* what;
    juce::Component* component;
    Rect expected;
};

// Uses EXPECT rather than ASSERT, so one run reports every misplaced component, not only the
// first.
void expectPlacements (std::initializer_list<Placement> placements)
{
    for (const auto& p : placements)
        EXPECT_EQ (p.component->getBounds(), p.expected) << p.what;
}

// Builds a module whose chords are named C0, C1 and so on, each 1.0 long; a count of zero gives a
// module with no chords.
Module module (const char* name, int chords)
{
    Module m { name, {} };

    for (int i = 0; i < chords; ++i)
        m.chords.add ({ "C" + juce::String (i), 1.0 });

    return m;
}

// The first value of each step cycles 0, 1, 2 and the second is always 1, matching the three
// modules that each caller here sets up.
juce::Array<Step> stepsOf (int count)
{
    juce::Array<Step> steps;

    for (int i = 0; i < count; ++i)
        steps.add ({ i % 3, 1 });

    return steps;
}
} // namespace

TEST (EditorLayout, PluginWindowAtDefaultSize)
{
    EditorFixture f;
    auto& e = *f.editor;

    // At the default size the display starts 54 px down and its beat strip starts at 196. The
    // chord-list section begins 22 px below the display's bottom edge at 248.
    EXPECT_EQ (e.getWidth(), 800);
    EXPECT_EQ (e.getHeight(), 620);
    EXPECT_FALSE (e.isStandalone);
    EXPECT_EQ (e.displayTop(), 54);
    EXPECT_EQ (e.beatStripTop(), 196);
    EXPECT_EQ (e.displayBottom(), 248);
    // The table below also follows nowModule x = chordW + 18 = 238 and width colW − chordW − 24 =
    // 156. The input row sits at 620 − 56 = 564 and the status line at 620 − 19 = 601. Slots 2 to
    // 4 start at 810, 1210 and 1610, past the 800 px window, because every slot is placed on the
    // column grid whatever numNext is.
    EXPECT_EQ (e.sectionTop(), 270);

    // colW 400, chordW 220; labels start at T = 62.
    expectPlacements ({
        { "loop", &e.loopToggle, { 12, 30, 68, 20 } },
        { "structure", &e.structureToggle, { 84, 30, 90, 20 } },
        { "next caption", &e.nextCaption, { 185, 34, 44, 12 } },
        { "minus", &e.minusButton, { 231, 30, 22, 20 } },
        { "count", &e.numNextLabel, { 255, 30, 22, 20 } },
        { "plus", &e.plusButton, { 279, 30, 22, 20 } },
        { "now chord", &e.nowChordLabel, { 14, 62, 220, 108 } },
        { "now module", &e.nowModuleLabel, { 238, 116, 156, 54 } },
        { "now bar", &e.nowBarLabel, { 14, 170, 380, 18 } },
        { "now repeat", &e.nowRepeatLabel, { 14, 64, 372, 22 } },
        { "slot 1 chord", &e.nextSlots[0].chordLabel, { 410, 62, 220, 108 } },
        { "slot 1 module", &e.nextSlots[0].moduleLabel, { 634, 116, 160, 54 } },
        { "slot 1 bars", &e.nextSlots[0].barsLabel, { 410, 170, 384, 18 } },
        { "slot 2 chord", &e.nextSlots[1].chordLabel, { 810, 62, 220, 108 } },
        { "slot 3 chord", &e.nextSlots[2].chordLabel, { 1210, 62, 220, 108 } },
        { "slot 4 chord", &e.nextSlots[3].chordLabel, { 1610, 62, 220, 108 } },
        { "single list", &e.singleChordViewport, { 0, 270, 800, 294 } },
        { "chord input", &e.singleChordInput, { 14, 564, 110, 26 } },
        { "bars input", &e.singleBarsInput, { 130, 564, 72, 26 } },
        { "add", &e.addSingleButton, { 210, 564, 70, 26 } },
        { "clear", &e.clearButton, { 700, 564, 80, 26 } },
        { "status", &e.statusLabel, { 12, 601, 776, 16 } },
    });

    // Four default chords: rows 32 px apart, content as wide as the editor.
    ASSERT_EQ (e.singleChordRows.size(), 4);
    // Only the content's size is compared, since its position inside the viewport moves with
    // scrolling; the height 132 is four rows of 32 plus 4.
    EXPECT_EQ (e.singleChordContent.getBounds().withPosition (0, 0), Rect (0, 0, 800, 132));

    // Row j starts at 32 j + 4 and is 30 px tall, leaving 2 px before the next row: row 3 spans
    // 100 to 130.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (e.singleChordRows[j]->getBounds(), Rect (0, 32 * j + 4, 800, 30)) << "row " << j;

    // The standalone transport controls exist but are never part of the plug-in window.
    for (auto* c : std::initializer_list<juce::Component*> { &e.bpmValue, &e.timeSigValue, &e.bpmCaption, &e.timeSigCaption, &e.playButton, &e.stopButton, &e.resetButton })
    {
        EXPECT_EQ (c->getParentComponent(), nullptr);
        EXPECT_FALSE (c->isVisible());
    }

    // With module mode off, only the single-list section shows; the module viewport, arrangement
    // strip and + Module button stay hidden.
    EXPECT_TRUE (e.singleChordViewport.isVisible());
    EXPECT_FALSE (e.moduleChordViewport.isVisible());
    EXPECT_FALSE (e.arrangementViewport.isVisible());
    EXPECT_FALSE (e.addModuleButton.isVisible());
}

TEST (EditorLayout, StandaloneWindowMovesEverythingBelowTheHeaderDown)
{
    EditorFixture f (EditorSetup().inStandalone());
    auto& e = *f.editor;

    EXPECT_TRUE (e.isStandalone);
    // Every vertical position below the header is the plug-in value plus 48: 54 becomes 102 and
    // 196 becomes 244. The status line stays pinned to the bottom at 601.
    EXPECT_EQ (e.displayTop(), 102);
    EXPECT_EQ (e.beatStripTop(), 244);
    EXPECT_EQ (e.displayBottom(), 296);
    EXPECT_EQ (e.sectionTop(), 318);

    // The transport buttons are placed from the right edge: reset at width − 84, stop at width −
    // 144 and play at width − 218, giving 716, 656 and 582 at 800 px. The single list shrinks to
    // 246 px, from 318 down to the input row at 564.
    expectPlacements ({
        { "bpm caption", &e.bpmCaption, { 16, 28, 48, 12 } },
        { "bpm", &e.bpmValue, { 16, 40, 60, 26 } },
        { "time sig caption", &e.timeSigCaption, { 88, 28, 70, 12 } },
        { "time sig", &e.timeSigValue, { 88, 40, 70, 26 } },
        { "reset", &e.resetButton, { 716, 36, 68, 28 } },
        { "stop", &e.stopButton, { 656, 36, 54, 28 } },
        { "play", &e.playButton, { 582, 36, 68, 28 } },
        { "loop", &e.loopToggle, { 12, 78, 68, 20 } },
        { "next caption", &e.nextCaption, { 185, 82, 44, 12 } },
        { "plus", &e.plusButton, { 279, 78, 22, 20 } },
        { "now chord", &e.nowChordLabel, { 14, 110, 220, 108 } },
        { "now module", &e.nowModuleLabel, { 238, 164, 156, 54 } },
        { "slot 1 bars", &e.nextSlots[0].barsLabel, { 410, 218, 384, 18 } },
        { "single list", &e.singleChordViewport, { 0, 318, 800, 246 } },
        { "status", &e.statusLabel, { 12, 601, 776, 16 } },
    });

    for (auto* c : std::initializer_list<juce::Component*> { &e.bpmValue, &e.timeSigValue, &e.bpmCaption, &e.timeSigCaption, &e.playButton, &e.stopButton, &e.resetButton })
    {
        // In the standalone window the same seven controls are children of the editor and visible,
        // the reverse of the plug-in case.
        EXPECT_EQ (c->getParentComponent(), &e);
        EXPECT_TRUE (c->isVisible());
    }

    // Until the first tick the value labels read "--".
    EXPECT_EQ (e.bpmValue.getText(), "--");
    EXPECT_EQ (e.timeSigValue.getText(), "--");

    // The transport buttons follow the right edge.
    e.setSize (1000, 620);
    // 716 + 200 = 916 and 582 + 200 = 782: both buttons move by the width change while their y and
    // size stay the same.
    EXPECT_EQ (e.resetButton.getBounds(), Rect (916, 36, 68, 28));
    EXPECT_EQ (e.playButton.getBounds(), Rect (782, 36, 68, 28));
}

// Every expected value fits colW = width / (numNext + 1) and chordW = 55 % of colW, each rounded
// down. For example, 800 / 3 gives 266, and 266 × 0.55 = 146.3 gives 146. Both 641 and 640 give
// colW 128 and chordW 70.
TEST (EditorLayout, ColumnWidthsTruncate)
{
    struct Case
    {
        int width, numNext, colW, chordW;
    };

    for (const auto& c : { Case { 800, 1, 400, 220 }, Case { 800, 2, 266, 146 }, Case { 800, 3, 200, 110 }, Case { 641, 4, 128, 70 }, Case { 640, 4, 128, 70 }, Case { 1920, 1, 960, 528 } })
    {
        EditorFixture f (EditorSetup().upcoming (c.numNext));
        auto& e = *f.editor;
        e.setSize (c.width, 620);
        SCOPED_TRACE (juce::String (c.width) + " px, " + juce::String (c.numNext) + " upcoming");

        EXPECT_EQ (e.numNextShown, c.numNext);
        EXPECT_EQ (e.nowChordLabel.getBounds(), Rect (14, 62, c.chordW, 108));
        // The module label fills what the chord label leaves in the current column, with 4 px
        // before it and 20 px less in total: at colW 200 and chordW 110 it is 66 px wide at x 128.
        EXPECT_EQ (e.nowModuleLabel.getBounds(), Rect (c.chordW + 18, 116, c.colW - c.chordW - 24, 54));
        EXPECT_EQ (e.nowBarLabel.getWidth(), c.colW - 20);

        // All four slots are checked whatever the upcoming count is, so slots beyond the shown
        // count still follow the column grid to the right of the visible columns.
        for (int i = 0; i < 4; ++i)
        {
            const auto x = (i + 1) * c.colW;
            // Upcoming columns indent by 10 px where the current column indents by 14, so slot i
            // starts at (i + 1) × colW + 10.
            EXPECT_EQ (e.nextSlots[(size_t) i].chordLabel.getBounds(), Rect (x + 10, 62, c.chordW, 108));
            EXPECT_EQ (e.nextSlots[(size_t) i].moduleLabel.getBounds(),
                       Rect (x + c.chordW + 14, 116, c.colW - c.chordW - 20, 54));
            EXPECT_EQ (e.nextSlots[(size_t) i].barsLabel.getBounds(), Rect (x + 10, 170, c.colW - 16, 18));
        }
    }
}

TEST (EditorLayout, UpcomingChordFontFollowsTheNumberOfColumns)
{
    for (auto [numNext, height] : { std::pair { 1, 90.0f }, std::pair { 2, 64.0f }, std::pair { 3, 50.0f }, std::pair { 4, 40.0f } })
    {
        EditorFixture f (EditorSetup().upcoming (numNext));

        // Every column gets the size, used or not.
        for (auto& slot : f.editor->nextSlots)
            EXPECT_FLOAT_EQ (slot.chordLabel.getFont().getHeight(), height) << numNext << " upcoming";

        // The current chord's font stays at 90 for every upcoming count, unlike the upcoming
        // columns.
        EXPECT_FLOAT_EQ (f.editor->nowChordLabel.getFont().getHeight(), 90.0f);
    }
}

TEST (EditorLayout, SizeLimitsAndTheExtremes)
{
    EditorFixture small (EditorSetup().upcoming (4));
    auto* constrainer = small.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The constrainer bounds the window between 640 × 480 and 1920 × 1200; the rest of the test
    // lays out both corners.
    EXPECT_EQ (constrainer->getMinimumWidth(), 640);
    EXPECT_EQ (constrainer->getMinimumHeight(), 480);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1200);
    EXPECT_TRUE (small.editor->isResizable());

    small.editor->setSize (640, 480);
    // At 640 px with four upcoming chords, colW is 128, so slot 4 starts at 4 × 128 + 10 = 522
    // with chordW 70. Its module label gets 128 − 70 − 20 = 38 px at 596.
    EXPECT_EQ (small.editor->nextSlots[3].chordLabel.getBounds(), Rect (522, 62, 70, 108));
    EXPECT_EQ (small.editor->nextSlots[3].moduleLabel.getBounds(), Rect (596, 116, 38, 54));
    // The list ends at 480 − 56 = 424, where the input row starts, leaving it 154 px tall. Clear
    // sits at width − 100 and the status line at height − 19.
    EXPECT_EQ (small.editor->singleChordViewport.getBounds(), Rect (0, 270, 640, 154));
    EXPECT_EQ (small.editor->clearButton.getBounds(), Rect (540, 424, 80, 26));
    EXPECT_EQ (small.editor->statusLabel.getBounds(), Rect (12, 461, 616, 16));

    EditorFixture large;
    large.editor->setSize (1920, 1200);
    // With one upcoming chord at 1920 px, colW is 960, so the slot's chord label sits at 970 with
    // chordW 528. The list stretches down to 1144, and each row takes the full width.
    EXPECT_EQ (large.editor->nextSlots[0].chordLabel.getBounds(), Rect (970, 62, 528, 108));
    EXPECT_EQ (large.editor->singleChordViewport.getBounds(), Rect (0, 270, 1920, 874));
    EXPECT_EQ (large.editor->singleChordRows[0]->getBounds(), Rect (0, 4, 1920, 30));
    EXPECT_EQ (large.editor->statusLabel.getBounds(), Rect (12, 1181, 1896, 16));
}

TEST (EditorLayout, ChordListHeightsAtTheMinimumHeight)
{
    struct Case
    {
        bool standalone;
        int singleHeight, moduleHeight;
    };

    // The standalone window loses 48 px to the transport band, so at 480 px the single list is 424
    // − 318 = 106 tall. The module chord list then starts 106 px below sectionTop at 424 and gets
    // no height; in the plug-in it runs from 376 to 424.
    for (const auto& c : { Case { true, 106, 0 }, Case { false, 154, 48 } })
    {
        SCOPED_TRACE (c.standalone ? "standalone" : "plug-in");
        EditorFixture f (c.standalone ? EditorSetup().inStandalone() : EditorSetup());
        auto& e = *f.editor;
        e.setSize (640, 480);
        EXPECT_EQ (e.singleChordViewport.getHeight(), c.singleHeight);

        // The flag is set on the processor and resized is called directly, so the module section
        // is laid out before its bounds are read.
        f.processor->modulesEnabled.store (true);
        e.resized();
        EXPECT_EQ (e.moduleChordViewport.getHeight(), c.moduleHeight);
        EXPECT_EQ (e.moduleChordViewport.getY(), e.sectionTop() + 106);
    }
}

TEST (EditorLayout, ModuleSectionWithSeveralModulesAndSteps)
{
    EditorFixture f (EditorSetup()
                         .inModuleMode()
                         .withModules ({ module ("Intro", 1), module ("Verse", 3), module ("Chorus", 2) })
                         .withSteps (stepsOf (5)));
    auto& e = *f.editor;

    ASSERT_EQ (e.stepModuleBoxes.size(), 5);
    ASSERT_EQ (e.stepRepeatBoxes.size(), 5);
    ASSERT_EQ (e.stepDeleteButtons.size(), 5);
    ASSERT_EQ (e.moduleButtons.size(), 3);
    ASSERT_EQ (e.moduleChordRows.size(), 1); // module 0 is selected

    // The arrangement strip is 82 px narrower than the editor to make room for + Step at width −
    // 78. Module buttons follow at a 94 px pitch from x 6 on the row at y 316, then + Module and
    // Duplicate. The module's chord list runs from 376 down to the input row at 564.
    expectPlacements ({
        { "arrangement", &e.arrangementViewport, { 0, 270, 718, 44 } },
        { "+ Step", &e.addStepButton, { 722, 278, 70, 26 } },
        { "module 0", e.moduleButtons[0], { 6, 316, 90, 26 } },
        { "module 1", e.moduleButtons[1], { 100, 316, 90, 26 } },
        { "module 2", e.moduleButtons[2], { 194, 316, 90, 26 } },
        { "+ Module", &e.addModuleButton, { 288, 316, 80, 26 } },
        { "Duplicate", &e.duplicateButton, { 372, 316, 100, 26 } },
        { "name", &e.moduleNameEditor, { 6, 346, 200, 28 } },
        { "delete module", &e.deleteModuleButton, { 212, 346, 88, 28 } },
        { "module chords", &e.moduleChordViewport, { 0, 376, 800, 188 } },
        { "module chord input", &e.moduleChordInput, { 14, 564, 110, 26 } },
        { "module bars input", &e.moduleBarsInput, { 130, 564, 72, 26 } },
        { "module add", &e.addModuleChordButton, { 210, 564, 70, 26 } },
        { "module row 0", e.moduleChordRows[0], { 0, 4, 800, 30 } },
    });

    // The content is 5 steps × 212 px + 10 = 1070 wide, more than the 718 px view. The module
    // chord content holds one row: 32 + 4 = 36.
    EXPECT_EQ (e.arrangementContent.getWidth(), 1070);
    EXPECT_EQ (e.arrangementContent.getHeight(), 44);
    EXPECT_EQ (e.moduleChordContent.getWidth(), 800);
    EXPECT_EQ (e.moduleChordContent.getHeight(), 36);

    for (int j = 0; j < 5; ++j)
    {
        // Each step fills a 212 px slot in arrangementContent coordinates: a 100 px module box at
        // +6, a 62 px repeat box at +112 and a 30 px delete button at +180.
        EXPECT_EQ (e.stepModuleBoxes[j]->getBounds(), Rect (212 * j + 6, 6, 100, 22)) << "step " << j;
        EXPECT_EQ (e.stepRepeatBoxes[j]->getBounds(), Rect (212 * j + 112, 6, 62, 22)) << "step " << j;
        EXPECT_EQ (e.stepDeleteButtons[j]->getBounds(), Rect (212 * j + 180, 6, 30, 22)) << "step " << j;
        EXPECT_EQ (e.stepModuleBoxes[j]->getParentComponent(), &e.arrangementContent);
    }

    // The single list is hidden; the module section and its buttons show.
    for (auto* c : std::initializer_list<juce::Component*> { &e.singleChordViewport, &e.singleChordInput, &e.singleBarsInput, &e.addSingleButton, &e.clearButton })
        EXPECT_FALSE (c->isVisible());

    for (auto* c : std::initializer_list<juce::Component*> { &e.addModuleButton, &e.duplicateButton, &e.deleteModuleButton, &e.addStepButton, &e.arrangementViewport, &e.moduleChordViewport, &e.moduleChordInput, &e.moduleBarsInput, &e.addModuleChordButton, &e.moduleNameEditor, e.moduleButtons[0], e.moduleButtons[2] })
        EXPECT_TRUE (c->isVisible());

    // Many modules run off the right edge without wrapping.
    juce::Array<Module> many;

    // Nine buttons need 6 + 9 × 94 = 852 px before + Module, more than the 800 px window.
    for (int i = 0; i < 9; ++i)
        many.add (module ("M", 1));

    f.processor->setModules (many);
    e.refreshModuleEditor();
    ASSERT_EQ (e.moduleButtons.size(), 9);
    // Button 8 lands at 6 + 8 × 94 = 758, and the two action buttons follow on the same row past
    // the right edge, at 852 and 936.
    EXPECT_EQ (e.moduleButtons[8]->getBounds(), Rect (758, 316, 90, 26));
    EXPECT_EQ (e.addModuleButton.getBounds(), Rect (852, 316, 80, 26));
    EXPECT_EQ (e.duplicateButton.getBounds(), Rect (936, 316, 100, 26));
}

TEST (EditorLayout, ArrangementContentIsNeverNarrowerThanTheEditor)
{
    // The width is the larger of the editor's 800 px and steps × 212 + 10. Three steps give 646,
    // so the result is 800; four give 858 and five give 1070.
    for (auto [steps, width] : { std::pair { 0, 800 }, std::pair { 3, 800 }, std::pair { 4, 858 }, std::pair { 5, 1070 } })
    {
        EditorFixture f (EditorSetup()
                             .inModuleMode()
                             .withModules ({ module ("A", 1), module ("B", 1), module ("C", 1) })
                             .withSteps (stepsOf (steps)));

        EXPECT_EQ (f.editor->stepModuleBoxes.size(), steps);
        EXPECT_EQ (f.editor->arrangementContent.getWidth(), width) << steps << " steps";
    }
}

TEST (EditorLayout, OnlyTheVisibleSectionIsLaidOut)
{
    EditorFixture f;
    auto& e = *f.editor;

    // These bounds are captured while the single list shows, so they can be compared after
    // switching to module mode and resizing.
    const auto singleBounds = e.singleChordViewport.getBounds();
    const auto clearBounds = e.clearButton.getBounds();

    f.processor->modulesEnabled.store (true);
    e.refreshModuleEditor();
    e.setSize (1000, 700);

    // The hidden single list keeps the bounds of the last single-list layout.
    EXPECT_FALSE (e.singleChordViewport.isVisible());
    EXPECT_EQ (e.singleChordViewport.getBounds(), singleBounds);
    EXPECT_EQ (e.clearButton.getBounds(), clearBounds);
    // At 1000 × 700 the module chord list runs from 376 to 700 − 56 = 644, and + Step moves to
    // 1000 − 78 = 922.
    EXPECT_EQ (e.moduleChordViewport.getBounds(), Rect (0, 376, 1000, 268));
    EXPECT_EQ (e.addStepButton.getBounds(), Rect (922, 278, 70, 26));

    f.processor->modulesEnabled.store (false);
    // After switching back, resized lays out the single list at the new size: it runs from 270 to
    // 644, and clear sits at 1000 − 100 = 900.
    e.resized();
    EXPECT_TRUE (e.singleChordViewport.isVisible());
    EXPECT_FALSE (e.moduleChordViewport.isVisible());
    EXPECT_EQ (e.singleChordViewport.getBounds(), Rect (0, 270, 1000, 374));
    EXPECT_EQ (e.clearButton.getBounds(), Rect (900, 644, 80, 26));
}

// The toggles and the count label mirror the setup's loop, module-mode and upcoming settings, and
// the processor's flags still read those same values afterwards.
TEST (EditorLayout, ConstructionReadsTheSettingsWithoutRunningTheirActions)
{
    EditorFixture f (EditorSetup().looping().inModuleMode().upcoming (3));
    auto& e = *f.editor;

    EXPECT_TRUE (e.loopToggle.getToggleState());
    EXPECT_TRUE (e.structureToggle.getToggleState());
    EXPECT_EQ (e.numNextLabel.getText(), "3");
    EXPECT_EQ (e.numNextShown, 3);
    EXPECT_TRUE (f.processor->loop.load());
    EXPECT_TRUE (f.processor->modulesEnabled.load());

    // Until the first tick the display is empty.
    EXPECT_TRUE (e.nowChordLabel.getText().isEmpty());
    EXPECT_TRUE (e.statusLabel.getText().isEmpty());
    EXPECT_EQ (e.singleBarsInput.getText(), "2");
    EXPECT_EQ (e.moduleBarsInput.getText(), "2");
    EXPECT_EQ (e.singleChordInput.getTextToShowWhenEmpty(), "Chord...");
    EXPECT_EQ (e.moduleNameEditor.getTextToShowWhenEmpty(), "Module name...");
    EXPECT_EQ (e.moduleNameEditor.getText(), "Verse");
    // The refresh timer is already running right after construction, at a 33 ms interval.
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (e.getTimerInterval(), 33);
}

TEST (EditorLayout, ScrollBarsOfTheThreeLists)
{
    juce::Array<Chord> many;

    for (int i = 0; i < 20; ++i)
        many.add ({ "C", 1.0 });

    EditorFixture f (EditorSetup().withChords (many));
    auto& e = *f.editor;

    // The single list scrolls vertically once its rows overflow, and never sideways.
    EXPECT_TRUE (e.singleChordViewport.isVerticalScrollBarShown());
    // isVerticalScrollBarShown reports whether the viewport allows a bar, while
    // getVerticalScrollBar().isVisible() reports whether one is on screen. Twenty rows need 20 ×
    // 32 + 4 = 644 px against the 294 px view, so the bar is both allowed and shown.
    EXPECT_FALSE (e.singleChordViewport.isHorizontalScrollBarShown());
    EXPECT_TRUE (e.singleChordViewport.getVerticalScrollBar().isVisible());
    EXPECT_FALSE (e.singleChordViewport.getHorizontalScrollBar().isVisible());
    EXPECT_EQ (e.singleChordContent.getWidth(), 800);
    EXPECT_EQ (e.singleChordViewport.getViewedComponent(), &e.singleChordContent);

    // The arrangement strip scrolls sideways only; its content always overhangs the view.
    EXPECT_FALSE (e.arrangementViewport.isVerticalScrollBarShown());
    EXPECT_TRUE (e.arrangementViewport.isHorizontalScrollBarShown());
    EXPECT_EQ (e.arrangementViewport.getViewedComponent(), &e.arrangementContent);
    // The module chord list carries the same scroll settings even while it is hidden in
    // single-list mode.
    EXPECT_TRUE (e.moduleChordViewport.isVerticalScrollBarShown());
    EXPECT_FALSE (e.moduleChordViewport.isHorizontalScrollBarShown());
    EXPECT_EQ (e.moduleChordViewport.getViewedComponent(), &e.moduleChordContent);

    f.processor->modulesEnabled.store (true);
    e.resized();
    EXPECT_TRUE (e.arrangementViewport.getHorizontalScrollBar().isVisible());
    // The content is at least the editor's 800 px wide while the view is 718 px, so it overhangs
    // even with no steps and the horizontal bar stays on screen.
    EXPECT_GT (e.arrangementContent.getWidth(), e.arrangementViewport.getMaximumVisibleWidth());
}
