/*
 * Builds and runs the main window. Its actions are made from the command table, then placed in
 * menus and a tool bar; an image page sits inside a scroll area, and a status bar closes the
 * layout. Each action is then wired to its handler. Enabled states follow one path: a handler
 * changes the window's flags, and UpdateCommands packs them through CurrentState into
 * DecideCommandStates and applies the result to every action, the track bar and the batch glyph.
 * The companion dialogs arrive later through SetCompanionWindows, which must run before any
 * handler that opens them. Closing waits while a filter or a batch is in progress.
 */
#include "mainform/main_form.h"

#include "about/about_box.h"
#include "checker/form_check_rgb2hsb.h"
#include "error_display/error_display.h"
#include "forms/glyphs.h"
#include "help/form_help.h"
#include "mainform/command_table.h"
#include "mainform/help_location.h"
#include "mainform/image_view.h"
#include "mainform/status_panels.h"
#include "mainform/user_dialogs.h"
#include "mainform/window_texts.h"
#include "preferences/preferenses_dlg.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The picture control's size before any picture has been loaded.
constexpr int DesignImageWidth = 505;
constexpr int DesignImageHeight = 513;

} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Calmview"));
    setWindowIcon(ApplicationIcon());
    resize(815, 664);
    // The tool bar is part of the window, not something to hide from a context menu.
    setContextMenuPolicy(Qt::NoContextMenu);

    // The order matters: actions must exist before menus and the tool bar add them. CreateToolBar
    // makes TrackBarFiles, and CreatePages makes Image; ConnectActions connects both.
    CreateActions();
    CreatePages();
    CreateMenus();
    CreateToolBar();
    StatusBar = new StatusPanels(this);
    setStatusBar(StatusBar);
    // Desktop dialogs are the default; SetUserDialogs can replace them later.
    Dialogs = std::make_unique<DesktopDialogs>();
    ConnectActions();
    // The working image reports to this window's event object and to the progress panel, so the
    // status bar must already exist at this point.
    WorkImage.Events = &Events;
    WorkImage.ProgressPanel = StatusBar->Progress();
    // Picture files dropped from a file manager become the image list.
    setAcceptDrops(true);

    // ResetView clears the picture and calls UpdateCommands, which touches every action and the
    // track bar, so it has to come after all of them are built.
    ResetView();
    BatchRunning = false;
    CurrentIndex = -1;
    // Coming back from another program may have changed the clipboard.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    // Returning to the application rechecks the clipboard, so Paste reflects what
                    // another program may have copied.
                    FormActivate();
                }
            });
    // Clipboard changes made while the window is active also refresh the Paste state.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TMainForm::FormActivate);
    // Captured once at start, so a later change of the working directory does not move where help
    // documents are looked for.
    StartDirectory = QDir::currentPath();
    // Replaces the plain title set above with one built from the product name and version.
    ReadVersionInfo();
}

TMainForm::~TMainForm() = default;

void TMainForm::SetCompanionWindows(TAboutBox *aboutBox, TFormCheckRGB2HSB *checker,
                                    TPreferensesDlg *preferences, TFormHelp *help) {
    // Kept as plain pointers; the dialogs are children of this window and are deleted with it.
    AboutBox = aboutBox;
    FormCheckRGB2HSB = checker;
    PreferensesDlg = preferences;
    FormHelp = help;
    // The preferences dialog's help request opens the FAQ at its question about strength, marked
    // to appear above that modal dialog.
    connect(PreferensesDlg, &TPreferensesDlg::HelpRequested, this, [this] {
        ShowHelpDocument(QStringLiteral("/FlickerFAQ.rtf"), QStringLiteral("Flicker FAQ"),
                         QStringLiteral("Which strength should I choose?"), true);
    });
}

void TMainForm::SetUserDialogs(std::unique_ptr<UserDialogs> dialogs) {
    // Replaces the current dialogs; the previous object is destroyed when the unique_ptr takes the
    // new one.
    Dialogs = std::move(dialogs);
}

void TMainForm::CreateActions() {
    for (const CommandEntry &entry : CommandTable()) {
        auto *action = new QAction(QString::fromLatin1(entry.Caption), this);
        action->setObjectName(QString::fromLatin1(entry.Name));
        action->setProperty("category", QString::fromLatin1(entry.Category));
        action->setProperty("imageIndex", entry.ImageIndex);
        const HintParts hint = SplitHint(QString::fromLatin1(entry.Hint));
        action->setToolTip(hint.ToolTip);
        action->setStatusTip(hint.StatusText);
        // Entries without a shortcut get none at all, rather than an empty key sequence.
        if (entry.HasShortcut) {
            action->setShortcut(QKeySequence(entry.Shortcut));
        }
        action->setIcon(GlyphIcon(entry.ImageIndex));
        // Menus show glyphs too, as the command list's icon list does.
        action->setIconVisibleInMenu(true);
        addAction(action); // shortcuts work while any part of the window has focus
        // Stored by enum index, the same index that Action() and UpdateCommands use.
        Actions[IndexOf(entry.Id)] = action;
    }
}

void TMainForm::ConnectActions() {
    // Each handler is wrapped by ReportingErrors before it is connected to the action's triggered
    // signal.
    const auto bind = [this](Command command, void (TMainForm::*handler)()) {
        connect(Action(command), &QAction::triggered, this,
                ReportingErrors([this, handler] { (this->*handler)(); }));
    };
    bind(Command::FileOpen, &TMainForm::FileOpenExecute);
    bind(Command::FileSave, &TMainForm::FileSaveExecute);
    // Save As runs the same handler as Save.
    bind(Command::FileSaveAs, &TMainForm::FileSaveExecute);
    bind(Command::EditCopy, &TMainForm::EditCopyExecute);
    bind(Command::EditPaste, &TMainForm::EditPasteExecute);
    bind(Command::ImageFilter, &TMainForm::ImageFilterExecute);
    bind(Command::EditUndo, &TMainForm::EditUndoExecute);
    bind(Command::EditRedo, &TMainForm::EditRedoExecute);
    bind(Command::FileDoALL, &TMainForm::FileDoALLExecute);
    // Exit calls close() directly, so it still passes through closeEvent's check for running work.
    connect(Action(Command::FileExit), &QAction::triggered, this, &QWidget::close);
    bind(Command::ImageFirst, &TMainForm::ImageFirstExecute);
    bind(Command::ImagePrev, &TMainForm::ImagePrevExecute);
    bind(Command::ImageNext, &TMainForm::ImageNextExecute);
    bind(Command::ImageLast, &TMainForm::ImageLastExecute);
    bind(Command::EditDelete, &TMainForm::EditDeleteExecute);
    bind(Command::ImageZoom100, &TMainForm::ImageZoom100Execute);
    bind(Command::ImageCenter, &TMainForm::ImageCenterExecute);
    bind(Command::ImageZoomIn, &TMainForm::ImageZoomInExecute);
    bind(Command::ImageZoomOut, &TMainForm::ImageZoomOutExecute);
    bind(Command::ActionBlurFlick, &TMainForm::ActionBlurFlickExecute);
    bind(Command::FilePreferences, &TMainForm::FilePreferencesExecute);
    bind(Command::ActionConvertHSB2RGB, &TMainForm::ActionConvertHSB2RGBExecute);
    bind(Command::HelpAbout, &TMainForm::HelpAboutExecute);
    bind(Command::HelpFAQ, &TMainForm::HelpFAQExecute);
    bind(Command::HelpPrepare, &TMainForm::HelpPrepareExecute);

    // ReportingErrors returns a callable, which is built and invoked at once for every new slider
    // position.
    connect(TrackBarFiles, &QSlider::valueChanged, this,
            [this](int position) { ReportingErrors([&] { TrackBarFilesChange(position); })(); });
    // Press and drag positions are global, so the handlers can compute how far the mouse moved
    // even while the view scrolls beneath it.
    connect(Image, &ImageView::MouseDown, this, &TMainForm::ImageMouseDown);
    connect(Image, &ImageView::MouseDragged, this, &TMainForm::ImageMouseMove);
}

// Remove Flicker sits in both the Image and Filter menus, and Preferences in both File and Filter;
// each pair shares one action, so enabling reaches both places.
void TMainForm::CreateMenus() {
    const auto add = [this](QMenu *menu, std::initializer_list<Command> items) {
        for (Command item : items) {
            menu->addAction(Action(item));
        }
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->menuAction()->setStatusTip(QStringLiteral("File related commands"));
    add(file, {Command::FileNew, Command::FileOpen, Command::FileSave, Command::FileSaveAs});
    file->addSeparator();
    add(file, {Command::FilePreferences});
    file->addSeparator();
    add(file, {Command::FileExit});

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->menuAction()->setStatusTip(QStringLiteral("Edit commands"));
    add(edit, {Command::EditUndo, Command::EditRedo});
    edit->addSeparator();
    add(edit, {Command::EditCut, Command::EditCopy, Command::EditPaste});
    edit->addSeparator();
    add(edit, {Command::EditDelete});

    QMenu *image = menuBar()->addMenu(QStringLiteral("&Image"));
    add(image, {Command::ActionBlurFlick});
    image->addSeparator();
    add(image, {Command::ImageFirst, Command::ImagePrev, Command::ImageNext, Command::ImageLast});
    image->addSeparator();
    add(image,
        {Command::ImageZoomIn, Command::ImageZoomOut, Command::ImageZoom100, Command::ImageCenter});
    image->addSeparator();

    QMenu *filter = menuBar()->addMenu(QStringLiteral("F&ilter"));
    add(filter, {Command::ActionBlurFlick, Command::FileDoALL});
    filter->addSeparator();
    add(filter, {Command::FilePreferences, Command::ActionConvertHSB2RGB});

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->menuAction()->setStatusTip(QStringLiteral("Help topics"));
    add(help, {Command::HelpFAQ, Command::HelpPrepare});
    help->addSeparator();
    add(help, {Command::HelpAbout});
}

QToolButton *TMainForm::ButtonFor(Command command, const QString &caption) {
    // A button with its own caption that acts, looks and enables like its command.
    QAction *action = Action(command);
    auto *button = new QToolButton(ToolBar);
    button->setText(caption);
    button->setAutoRaise(true);
    // follow copies the action's icon, hints and enabled state into the button; it runs once now
    // and again on every changed signal.
    const auto follow = [button, action] {
        button->setIcon(action->icon());
        button->setToolTip(action->toolTip());
        button->setStatusTip(action->statusTip());
        button->setEnabled(action->isEnabled());
    };
    follow();
    // The style is chosen once, from the icon at creation: a null icon gives a text-only button.
    button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly
                                                       : Qt::ToolButtonTextBesideIcon);
    // Through this connection, every enabling change made by UpdateCommands also reaches the
    // button.
    connect(action, &QAction::changed, button, follow);
    // A click triggers the action, so the button runs the same handler as the menu entry and the
    // shortcut.
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    return button;
}

void TMainForm::CreateToolBar() {
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(20, 20));

    TrackBarFiles = new QSlider(Qt::Horizontal, ToolBar);
    TrackBarFiles->setObjectName(QStringLiteral("TrackBarFiles"));
    TrackBarFiles->setFixedWidth(124);
    TrackBarFiles->setRange(0, 10);
    // Page and single steps of 1 make each key press move the position by exactly one.
    TrackBarFiles->setPageStep(1);
    TrackBarFiles->setSingleStep(1);
    TrackBarFiles->setTickInterval(1);
    TrackBarFiles->setTickPosition(QSlider::TicksBelow);

    ButtonRemoveFlickering =
        ButtonFor(Command::ActionBlurFlick, QStringLiteral("Remove Flickering"));
    Button100 = ButtonFor(Command::ImageZoom100, QStringLiteral("100%"));

    ToolBar->addAction(Action(Command::FileOpen));
    ToolBar->addAction(Action(Command::FileSave));
    ToolBar->addSeparator();
    ToolBar->addWidget(ButtonRemoveFlickering);
    ToolBar->addAction(Action(Command::EditUndo));
    ToolBar->addAction(Action(Command::EditRedo));
    ToolBar->addSeparator();
    ToolBar->addAction(Action(Command::ImageZoomIn));
    ToolBar->addWidget(Button100);
    ToolBar->addAction(Action(Command::ImageCenter));
    ToolBar->addAction(Action(Command::ImageZoomOut));
    ToolBar->addSeparator();
    ToolBar->addAction(Action(Command::ImageFirst));
    ToolBar->addAction(Action(Command::ImagePrev));
    ToolBar->addWidget(TrackBarFiles);
    ToolBar->addAction(Action(Command::ImageNext));
    ToolBar->addAction(Action(Command::ImageLast));
    ToolBar->addSeparator();
    ToolBar->addAction(Action(Command::EditDelete));
    ToolBar->addSeparator();
    ToolBar->addAction(Action(Command::FileDoALL));
    ToolBar->addSeparator();
    ToolBar->addAction(Action(Command::ImagePlayInterlaced));
}

void TMainForm::CreatePages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    ScrollBox1 = new QScrollArea(TabSheet1);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // With resizing off, the view keeps its own size and the area scrolls rather than squeezing
    // the view to fit.
    ScrollBox1->setWidgetResizable(false);
    Image = new ImageView;
    Image->resize(DesignImageWidth, DesignImageHeight);
    ScrollBox1->setWidget(Image);
    auto *layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);

    // The interlaced player has no contents yet: its page stays disabled for the whole run.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));

    PageControl1->addTab(TabSheet1, QStringLiteral("Image"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Play Interlaced"));
    // Index 1 is the Play Interlaced tab added just above.
    PageControl1->setTabEnabled(1, false);
    setCentralWidget(PageControl1);
}

QString TMainForm::StatusText(int panel) const {
    return StatusBar->PanelText(panel);
}

MainWindowState TMainForm::CurrentState() const {
    MainWindowState state;
    // Without a loaded file, -1 is passed whatever CurrentIndex holds, since -1 is the no-file
    // value the rules expect.
    state.CurrentIndex = FileLoaded ? CurrentIndex : -1;
    state.LoadedCount = LoadedCount;
    state.UndoAvailable = UndoAvailable;
    state.RedoAvailable = RedoAvailable;
    state.ClipboardHasPicture = ClipboardHasPicture;
    // BatchInProgress false gives Idle; in progress with BatchRunning set gives Running; in
    // progress with it cleared, as closeEvent does, gives Stopping.
    state.Batch = !BatchInProgress ? BatchPhase::Idle
                  : BatchRunning   ? BatchPhase::Running
                                   : BatchPhase::Stopping;
    state.FilterRunning = FilterRunning;
    return state;
}

void TMainForm::UpdateCommands() {
    const CommandStates states = DecideCommandStates(CurrentState());
    for (std::size_t i = 0; i < CommandCount; ++i) {
        // Actions and Enabled are both indexed in command enum order.
        Actions[i]->setEnabled(states.Enabled[i]);
    }
    TrackBarFiles->setEnabled(states.TrackBarEnabled);
    QAction *doAll = Action(Command::FileDoALL);
    // The icon is rebuilt only when the glyph index changes, for example from 55 to 50 as a batch
    // starts.
    if (doAll->property("imageIndex").toInt() != states.DoAllImageIndex) {
        doAll->setProperty("imageIndex", states.DoAllImageIndex);
        doAll->setIcon(GlyphIcon(states.DoAllImageIndex));
    }
}

void TMainForm::ReadVersionInfo() {
    // A missing value leaves the field's previous text unchanged.
    if (const std::optional<QString> version = VersionValue(QStringLiteral("FileVersion"))) {
        FileVersionText = *version;
    }
    if (const std::optional<QString> product = VersionValue(QStringLiteral("ProductName"))) {
        ProductNameText = *product;
    }
    setWindowTitle(VersionCaption(ProductNameText, FileVersionText));
}

void TMainForm::ResetView() {
    Image->ClearPicture();
    StatusBar->SetPanelText(1, QStringLiteral("No File"));
    StatusBar->SetPanelText(0, QString());
    // Clearing these flags makes CurrentState report no file, so the file-dependent commands go
    // off.
    FileLoaded = false;
    PictureLoaded = false;
    UndoAvailable = false;
    RedoAvailable = false;
    UpdateCommands();
    // FormActivate rechecks the clipboard and runs UpdateCommands a second time, so Paste matches
    // the clipboard right away.
    FormActivate();
}

void TMainForm::FormActivate() {
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    // mimeData may be null, which counts as no picture.
    ClipboardHasPicture = clipboard && clipboard->hasImage();
    UpdateCommands();
}

void TMainForm::FilePreferencesExecute() {
    // exec blocks until the dialog closes; only an accepted dialog changes the JPEG quality and
    // the save folder.
    PreferensesDlg->exec();
    if (PreferensesDlg->Accepted) {
        WorkImage.JpegQuality = PreferensesDlg->JpegQuality;
        SaveTarget = PreferensesDlg->NewDir;
    }
}

void TMainForm::ActionConvertHSB2RGBExecute() {
    FormCheckRGB2HSB->exec();
}

void TMainForm::HelpAboutExecute() {
    // Filled in on every opening from the values ReadVersionInfo left behind.
    AboutBox->Version->setText(QStringLiteral("Version: ") + FileVersionText);
    AboutBox->ProductName->setText(ProductNameText);
    AboutBox->exec();
}

void TMainForm::ShowHelpDocument(const QString &fileName, const QString &caption,
                                 const QString &startAt, bool aboveModalDialog) {
    // A help document that cannot be read shows nothing; help is never worth an error box.
    try {
        FormHelp->ShowDocument(HelpDocumentPath(StartDirectory, fileName), caption, startAt,
                               aboveModalDialog);
    } catch (...) {
    }
}

void TMainForm::HelpFAQExecute() {
    ShowHelpDocument(QStringLiteral("/FlickerFAQ.rtf"), QStringLiteral("Flicker FAQ"));
}

void TMainForm::HelpPrepareExecute() {
    ShowHelpDocument(QStringLiteral("/PreparePhoto.rtf"),
                     QStringLiteral("How to Prepare Pictures"));
}

bool TMainForm::event(QEvent *event) {
    // Command hints go to status panel 0, beside the other panels, not over them.
    if (event->type() == QEvent::StatusTip) {
        // Returning true keeps the base class from also writing the tip into its own status
        // message.
        StatusBar->SetPanelText(0, static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::closeEvent(QCloseEvent *event) {
    // A filter run and the batch work on this window's working image and view from inside its
    // event handling. They are asked to end; the window closes when they have.
    if (FilterRunning || BatchInProgress) {
        // CloseRequested records the wish to close; clearing BatchRunning turns a running batch
        // into the Stopping phase.
        CloseRequested = true;
        BatchRunning = false;
        // Updating at once disables Do All, because the Stopping phase leaves it off.
        UpdateCommands();
        // ignore keeps the window open for now.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TMainForm::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // Regaining focus rechecks the clipboard, the same as returning to the application does.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}
