#pragma once

#include <cstddef>

// The user commands of the main window, in the order of its command list.
enum class Command {
    FileNew,
    FileOpen,
    FileSave,
    FileSaveAs,
    FileExit,
    EditCut,
    EditCopy,
    EditPaste,
    ImageCenter,
    HelpAbout,
    ImageFilter,
    ImageFirst,
    ImagePrev,
    ImageNext,
    ImageLast,
    ImageZoomIn,
    ImageZoomOut,
    ImageZoom100,
    EditUndo,
    EditRedo,
    EditDelete,
    FilePreferences,
    FileDoALL,
    ActionBlurFlick,
    ActionConvertHSB2RGB,
    ImagePlayInterlaced,
    HelpFAQ,
    HelpPrepare,
};

inline constexpr std::size_t CommandCount = static_cast<std::size_t>(Command::HelpPrepare) + 1;

constexpr std::size_t IndexOf(Command command) {
    return static_cast<std::size_t>(command);
}
