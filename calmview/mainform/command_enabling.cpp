/*
 * Turns a snapshot of the main window's state into an enabled flag for each command, an enabled
 * flag for the track bar and the glyph index of the batch command. Commands that are always on or
 * always off are set first. Then come the navigation commands and those that need a loaded file. A
 * last pass switches off everything that touches the working image while a filter or a batch is in
 * progress; it must stay last so that it overrides the earlier settings.
 */
#include "mainform/command_enabling.h"

CommandStates DecideCommandStates(const MainWindowState &state) {
    CommandStates states;
    auto set = [&states](Command command, bool enabled) {
        states.Enabled[IndexOf(command)] = enabled;
    };

    // Always available.
    for (Command command :
         {Command::FileOpen, Command::FileSaveAs, Command::FileExit, Command::HelpAbout,
          Command::FilePreferences, Command::ActionBlurFlick, Command::ActionConvertHSB2RGB,
          Command::HelpFAQ, Command::HelpPrepare, Command::ImageZoomIn, Command::ImageZoomOut,
          Command::ImageZoom100, Command::ImageCenter}) {
        set(command, true);
    }
    // Nothing in the program offers these yet.
    for (Command command : {Command::FileNew, Command::EditCut, Command::ImagePlayInterlaced}) {
        set(command, false);
    }

    // With CurrentIndex 0 of LoadedCount 3, notFirst is false and notLast is true, so only Next
    // and Last are on; with a single image (0 of 1) all four are off.
    const bool fileLoaded = state.CurrentIndex >= 0;
    const bool notFirst = fileLoaded && state.CurrentIndex != 0;
    const bool notLast = fileLoaded && state.CurrentIndex + 1 != state.LoadedCount;
    set(Command::ImageFirst, notFirst);
    set(Command::ImagePrev, notFirst);
    set(Command::ImageNext, notLast);
    set(Command::ImageLast, notLast);
    for (Command command :
         {Command::EditDelete, Command::EditCopy, Command::FileSave, Command::ImageFilter}) {
        set(command, fileLoaded);
    }
    set(Command::EditUndo, fileLoaded && state.UndoAvailable);
    set(Command::EditRedo, fileLoaded && state.RedoAvailable);
    set(Command::EditPaste, state.ClipboardHasPicture);

    set(Command::FileDoALL, state.Batch == BatchPhase::Running ||
                                (state.Batch == BatchPhase::Idle && !state.FilterRunning));
    // Do All stays enabled while Running but is off while Stopping or during a lone filter run;
    // its glyph is the table's own 55 only when idle, and 50 in every other phase.
    states.DoAllImageIndex = state.Batch == BatchPhase::Idle ? 55 : 50;
    states.TrackBarEnabled = fileLoaded;

    if (state.FilterRunning || state.Batch != BatchPhase::Idle) {
        for (Command command :
             {Command::FileOpen, Command::FileSave, Command::FileSaveAs, Command::EditPaste,
              Command::ImageFilter, Command::ActionBlurFlick, Command::ImageFirst,
              Command::ImagePrev, Command::ImageNext, Command::ImageLast, Command::EditUndo,
              Command::EditRedo, Command::EditDelete}) {
            set(command, false);
        }
        // The slider changes the current image, so it is locked together with the navigation
        // commands.
        states.TrackBarEnabled = false;
    }
    return states;
}
