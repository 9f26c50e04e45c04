#pragma once

#include "mainform/commands.h"

#include <QKeySequence>
#include <QString>

#include <array>

// One user command as the command list describes it. The hint's part before the first "|" is
// the tool-tip, the rest the status-bar text; a hint without "|" serves for both.
struct CommandEntry {
    Command Id;
    const char *Name;
    const char *Category;
    const char *Caption; // "&" marks the access key
    const char *Hint;
    QKeyCombination Shortcut;
    bool HasShortcut;
    int ImageIndex; // -1: no glyph
};

const std::array<CommandEntry, CommandCount> &CommandTable();

const CommandEntry &SpecOf(Command command);

struct HintParts {
    QString ToolTip;
    QString StatusText;
};

HintParts SplitHint(const QString &hint);
