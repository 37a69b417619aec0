/*
 * Drives the editor's module controls through EditorHarness and checks the processor's modules and
 * arrangement together with the window: module buttons and their highlight, the name field, the
 * visible chord rows and the step controls. Each test builds a module-mode song with moduleSong,
 * opens the editor, clicks buttons by their labels and compares described strings.
 * highlightedModuleButton reads the module buttons' colours to find the selection and fails the
 * test if two carry the selected colour. Duplicate naming is a parameterised table. The other
 * tests cover add, select, delete, rename, a song with no modules and a selection index past the
 * end.
 */
#include "EditingTestSupport.h"

using namespace EditingTest;

namespace
{
// Every module button must carry one of these two colours; any other colour fails the check in
// highlightedModuleButton.
const juce::Colour selectedButtonColour { 0xff252510 };
const juce::Colour plainButtonColour { 0xff1c1c1f };

/** A song in module mode with these modules (each holding one chord named after it) and steps. */
Song moduleSong (const juce::StringArray& names, juce::Array<Step> steps)
{
    Song song;
    // A single list the modules never use, so module chords can be told apart from it.
    song.single = chordList ({ { "S", 2.0 } });
    song.modulesEnabled = true;
    song.steps = steps;

    for (const auto& name : names)
        song.modules.add ({ name, chordList ({ { name.toLowerCase() + "1", 2.0 } }) });

    return song;
}

/** Index of the one highlighted module button, -1 when none is. */
int highlightedModuleButton (TonvelEditor& e)
{
    const auto buttons = moduleButtons (e);
    int found = -1;

    for (int i = 0; i < (int) buttons.size(); ++i)
    {
        const auto colour = buttons[(size_t) i]->findColour (juce::TextButton::buttonColourId);

        if (colour == selectedButtonColour)
        {
            EXPECT_EQ (found, -1) << "two buttons highlighted";
            // The highlighted button must also use the accent colour for its text.
            EXPECT_EQ (buttons[(size_t) i]->findColour (juce::TextButton::textColourOffId), accentColour);
            found = i;
        }
        else
        {
            EXPECT_EQ (colour, plainButtonColour);
        }
    }

    return found;
}
} // namespace

TEST (ModuleEditing, AddAppendsANumberedModuleWithAStepAndSelectsIt)
{
    EditorHarness h;
    h.setSong (moduleSong ({ "Verse" }, stepList ({ { 0, 1 } })));
    auto& e = h.open();

    click (button (e, "+ Module"));

    // The new name is numbered by the module count after the add (2 here); the module has no
    // chords, and a step playing it once is appended.
    EXPECT_EQ (describe (h.processor.getModules()), "Verse[verse1:2] Module 2[]");
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x1 1x1");
    EXPECT_EQ (e.selectedModule, 1);
    EXPECT_EQ (describe (moduleButtons (e)), "Verse|Module 2");
    EXPECT_EQ (highlightedModuleButton (e), 1);
    EXPECT_EQ (field (e, "Module name...").getText(), "Module 2");
    EXPECT_TRUE (visibleRows (e).empty());
    EXPECT_EQ (stepControls (e).size(), 2u);
    EXPECT_TRUE (button (e, "Delete Module").isEnabled());

    // Names are not checked for uniqueness.
    EditorHarness h2;
    h2.setSong (moduleSong ({ "Verse", "Module 3" }, stepList ({ { 0, 1 } })));
    auto& e2 = h2.open();
    click (button (e2, "+ Module"));
    // With "Verse" and "Module 3" already present, adding a third module yields a second "Module
    // 3".
    EXPECT_EQ (describe (moduleButtons (e2)), "Verse|Module 3|Module 3");
}

TEST (ModuleEditing, SelectingAModuleShowsItsNameAndChords)
{
    EditorHarness h;
    h.setSong (moduleSong ({ "A", "B", "C" }, stepList ({ { 0, 1 } })));
    auto& e = h.open();
    EXPECT_EQ (highlightedModuleButton (e), 0);
    EXPECT_EQ (describe (visibleRows (e)), "a1:2");

    click (button (e, "C"));

    EXPECT_EQ (e.selectedModule, 2);
    EXPECT_EQ (highlightedModuleButton (e), 2);
    EXPECT_EQ (field (e, "Module name...").getText(), "C");
    EXPECT_EQ (describe (visibleRows (e)), "c1:2");
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:2] B[b1:2] C[c1:2]");
}

//==============================================================================
struct DuplicateNameCase
{
    // Module 0, which is selected when the editor opens and so is the module Duplicate copies.
    const char* chosen;
    // Added after the chosen module with no chords, only to occupy names.
    std::vector<const char*> others;
    const char* copy;
};

class DuplicateNames : public ::testing::TestWithParam<DuplicateNameCase>
{
};

TEST_P (DuplicateNames, CopyGetsTheFirstFreeNumberedName)
{
    const auto& c = GetParam();
    Song song;
    song.modulesEnabled = true;
    song.modules.add ({ juce::String::fromUTF8 (c.chosen), chordList ({ { "G", 2.0 }, { "D/F#", 1.5 } }) });

    for (auto* other : c.others)
        song.modules.add ({ juce::String::fromUTF8 (other), {} });

    song.steps = stepList ({ { 0, 3 } });

    EditorHarness h;
    h.setSong (song);
    auto& e = h.open();
    click (button (e, "Duplicate"));

    const auto mods = h.processor.getModules();
    // The copy lands at index n, after the chosen module and the others. With one other module, n
    // is 2 and the arrangement gains the step "2x1".
    const auto n = (int) c.others.size() + 1;
    ASSERT_EQ (mods.size(), n + 1);
    EXPECT_EQ (mods.getLast().name, juce::String::fromUTF8 (c.copy));
    EXPECT_EQ (describe (mods.getLast().chords), "G:2 D/F#:1.5");
    EXPECT_EQ (mods[0].name, juce::String::fromUTF8 (c.chosen));
    EXPECT_EQ (describe (mods[0].chords), "G:2 D/F#:1.5");
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x3 " + std::to_string (n) + "x1");
    EXPECT_EQ (e.selectedModule, n);
    EXPECT_EQ (highlightedModuleButton (e), n);
    EXPECT_EQ (moduleButtons (e).back()->getButtonText(), juce::String::fromUTF8 (c.copy));
}

// Worked through: "A (3)" drops its numbered suffix to the base "A", then takes the first free
// number from 2, giving "A (2)". With "A (2)" taken it becomes "A (4)", since the original "A (3)"
// is also taken. "Chorus (x)" and "(3)" keep the whole name as the base. "Intro  " keeps its
// trailing spaces. "verse" ignores "Verse (2)", since the comparison is case-sensitive. "Solo"
// fills the gap at 4.
INSTANTIATE_TEST_SUITE_P (ModuleEditing,
                          DuplicateNames,
                          ::testing::Values (DuplicateNameCase { "Verse", {}, "Verse (2)" },
                                             DuplicateNameCase { "Verse (2)", { "Verse" }, "Verse (3)" },
                                             DuplicateNameCase { "A (3)", {}, "A (2)" },
                                             DuplicateNameCase { "A (3)", { "A (2)" }, "A (4)" },
                                             DuplicateNameCase { "A(3)", {}, "A (2)" },
                                             DuplicateNameCase { "A ( 12 )  ", {}, "A (2)" },
                                             DuplicateNameCase { "Bridge ()", {}, "Bridge (2)" },
                                             DuplicateNameCase { "Chorus (x)", {}, "Chorus (x) (2)" },
                                             DuplicateNameCase { "(3)", {}, "(3) (2)" },
                                             DuplicateNameCase { "Intro  ", {}, "Intro   (2)" },
                                             DuplicateNameCase { "", {}, " (2)" },
                                             DuplicateNameCase { "verse", { "Verse (2)" }, "verse (2)" },
                                             DuplicateNameCase { "Solo", { "Solo (2)", "Solo (3)", "Solo (5)" }, "Solo (4)" },
                                             DuplicateNameCase { "Ré (7)", {}, "Ré (2)" }));

//==============================================================================
TEST (ModuleEditing, DeleteRemovesTheModuleAndRepairsTheArrangement)
{
    EditorHarness h;
    // The -1 step names no module and is expected to survive the delete unchanged.
    h.setSong (moduleSong ({ "A", "B", "C" }, stepList ({ { 0, 1 }, { 1, 2 }, { 2, 3 }, { 0, 4 }, { -1, 1 } })));
    auto& e = h.open();

    click (button (e, "Delete Module"));

    EXPECT_EQ (describe (h.processor.getModules()), "B[b1:2] C[c1:2]");
    // Deleting module 0 removes its two steps, 0x1 and 0x4, and moves B and C down from 1 and 2 to
    // 0 and 1.
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x2 1x3 -1x1") << "steps of A go, later modules move down";
    EXPECT_EQ (e.selectedModule, 0);
    EXPECT_EQ (highlightedModuleButton (e), 0);
    EXPECT_EQ (field (e, "Module name...").getText(), "B");
    EXPECT_EQ (describe (visibleRows (e)), "b1:2");
    EXPECT_EQ (stepControls (e).size(), 3u);

    // Deleting the last module selects the one before it.
    click (button (e, "C"));
    // C is at index 1 after the first delete; removing it drops its step and selects B at 0.
    click (button (e, "Delete Module"));
    EXPECT_EQ (describe (h.processor.getModules()), "B[b1:2]");
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x2 -1x1");
    EXPECT_EQ (e.selectedModule, 0);

    // The last module cannot go.
    auto& deleteButton = button (e, "Delete Module");
    EXPECT_FALSE (deleteButton.isEnabled());
    EXPECT_EQ (deleteButton.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff553333));
    // Called directly, the delete is also refused, so the guard is not only the disabled button.
    e.deleteSelectedModule();
    EXPECT_EQ (describe (h.processor.getModules()), "B[b1:2]");
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x2 -1x1");
}

TEST (ModuleEditing, DeleteThatEmptiesTheArrangementLeavesOneStep)
{
    EditorHarness h;
    h.setSong (moduleSong ({ "A", "B", "C" }, stepList ({ { 2, 1 }, { 2, 5 } })));
    auto& e = h.open();
    click (button (e, "C"));

    // Both steps play C, so the arrangement would be empty; one step playing module 0 once takes
    // their place, and the selection moves back to B.
    click (button (e, "Delete Module"));

    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:2] B[b1:2]");
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x1");
    EXPECT_EQ (e.selectedModule, 1);
    EXPECT_EQ (highlightedModuleButton (e), 1);
}

TEST (ModuleEditing, RenameOnReturnAndOnFocusLossStoresTheTextAsTyped)
{
    EditorHarness h;
    h.setSong (moduleSong ({ "A", "B" }, stepList ({ { 0, 1 } })));
    auto& e = h.open();
    click (button (e, "B"));
    auto& nameField = field (e, "Module name...");

    type (nameField, "ridge");
    // type appends, so "B" becomes "Bridge" in the field, but nothing is stored until Return or
    // focus loss.
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:2] B[b1:2]") << "typing alone renames nothing";
    pressReturn (nameField);
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:2] Bridge[b1:2]");
    EXPECT_EQ (describe (moduleButtons (e)), "A|Bridge");

    nameField.setText ("  Outro ", false);
    leave (nameField);
    // Leading and trailing spaces are stored as typed, not trimmed.
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:2]   Outro [b1:2]");
    EXPECT_EQ (describe (moduleButtons (e)), "A|  Outro ");
    EXPECT_EQ (highlightedModuleButton (e), 1);

    nameField.clear();
    pressReturn (nameField);
    // An empty name is accepted too; the arrangement is untouched by renames.
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:2] [b1:2]");
    EXPECT_EQ (describe (moduleButtons (e)), "A|");
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x1");
}

TEST (ModuleEditing, WithoutModulesOnlyAddWorks)
{
    // The step points at module 0 although no module exists, and it is kept as it is throughout.
    Song song = moduleSong ({}, stepList ({ { 0, 2 } }));
    EditorHarness h;
    h.setSong (song);
    auto& e = h.open();
    auto& nameField = field (e, "Module name...");
    nameField.setText ("Typed", false);

    EXPECT_TRUE (moduleButtons (e).empty());
    EXPECT_FALSE (button (e, "Delete Module").isEnabled());

    // Duplicate, rename and delete all do nothing without modules, and the typed text stays in the
    // field.
    click (button (e, "Duplicate"));
    pressReturn (nameField);
    click (button (e, "Delete Module"));
    EXPECT_TRUE (h.processor.getModules().isEmpty());
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x2");
    EXPECT_EQ (nameField.getText(), "Typed");

    click (button (e, "+ Module"));
    EXPECT_EQ (describe (h.processor.getModules()), "Module 1[]");
    // The existing 0x2 step stays, and the new module's step is appended after it.
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x2 0x1");
    EXPECT_EQ (highlightedModuleButton (e), 0);
    EXPECT_EQ (nameField.getText(), "Module 1");
}

TEST (ModuleEditing, ASelectionPastTheEndHighlightsNothingAndEditsNothing)
{
    EditorHarness h;
    h.setSong (moduleSong ({ "A", "B", "C" }, stepList ({ { 0, 1 }, { 5, 1 }, { 6, 2 }, { 2, 1 } })));
    auto& e = h.open();
    auto& nameField = field (e, "Module name...");
    // Three modules exist, so index 5 is past the end.
    e.selectedModule = 5;
    e.refreshModuleEditor();

    EXPECT_EQ (highlightedModuleButton (e), -1);
    EXPECT_EQ (nameField.getText(), "A") << "the field keeps its text";
    EXPECT_TRUE (visibleRows (e).empty());

    // Neither Duplicate nor a rename changes any module while the selection is out of range.
    click (button (e, "Duplicate"));
    nameField.setText ("Z", false);
    pressReturn (nameField);
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:2] B[b1:2] C[c1:2]");

    // Delete removes no module but still repairs the steps by the index it holds.
    click (button (e, "Delete Module"));
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:2] B[b1:2] C[c1:2]");
    // The steps by index 5 go: {5,1} is removed, {6,2} moves down to 5x2, and steps below 5 stay.
    // The selection drops from 5 to 4.
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x1 5x2 2x1");
    EXPECT_EQ (e.selectedModule, 4);

    // Clicking a button brings the selection back in range and refreshes the name field.
    click (*moduleButtons (e)[1]);
    EXPECT_EQ (e.selectedModule, 1);
    EXPECT_EQ (highlightedModuleButton (e), 1);
    EXPECT_EQ (nameField.getText(), "B");
}
