#pragma once

#include "mainform/commands.h"

#include <array>

// Where "Do For All Images" stands: idle, running, or told to stop and finishing.
enum class BatchPhase { Idle, Running, Stopping };

// What the main window's commands depend on.
struct MainWindowState {
    int CurrentIndex = -1; // -1: no file (the window's no-file state)
    int LoadedCount = 0;   // the image list's length when the current entry was loaded
    bool UndoAvailable = false;
    bool RedoAvailable = false;
    bool ClipboardHasPicture = false;
    BatchPhase Batch = BatchPhase::Idle;
    // A filter run is in progress: commands that would release or replace the working image's
    // buffers, or save them half-way, wait until it ends; Stop stays available. While the
    // batch runs they are the batch's alone, in the same way.
    bool FilterRunning = false;
};

struct CommandStates {
    std::array<bool, CommandCount> Enabled{};
    bool TrackBarEnabled = false;
    int DoAllImageIndex = 55;

    bool IsEnabled(Command command) const { return Enabled[IndexOf(command)]; }
};

// The one rule for every command's enabled state and the batch command's glyph.
CommandStates DecideCommandStates(const MainWindowState &state);
