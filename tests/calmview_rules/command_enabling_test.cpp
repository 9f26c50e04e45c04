/*
 * Checks DecideCommandStates, which turns one MainWindowState (index, loaded count, undo and redo
 * flags, clipboard picture, running filter, batch phase) into a CommandStates answer: which
 * commands are enabled, whether the track bar is, and which image index the batch command shows.
 * Each table row names commands that must be on and commands that must be off; commands in neither
 * list are not checked for that row. The plain tests cover a filter run or batch in progress and
 * the batch command's glyph.
 */
#include "mainform/command_enabling.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

// One table row: only the commands named in its two lists are checked, plus the expected track bar
// state.
struct StateCase {
    std::string Name;
    MainWindowState State;
    std::vector<Command> Enabled; // of the commands that depend on the state
    std::vector<Command> Disabled;
    bool TrackBar;
};

// Test names and failure messages show the case by its name.
void PrintTo(const StateCase &testCase, std::ostream *out) {
    *out << testCase.Name;
}

// The state with nothing loaded is whatever MainWindowState's default member values give.
const MainWindowState NoFile{};

// A state with a list loaded and the picture at index; clipboard, filter and batch fields keep
// their defaults, so Loaded(2, 3) is the last of three pictures.
MainWindowState Loaded(int index, int count, bool undo = false, bool redo = false) {
    MainWindowState state;
    state.CurrentIndex = index;
    state.LoadedCount = count;
    state.UndoAvailable = undo;
    state.RedoAvailable = redo;
    return state;
}

class CommandStatesTest : public ::testing::TestWithParam<StateCase> {};

// Decides once per row; IndexOf puts a number in each failure message so the failing command can
// be told apart.
TEST_P(CommandStatesTest, FollowTheWindowState) {
    const CommandStates states = DecideCommandStates(GetParam().State);
    for (Command command : GetParam().Enabled) {
        EXPECT_TRUE(states.IsEnabled(command)) << "command " << IndexOf(command);
    }
    for (Command command : GetParam().Disabled) {
        EXPECT_FALSE(states.IsEnabled(command)) << "command " << IndexOf(command);
    }
    EXPECT_EQ(states.TrackBarEnabled, GetParam().TrackBar);
}

using C = Command;
// Navigation follows the index against LoadedCount: at 0 of 3 First and Prev are off, at 2 of 3
// Next and Last are off, and with one entry all four are off while Delete stays on. Undo and Redo
// follow their flags only with a file loaded, while Paste follows the clipboard even with none.
// Case names become test names, so each must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    States, CommandStatesTest,
    ::testing::Values(
        StateCase{"no_file",
                  NoFile,
                  {C::FileOpen, C::FileSaveAs, C::ActionBlurFlick, C::FileDoALL, C::ImageZoomIn,
                   C::ImageCenter, C::FilePreferences, C::HelpFAQ},
                  {C::ImageFirst, C::ImagePrev, C::ImageNext, C::ImageLast, C::EditDelete,
                   C::EditUndo, C::EditRedo, C::EditCopy, C::FileSave, C::ImageFilter, C::EditPaste,
                   C::FileNew, C::EditCut, C::ImagePlayInterlaced},
                  false},
        StateCase{
            "first_of_three",
            Loaded(0, 3),
            {C::ImageNext, C::ImageLast, C::EditDelete, C::EditCopy, C::FileSave, C::ImageFilter},
            {C::ImageFirst, C::ImagePrev, C::EditUndo, C::EditRedo},
            true},
        StateCase{"middle_of_three",
                  Loaded(1, 3),
                  {C::ImageFirst, C::ImagePrev, C::ImageNext, C::ImageLast},
                  {},
                  true},
        StateCase{"last_of_three",
                  Loaded(2, 3),
                  {C::ImageFirst, C::ImagePrev},
                  {C::ImageNext, C::ImageLast},
                  true},
        StateCase{"only_entry",
                  Loaded(0, 1),
                  {C::EditDelete},
                  {C::ImageFirst, C::ImagePrev, C::ImageNext, C::ImageLast},
                  true},
        StateCase{"after_filter", Loaded(0, 1, true, false), {C::EditUndo}, {C::EditRedo}, true},
        StateCase{"after_undo", Loaded(0, 1, false, true), {C::EditRedo}, {C::EditUndo}, true},
        StateCase{"undo_flags_without_file",
                  MainWindowState{-1, 0, true, true, false, BatchPhase::Idle},
                  {},
                  {C::EditUndo, C::EditRedo},
                  false},
        StateCase{"clipboard_picture",
                  MainWindowState{-1, 0, false, false, true, BatchPhase::Idle},
                  {C::EditPaste},
                  {},
                  false}),
    [](const auto &testCase) { return testCase.param.Name; });

// Without the run this state would enable Prev, Next, Undo and Paste (index 1 of 3, undo
// available, a clipboard picture); the run must still turn them off with every other command that
// loads, changes or saves the picture.
TEST(CommandStates, ARunInProgressHoldsOffWhatWouldReplaceItsPicture) {
    MainWindowState state = Loaded(1, 3, true, false);
    state.ClipboardHasPicture = true;
    state.FilterRunning = true;
    const CommandStates during = DecideCommandStates(state);
    for (Command command :
         {Command::FileOpen, Command::FileSave, Command::FileSaveAs, Command::EditPaste,
          Command::ImageFilter, Command::ActionBlurFlick, Command::ImageFirst, Command::ImagePrev,
          Command::ImageNext, Command::ImageLast, Command::EditUndo, Command::EditRedo,
          Command::EditDelete, Command::FileDoALL}) {
        EXPECT_FALSE(during.IsEnabled(command)) << "command " << IndexOf(command);
    }
    EXPECT_FALSE(during.TrackBarEnabled);
    for (Command command :
         {Command::EditCopy, Command::ImageZoomIn, Command::ImageZoomOut, Command::ImageZoom100,
          Command::ImageCenter, Command::FilePreferences, Command::HelpFAQ, Command::FileExit}) {
        EXPECT_TRUE(during.IsEnabled(command)) << "command " << IndexOf(command);
    }

    // The batch's own runs: Stop stays available, and a stopping batch stays disabled.
    state.Batch = BatchPhase::Running;
    // FilterRunning is still true here, so for FileDoALL the batch phase overrides the running
    // filter.
    EXPECT_TRUE(DecideCommandStates(state).IsEnabled(Command::FileDoALL));
    state.Batch = BatchPhase::Stopping;
    EXPECT_FALSE(DecideCommandStates(state).IsEnabled(Command::FileDoALL));
}

// In both batch phases navigation, editing and saving are off and so is the track bar, while
// viewing commands such as zoom stay on.
TEST(CommandStates, TheListIsTheBatchsWhileItRuns) {
    MainWindowState state = Loaded(1, 3);
    for (BatchPhase phase : {BatchPhase::Running, BatchPhase::Stopping}) {
        state.Batch = phase;
        const CommandStates states = DecideCommandStates(state);
        for (Command command : {Command::FileOpen, Command::ImageNext, Command::ImagePrev,
                                Command::EditDelete, Command::ImageFilter, Command::FileSave}) {
            EXPECT_FALSE(states.IsEnabled(command)) << "command " << IndexOf(command);
        }
        EXPECT_FALSE(states.TrackBarEnabled);
        EXPECT_TRUE(states.IsEnabled(Command::ImageZoomIn));
    }
}

TEST(CommandStates, PasteAfterTheLoadedCountDoesNotEnableNext) {
    // A pasted picture lengthens the list but the command states stay as loaded.
    MainWindowState state = Loaded(2, 3);
    // The state carries only LoadedCount, so index 2 of 3 counts as the last picture and Next
    // stays off.
    EXPECT_FALSE(DecideCommandStates(state).IsEnabled(Command::ImageNext));
}

// The image index is 55 when idle and 50 in both running phases, so a stopping batch keeps the
// running glyph while its command is disabled.
TEST(CommandStates, BatchGlyphAndStop) {
    MainWindowState state;
    state.Batch = BatchPhase::Idle;
    EXPECT_EQ(DecideCommandStates(state).DoAllImageIndex, 55);
    EXPECT_TRUE(DecideCommandStates(state).IsEnabled(Command::FileDoALL));
    state.Batch = BatchPhase::Running;
    EXPECT_EQ(DecideCommandStates(state).DoAllImageIndex, 50);
    EXPECT_TRUE(DecideCommandStates(state).IsEnabled(Command::FileDoALL));
    state.Batch = BatchPhase::Stopping;
    EXPECT_EQ(DecideCommandStates(state).DoAllImageIndex, 50);
    EXPECT_FALSE(DecideCommandStates(state).IsEnabled(Command::FileDoALL));
}

} // namespace
