/*
 * Builds the main window first and then the four companion dialogs as its children, and hands
 * their pointers to the main window so that its commands can open them.
 */
#include "mainform/calmview_windows.h"

#include "about/about_box.h"
#include "checker/form_check_rgb2hsb.h"
#include "help/form_help.h"
#include "mainform/main_form.h"
#include "preferences/preferenses_dlg.h"

CalmviewWindows::CalmviewWindows() : MainForm(std::make_unique<TMainForm>()) {
    AboutBox = new TAboutBox(MainForm.get());
    FormCheckRGB2HSB = new TFormCheckRGB2HSB(MainForm.get());
    PreferensesDlg = new TPreferensesDlg(MainForm.get());
    FormHelp = new TFormHelp(MainForm.get());
    // This call must come after all four dialogs exist, because SetCompanionWindows connects a
    // signal of the preferences dialog at once.
    MainForm->SetCompanionWindows(AboutBox, FormCheckRGB2HSB, PreferensesDlg, FormHelp);
}

CalmviewWindows::~CalmviewWindows() = default;
