/*
 * Checks the settings controls against the processor: the buttons that set the upcoming-chord
 * count, the Loop and Structure toggles, and the transport buttons of a standalone build. Each
 * test reads the processor's atomics after every click, hover or processed block.
 */
#include "EditingTestSupport.h"

using namespace EditingTest;

TEST (SettingsControls, MinusAndPlusStepTheUpcomingCountWithinOneToFour)
{
    EditorHarness h;
    auto& e = h.open();
    // This column's x is set by each layout, so moving it by hand and reading it back shows
    // whether a layout ran.
    auto& firstColumn = e.nextSlots[0].chordLabel;

    // At a limit the count stays, but the editor is laid out again all the same.
    firstColumn.setBounds (1, 1, 1, 1);
    click (button (e, "-"));
    EXPECT_EQ (h.processor.numNext.load(), 1);
    EXPECT_EQ (e.numNextShown, 1);
    // An x of 1 would mean no layout ran; 410 is where the column lies with one upcoming chord.
    EXPECT_EQ (firstColumn.getX(), 400 + 10);

    click (button (e, "+"));
    EXPECT_EQ (h.processor.numNext.load(), 2);
    EXPECT_EQ (e.numNextShown, 2) << "the layout follows at once";
    EXPECT_EQ (firstColumn.getX(), 266 + 10);
    // numNextShown and the layout change at once, but the label text follows only on the next
    // tick.
    e.timerCallback();
    EXPECT_EQ (e.numNextLabel.getText(), "2");

    // The third click finds the count already at 4 and leaves it there.
    for (int expected : { 3, 4, 4 })
    {
        click (button (e, "+"));
        EXPECT_EQ (h.processor.numNext.load(), expected);
        EXPECT_EQ (e.numNextShown, expected);
    }

    // A '+' at the upper limit still lays the editor out again, moving the column back from x = 1.
    firstColumn.setBounds (1, 1, 1, 1);
    click (button (e, "+"));
    EXPECT_EQ (firstColumn.getX(), 160 + 10);

    click (button (e, "-"));
    EXPECT_EQ (h.processor.numNext.load(), 3);
    EXPECT_EQ (e.numNextShown, 3);
}

TEST (SettingsControls, LoopStoresWhatTheToggleShowsOnEveryStateChange)
{
    EditorHarness h;
    auto& e = h.open();
    auto& loop = button (e, "Loop");
    ASSERT_FALSE (loop.getToggleState());

    clickToggle (loop);
    EXPECT_TRUE (h.processor.loop.load());
    clickToggle (loop);
    EXPECT_FALSE (h.processor.loop.load());

    // The pointer passing over the toggle stores its state again, switch or no switch.
    h.processor.loop.store (true);
    hover (loop);
    EXPECT_FALSE (h.processor.loop.load());
}

TEST (SettingsControls, StructureSwitchesTheEditingSectionAndAHoverRebuildsNothing)
{
    EditorHarness h;
    auto& e = h.open();
    // button throws std::runtime_error when no button has that text, so these checks show which
    // editing section is on show.
    EXPECT_NO_THROW (button (e, "Clear"));
    EXPECT_THROW (button (e, "+ Module"), std::runtime_error);

    auto& structure = button (e, "Structure");
    clickToggle (structure);
    EXPECT_TRUE (h.processor.modulesEnabled.load());
    EXPECT_THROW (button (e, "Clear"), std::runtime_error);
    EXPECT_NO_THROW (button (e, "+ Module"));
    // Switching to module mode shows one module, Verse, holding the default song's four chords.
    EXPECT_EQ (describe (moduleButtons (e)), "Verse");
    EXPECT_EQ (describe (visibleRows (e)), "Cmaj7:2 Am7:2 Fmaj7:2 G7:2");

    // A hover keeps the mode and builds nothing afresh: a length being typed stays in its row.
    auto* before = moduleButtons (e).front();
    // The property stays only on the same button object, so finding it after the hover shows the
    // buttons were not built afresh.
    before->getProperties().set ("seen", true);
    auto* row = visibleRows (e)[1];
    row->barsEditor.setText ("5", false);
    hover (structure);
    EXPECT_TRUE (h.processor.modulesEnabled.load());
    ASSERT_EQ (moduleButtons (e).size(), 1u);
    EXPECT_TRUE (moduleButtons (e).front()->getProperties().contains ("seen"));
    ASSERT_EQ (visibleRows (e)[1], row);
    EXPECT_EQ (row->barsEditor.getText(), "5");
    EXPECT_EQ (h.processor.getModules()[0].chords[1].bars, 2.0) << "a hover stores nothing";

    clickToggle (structure);
    EXPECT_FALSE (h.processor.modulesEnabled.load());
    EXPECT_NO_THROW (button (e, "Clear"));
    EXPECT_THROW (button (e, "+ Module"), std::runtime_error);
}

TEST (SettingsControls, PlayStopAndResetDriveTheOwnTransport)
{
    // The standalone build runs its own transport, which PLAY, STOP and RESET drive.
    EditorHarness h (juce::AudioProcessor::wrapperType_Standalone);
    h.processor.prepareToPlay (48000.0, 480);
    auto& e = h.open();

    runBlock (h.processor, 480);
    EXPECT_EQ (h.processor.transportPositionBeats.load(), 0.0) << "stopped until PLAY";

    click (button (e, "PLAY"));
    EXPECT_TRUE (h.processor.transportPlaying.load());

    for (int i = 0; i < 10; ++i)
        runBlock (h.processor, 480);

    const auto reached = h.processor.transportPositionBeats.load();
    // Ten 480-sample blocks at 48 kHz last 0.1 s, which is 0.2 beats.
    EXPECT_NEAR (reached, 10 * 480 / 48000.0 * 2.0, 1.0e-9); // 120 bpm: two beats a second

    click (button (e, "STOP"));
    EXPECT_FALSE (h.processor.transportPlaying.load());
    runBlock (h.processor, 480);
    EXPECT_EQ (h.processor.transportPositionBeats.load(), reached) << "STOP holds the position";

    click (button (e, "PLAY"));
    // Two PLAY clicks in a row leave the transport playing.
    click (button (e, "PLAY"));
    runBlock (h.processor, 480);
    EXPECT_GT (h.processor.transportPositionBeats.load(), reached) << "PLAY goes on from there";

    // RESET while running stops and rewinds in one click.
    click (button (e, "RESET"));
    EXPECT_FALSE (h.processor.transportPlaying.load());
    EXPECT_EQ (h.processor.transportPositionBeats.load(), 0.0);
    runBlock (h.processor, 480);
    EXPECT_EQ (h.processor.transportPositionBeats.load(), 0.0);
    // After RESET the display is back on the song's first chord and not playing.
    EXPECT_EQ (h.processor.getDisplayState().currentChord, "Cmaj7");
    EXPECT_FALSE (h.processor.getDisplayState().isPlaying);
}
