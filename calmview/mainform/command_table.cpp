/*
 * Holds the fixed description of every command (name, menu category, caption, hint, shortcut and
 * glyph index) in one array, and offers lookup by command and the split of a hint into tool-tip
 * and status-bar text. The array lists its entries in the order of the Command enum, because
 * SpecOf and the main window's action array both index by IndexOf. The main window builds its
 * actions, menus and tool bar from these entries.
 */
#include "mainform/command_table.h"

namespace {

// A default-constructed key combination marks an entry as having no shortcut.
constexpr QKeyCombination None{};

// Entry exists so that HasShortcut is derived rather than written by hand: FileSaveAs passes None
// and gets false, while FileOpen's Ctrl+O gives true.
constexpr CommandEntry Entry(Command id, const char *name, const char *category,
                             const char *caption, const char *hint, QKeyCombination shortcut,
                             int imageIndex) {
    // The comparison is negated because QKeyCombination is compared with == here; any combination
    // other than the empty one counts as a shortcut.
    return CommandEntry{id,        name, category, caption, hint, shortcut, !(shortcut == None),
                        imageIndex};
}

// Zoom In and Zoom Out are on the numeric keypad's + and -, so Ctrl+Z stays Undo alone.
const std::array<CommandEntry, CommandCount> Table{{
    Entry(Command::FileNew, "FileNew", "File", "&New", "New|Create a new file",
          Qt::CTRL | Qt::Key_N, 6),
    Entry(Command::FileOpen, "FileOpen", "File", "&Open", "Open|Open a file", Qt::CTRL | Qt::Key_O,
          7),
    Entry(Command::FileSave, "FileSave", "File", "&Save", "Save|Save current file",
          Qt::CTRL | Qt::Key_S, 8),
    Entry(Command::FileSaveAs, "FileSaveAs", "File", "Save &As...",
          "Save As|Save current file with different name", None, -1),
    Entry(Command::FileExit, "FileExit", "File", "E&xit", "Exit|Exit application", None, -1),
    Entry(Command::EditCut, "EditCut", "Edit", "Cu&t",
          "Cut|Cuts the selection and puts it on the Clipboard", Qt::CTRL | Qt::Key_X, 0),
    Entry(Command::EditCopy, "EditCopy", "Edit", "&Copy",
          "Copy|Copies the selection and puts it on the Clipboard", Qt::CTRL | Qt::Key_C, 1),
    Entry(Command::EditPaste, "EditPaste", "Edit", "&Paste", "Paste|Inserts Clipboard contents",
          Qt::CTRL | Qt::Key_V, 2),
    Entry(Command::ImageCenter, "ImageCenter", "Image", "&Center", "Center|Put an image at center",
          Qt::CTRL | Qt::ALT | Qt::Key_C, 44),
    Entry(Command::HelpAbout, "HelpAbout", "Help", "&About...",
          "About|Displays program information, version number, and copyright", None, -1),
    Entry(Command::ImageFilter, "ImageFilter", "Filter", "No-Grain &Filter",
          "Apply De-Grain filter", Qt::CTRL | Qt::Key_F, 37),
    Entry(Command::ImageFirst, "ImageFirst", "Image", "&First",
          "First|Move to the first image in the list", None, 17),
    Entry(Command::ImagePrev, "ImagePrev", "Image", "&Prev", "Prev|Previous image in the list",
          None, 28),
    Entry(Command::ImageNext, "ImageNext", "Image", "&Next", "Next|Next image in the list", None,
          26),
    Entry(Command::ImageLast, "ImageLast", "Image", "&Last",
          "Last|Move to the last image in the list", None, 25),
    Entry(Command::ImageZoomIn, "ImageZoomIn", "Image", "Zoom &In", "Zoom in",
          Qt::KeypadModifier | Qt::Key_Plus, 39),
    Entry(Command::ImageZoomOut, "ImageZoomOut", "Image", "Zoom &Out", "Zoom out",
          Qt::KeypadModifier | Qt::Key_Minus, 41),
    Entry(Command::ImageZoom100, "ImageZoom100", "Image", "View &100%", "Zoom 100%",
          QKeyCombination(Qt::Key_F2), -1),
    Entry(Command::EditUndo, "EditUndo", "Edit", "&Undo", "Back|Restore original image",
          Qt::CTRL | Qt::Key_Z, 15),
    Entry(Command::EditRedo, "EditRedo", "Edit", "&Redo", "Again|Apply the filter again",
          Qt::CTRL | Qt::ALT | Qt::Key_Z, 4),
    Entry(Command::EditDelete, "EditDelete", "Edit", "&Delete",
          "Remove|Remove the image from the list (it doesn't delete image file!)",
          QKeyCombination(Qt::Key_Delete), 16),
    Entry(Command::FilePreferences, "FilePreferences", "Filter", "&Preferences",
          "Preferences|Set Filter Parameters", None, 10),
    Entry(Command::FileDoALL, "FileDoALL", "File", "Do For All Images",
          "Do for All|Apply the filter and save ALL files|Stop", None, 55),
    Entry(Command::ActionBlurFlick, "ActionBlurFlick", "Image", "Remove Flicker",
          "Flicker Removal|Apply Flicker Removal Filter", None, 53),
    Entry(Command::ActionConvertHSB2RGB, "ActionConvertHSB2RGB", "Image", "HSB <> RGB", "", None,
          32),
    Entry(Command::ImagePlayInterlaced, "ImagePlayInterlaced", "Image", "Play Interlaced", "", None,
          54),
    Entry(Command::HelpFAQ, "HelpFAQ", "Help", "FAQ", "", None, -1),
    Entry(Command::HelpPrepare, "HelpPrepare", "Help", "How to Prepare Pictures", "", None, -1),
}};

} // namespace

// Returns a reference, so callers walk the entries in enum order without copying the array.
const std::array<CommandEntry, CommandCount> &CommandTable() {
    return Table;
}

// Depends on the entry at position IndexOf(command) carrying that same Id, which holds as long as
// the table lists the commands in enum order.
const CommandEntry &SpecOf(Command command) {
    return Table[IndexOf(command)];
}

// Splits only at the first bar: "Do for All|Apply the filter and save ALL files|Stop" gives the
// tool-tip "Do for All" and the status text "Apply the filter and save ALL files|Stop".
HintParts SplitHint(const QString &hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    // A hint with no bar, such as "Zoom in", or an empty hint, serves whole as both texts.
    if (bar < 0) {
        return {hint, hint};
    }
    // mid(bar + 1) skips the bar itself, so a hint that ends in "|" gives an empty status text.
    return {hint.left(bar), hint.mid(bar + 1)};
}
