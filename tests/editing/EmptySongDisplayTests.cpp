#include "EditingTestSupport.h"
#include "support/SnapshotChecks.h"

using namespace EditingTest;

// A song emptied while it plays, through the editor's own controls or a host
// restore: the display and the published snapshot must show nothing of it.
namespace
{
/** Module mode with two played modules, so that emptying one is not enough. */
Song playedModules()
{
    Song song;
    song.single = chordList ({ { "S1", 2.0 } });
    song.modules = moduleList ({ { "Verse", chordList ({ { "Cmaj7", 2.0 }, { "Am7", 1.0 } }) },
                                 { "Chorus", chordList ({ { "Fmaj7", 2.0 }, { "G7", 2.0 } }) } });
    song.steps = stepList ({ { 0, 2 }, { 1, 1 } });
    song.modulesEnabled = true;
    song.numNext = 3;
    return song;
}

Song singleList()
{
    auto song = singleListSong (chordList ({ { "Cmaj7", 2.0 }, { "Am7", 2.0 }, { "Fmaj7", 2.0 }, { "G7", 2.0 } }));
    song.numNext = 3;
    return song;
}

void removeEveryRow (TonvelEditor& e)
{
    for (auto rows = visibleRows (e); ! rows.empty(); rows = visibleRows (e))
        click (rows.back()->deleteButton);
}

struct EmptyingCase
{
    const char* name;
    Song song;
    std::function<void (EditorHarness&)> empty;
};

std::ostream& operator<< (std::ostream& os, const EmptyingCase& c) { return os << c.name; }

const EmptyingCase emptyings[] = {
    { "Clear", singleList(), [] (EditorHarness& h)
      { click (button (*h.editor, "Clear")); } },
    { "RemovingTheLastRow", singleList(), [] (EditorHarness& h)
      { removeEveryRow (*h.editor); } },
    { "RemovingEveryStep", playedModules(), [] (EditorHarness& h)
      {
          for (auto steps = stepControls (*h.editor); ! steps.empty(); steps = stepControls (*h.editor))
              click (*steps.front().removeButton);
      } },
    { "EmptyingThePlayedModules", playedModules(), [] (EditorHarness& h)
      {
          for (const auto* name : { "Verse", "Chorus" })
          {
              click (button (*h.editor, name));
              removeEveryRow (*h.editor);
          }
      } },
    { "StepsNamingMissingModules", playedModules(), [] (EditorHarness& h)
      {
          auto song = playedModules();
          song.steps = stepList ({ { 2, 1 }, { 7, 3 }, { -1, 1 } });
          h.restore (song);
      } },
};

class EmptiedSong : public ::testing::TestWithParam<std::tuple<bool, EmptyingCase>>
{
};

/** One audio block, then one refresh tick, as the host and the editor's timer run them. */
void blockAndTick (EditorHarness& h)
{
    runBlock (h.processor);
    h.editor->timerCallback();
}

/** True when no pixel of the beat-strip band differs from the background, the dividers aside. */
::testing::AssertionResult stripsAreBlank (TonvelEditor& e)
{
    const auto image = e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);
    const auto columnWidth = e.getWidth() / (e.numNextShown + 1);
    const auto top = e.beatStripArea.getY() + 2;

    for (int y = top; y < top + 36; ++y)
    {
        for (int x = 0; x < e.getWidth(); ++x)
        {
            if (columnWidth > 0 && (x + 1) % columnWidth <= 1)
                continue;

            if (image.getPixelAt (x, y) != juce::Colour (0xff0e0e0f))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << image.getPixelAt (x, y).toDisplayString (true);
        }
    }

    return ::testing::AssertionSuccess();
}

void expectShowsNoChord (EditorHarness& h, const char* status)
{
    auto& e = *h.editor;
    EXPECT_EQ (e.nowChordLabel.getText(), "--");
    EXPECT_EQ (e.nowBarLabel.getText(), "");
    EXPECT_FALSE (e.nowModuleLabel.isVisible());
    EXPECT_FALSE (e.nowRepeatLabel.isVisible());
    EXPECT_EQ (e.statusLabel.getText(), status);

    for (size_t i = 0; i < e.nextSlots.size(); ++i)
    {
        SCOPED_TRACE ("upcoming column " + std::to_string (i + 1));
        EXPECT_FALSE (e.nextSlots[i].chordLabel.isVisible());
        EXPECT_FALSE (e.nextSlots[i].barsLabel.isVisible());
        EXPECT_FALSE (e.nextSlots[i].moduleLabel.isVisible());
        EXPECT_LE (e.nextBeats[i].totalBeats, 0);
    }

    EXPECT_LE (e.nowBeats.totalBeats, 0);
    EXPECT_TRUE (stripsAreBlank (e));

    for (auto* row : findAll<ChordRowComponent> (e))
        EXPECT_FALSE (row->highlighted);

    // No module is marked as the one playing.
    for (auto* b : moduleButtons (e))
    {
        const auto colour = b->findColour (juce::TextButton::buttonColourId);
        EXPECT_TRUE (colour == juce::Colour (0xff252510) || colour == juce::Colour (0xff1c1c1f)) << b->getButtonText();
    }

    // The chord part is the empty one of a fresh snapshot; the transport part is the block's own.
    const auto state = h.processor.getDisplayState();
    DisplayState expected;
    expected.bpm = state.bpm;
    expected.timeSigNumerator = state.timeSigNumerator;
    expected.timeSigDenominator = state.timeSigDenominator;
    expected.isPlaying = state.isPlaying;
    expected.isRecording = state.isRecording;
    expected.hasPlayhead = state.hasPlayhead;
    expectSameSnapshot (state, expected);
}
} // namespace

TEST_P (EmptiedSong, ShowsNoChordOfTheOldSong)
{
    const auto standalone = std::get<0> (GetParam());
    const auto& c = std::get<1> (GetParam());

    EditorHarness h (standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST3);
    TestPlayHead head;
    h.processor.setPlayHead (&head);
    h.processor.prepareToPlay (48000.0, 512);
    h.setSong (c.song);
    auto& e = h.open();

    // PLAY: the standalone's own transport, or the host's.
    const auto play = [&] (bool playing)
    {
        if (standalone)
            click (button (e, playing ? "PLAY" : "STOP"));
        else
            head.set (playing ? 1.0 : 0.0, playing);
    };

    play (true);
    blockAndTick (h);
    ASSERT_EQ (e.nowChordLabel.getText(), "Cmaj7");
    ASSERT_TRUE (e.nextSlots[0].chordLabel.isVisible());
    ASSERT_EQ (e.nextSlots[0].chordLabel.getText(), "Am7");
    ASSERT_FALSE (stripsAreBlank (e));

    c.empty (h);
    blockAndTick (h);
    // A restore reaches the editor's controls on the tick; the module mode it brings stays.
    e.timerCallback();

    expectShowsNoChord (h, "PLAYING   Chord 1/0");

    // Stopping and playing again brings nothing of the old song back.
    play (false);
    blockAndTick (h);
    expectShowsNoChord (h, "STOPPED   Chord 1/0");

    play (true);
    blockAndTick (h);
    expectShowsNoChord (h, "PLAYING   Chord 1/0");

    h.editor.reset();
    h.processor.setPlayHead (nullptr);
}

INSTANTIATE_TEST_SUITE_P (EmptySongDisplay,
                          EmptiedSong,
                          ::testing::Combine (::testing::Bool(), ::testing::ValuesIn (emptyings)),
                          [] (const auto& param)
                          {
                              return std::string (std::get<0> (param.param) ? "Standalone_" : "Plugin_") + std::get<1> (param.param).name;
                          });

TEST (EmptySongDisplay, AnUpcomingColumnAddedAfterwardsStaysEmpty)
{
    // Columns hidden while the song emptied must not bring back strips they drew for it.
    EditorHarness h;
    TestPlayHead head;
    h.processor.setPlayHead (&head);
    auto song = singleList();
    song.numNext = 4;
    h.setSong (song);
    auto& e = h.open();

    head.set (1.0, true);
    blockAndTick (h);
    ASSERT_EQ (e.nextSlots[3].chordLabel.getText(), "");
    ASSERT_GT (e.nextBeats[2].totalBeats, 0);

    click (button (e, "-"));
    click (button (e, "-"));
    blockAndTick (h);
    click (button (e, "Clear"));
    blockAndTick (h);

    click (button (e, "+"));
    click (button (e, "+"));
    blockAndTick (h);
    expectShowsNoChord (h, "PLAYING   Chord 1/0");

    h.editor.reset();
    h.processor.setPlayHead (nullptr);
}
