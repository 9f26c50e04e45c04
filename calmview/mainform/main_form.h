#pragma once

#include "filter/t_filter.h"
#include "mainform/command_enabling.h"
#include "mainform/commands.h"
#include "mainform/pending_events.h"

#include <QMainWindow>
#include <QPoint>
#include <QStringList>

#include <array>
#include <memory>

class ImageView;
class QAction;
class QScrollArea;
class QSlider;
class QTabWidget;
class QToolBar;
class QToolButton;
class StatusPanels;
class TAboutBox;
class TFormCheckRGB2HSB;
class TFormHelp;
class TPreferensesDlg;
class UserDialogs;

// The main window: the commands, the image list and its navigation, the picture view and the
// status bar; it drives the other four windows.
class TMainForm : public QMainWindow {
    Q_OBJECT

  public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // The windows created after this one at start-up.
    void SetCompanionWindows(TAboutBox *aboutBox, TFormCheckRGB2HSB *checker,
                             TPreferensesDlg *preferences, TFormHelp *help);
    void SetUserDialogs(std::unique_ptr<UserDialogs> dialogs);

    QAction *Action(Command command) const { return Actions[IndexOf(command)]; }
    QString StatusText(int panel) const;

    // Makes the files the image list and loads the first, as the open dialog does; for files
    // named on the command line or dropped on the window.
    void OpenImageList(const QStringList &files);

    // Commands.
    void FileOpenExecute();
    void LoadCurrentEntry();
    void ImageFirstExecute();
    void ImagePrevExecute();
    void ImageNextExecute();
    void ImageLastExecute();
    void TrackBarFilesChange(int position);
    void EditDeleteExecute();
    void ImageZoom100Execute();
    void ImageCenterExecute();
    void ImageZoomInExecute();
    void ImageZoomOutExecute();
    void ImageFilterExecute();
    void ActionBlurFlickExecute();
    void EditUndoExecute();
    void EditRedoExecute();
    void FileSaveExecute();
    void FileDoALLExecute();
    void EditCopyExecute();
    void EditPasteExecute();
    void FilePreferencesExecute();
    void ActionConvertHSB2RGBExecute();
    void HelpAboutExecute();
    void HelpFAQExecute();
    void HelpPrepareExecute();

    void ReadVersionInfo();
    void ResetView();
    // Enables Paste exactly when the clipboard holds a picture.
    void FormActivate();
    void SetImageSize(int width, int height);
    void ImageMouseDown(QPoint globalPosition);
    void ImageMouseMove(QPoint globalPosition);

    // Applies the window's state to every command, the track bar and the batch glyph.
    void UpdateCommands();

    // State.
    int CurrentIndex = -1;
    int PasteCounter = 0;
    QString SaveTarget;
    bool BatchRunning = false;
    int DragX = 0;
    int DragY = 0;
    QString StartDirectory;
    QString FileVersionText;
    QString ProductNameText;
    QStringList ImageList; // the open dialog's file list

    // The working image, drawn into Image, reporting to status panel 2.
    calmview::TFilter WorkImage;

    // Components.
    QToolBar *ToolBar = nullptr;
    QSlider *TrackBarFiles = nullptr;
    QToolButton *ButtonRemoveFlickering = nullptr;
    QToolButton *Button100 = nullptr;
    StatusPanels *StatusBar = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    ImageView *Image = nullptr;

    // The other windows.
    TAboutBox *AboutBox = nullptr;
    TFormCheckRGB2HSB *FormCheckRGB2HSB = nullptr;
    TPreferensesDlg *PreferensesDlg = nullptr;
    TFormHelp *FormHelp = nullptr;

  protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

  private:
    void CreateActions();
    void ConnectActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePages();
    QToolButton *ButtonFor(Command command, const QString &caption);
    // Shows a help document (see HelpDocumentPath); startAt names the text to open it at. Asked
    // from a modal dialog, the help window must be modal above it to be usable.
    void ShowHelpDocument(const QString &fileName, const QString &caption,
                          const QString &startAt = QString(), bool aboveModalDialog = false);
    MainWindowState CurrentState() const;
    // True while the working image holds the picture of the entry or paste it was last given.
    bool HasPicture() const;
    // The batch's first entry: loaded unless the working image already holds its picture.
    void StartBatchAtFirstEntry();
    // The batch executes its steps as commands, by the commands' own enabling rule: the lock
    // that keeps the user's hands off the list while the batch runs is not meant for it.
    bool BatchMayExecute(Command command) const;
    void ExecuteBatchStep(Command command);

    std::array<QAction *, CommandCount> Actions{};
    std::unique_ptr<UserDialogs> Dialogs;

    bool FileLoaded = false;
    int LoadedCount = 0;
    bool UndoAvailable = false;
    bool RedoAvailable = false;
    bool ClipboardHasPicture = false;
    bool BatchInProgress = false;
    bool FilterRunning = false;
    bool CloseRequested = false; // the window closes once the run in progress has ended

    // Where the working image's picture came from, the name saves are made from, and whether
    // the last load or paste gave it a picture at all.
    QString PictureSource;
    bool PictureLoaded = false;

    // What the batch could not save, and the error that ends it.
    QStringList BatchFailures;
    QString BatchEndingError;

    PendingEvents Events;
};
