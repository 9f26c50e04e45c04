#pragma once

#include <memory>

class TAboutBox;
class TFormCheckRGB2HSB;
class TFormHelp;
class TMainForm;
class TPreferensesDlg;

// The program's five windows, created in this order at start-up; only the main window is
// shown. The others belong to it and end with it.
struct CalmviewWindows {
    CalmviewWindows();
    ~CalmviewWindows();

    std::unique_ptr<TMainForm> MainForm;
    TAboutBox *AboutBox = nullptr;
    TFormCheckRGB2HSB *FormCheckRGB2HSB = nullptr;
    TPreferensesDlg *PreferensesDlg = nullptr;
    TFormHelp *FormHelp = nullptr;
};
