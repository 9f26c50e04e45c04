#include "mainform/main_form.h"

#include "about/about_box.h"
#include "checker/form_check_rgb2hsb.h"
#include "error_display/error_display.h"
#include "forms/glyphs.h"
#include "help/form_help.h"
#include "mainform/command_table.h"
#include "mainform/image_view.h"
#include "mainform/status_panels.h"
#include "mainform/user_dialogs.h"
#include "mainform/window_texts.h"
#include "preferences/preferenses_dlg.h"

#include <QAction>
#include <QClipboard>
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

    CreateActions();
    CreatePages();
    CreateMenus();
    CreateToolBar();
    StatusBar = new StatusPanels(this);
    setStatusBar(StatusBar);
    Dialogs = std::make_unique<DesktopDialogs>();
    ConnectActions();

    ResetView();
    BatchRunning = false;
    CurrentIndex = -1;
    // Coming back from another program may have changed the clipboard.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    FormActivate();
                }
            });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TMainForm::FormActivate);
    StartDirectory = QDir::currentPath();
    ReadVersionInfo();
}

TMainForm::~TMainForm() = default;

void TMainForm::SetCompanionWindows(TAboutBox *aboutBox, TFormCheckRGB2HSB *checker,
                                    TPreferensesDlg *preferences, TFormHelp *help) {
    AboutBox = aboutBox;
    FormCheckRGB2HSB = checker;
    PreferensesDlg = preferences;
    FormHelp = help;
}

void TMainForm::SetUserDialogs(std::unique_ptr<UserDialogs> dialogs) {
    Dialogs = std::move(dialogs);
}

void TMainForm::CreateActions() {
    for (const CommandSpec &spec : CommandTable()) {
        auto *action = new QAction(QString::fromLatin1(spec.Caption), this);
        action->setObjectName(QString::fromLatin1(spec.Name));
        action->setProperty("category", QString::fromLatin1(spec.Category));
        action->setProperty("imageIndex", spec.ImageIndex);
        const HintParts hint = SplitHint(QString::fromLatin1(spec.Hint));
        action->setToolTip(hint.ToolTip);
        action->setStatusTip(hint.StatusText);
        if (spec.HasShortcut) {
            action->setShortcut(QKeySequence(spec.Shortcut));
        }
        action->setIcon(GlyphIcon(spec.ImageIndex));
        // Menus show glyphs too, as the command list's icon list does.
        action->setIconVisibleInMenu(true);
        addAction(action); // shortcuts work while any part of the window has focus
        Actions[IndexOf(spec.Id)] = action;
    }
}

void TMainForm::ConnectActions() {
    const auto bind = [this](Command command, void (TMainForm::*handler)()) {
        connect(Action(command), &QAction::triggered, this,
                ReportingErrors([this, handler] { (this->*handler)(); }));
    };
    bind(Command::FileOpen, &TMainForm::FileOpenExecute);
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

    connect(TrackBarFiles, &QSlider::valueChanged, this,
            [this](int position) { ReportingErrors([&] { TrackBarFilesChange(position); })(); });
    connect(Image, &ImageView::MouseDown, this, &TMainForm::ImageMouseDown);
    connect(Image, &ImageView::MouseDragged, this, &TMainForm::ImageMouseMove);
}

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
    const auto follow = [button, action] {
        button->setIcon(action->icon());
        button->setToolTip(action->toolTip());
        button->setStatusTip(action->statusTip());
        button->setEnabled(action->isEnabled());
    };
    follow();
    button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly
                                                       : Qt::ToolButtonTextBesideIcon);
    connect(action, &QAction::changed, button, follow);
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
    PageControl1->setTabEnabled(1, false);
    setCentralWidget(PageControl1);
}

QString TMainForm::StatusText(int panel) const {
    return StatusBar->PanelText(panel);
}

MainWindowState TMainForm::CurrentState() const {
    MainWindowState state;
    state.CurrentIndex = FileLoaded ? CurrentIndex : -1;
    state.LoadedCount = LoadedCount;
    state.UndoAvailable = UndoAvailable;
    state.RedoAvailable = RedoAvailable;
    state.ClipboardHasPicture = ClipboardHasPicture;
    state.Batch = !BatchInProgress ? BatchPhase::Idle
                  : BatchRunning   ? BatchPhase::Running
                                   : BatchPhase::Stopping;
    return state;
}

void TMainForm::UpdateCommands() {
    const CommandStates states = DecideCommandStates(CurrentState());
    for (std::size_t i = 0; i < CommandCount; ++i) {
        Actions[i]->setEnabled(states.Enabled[i]);
    }
    TrackBarFiles->setEnabled(states.TrackBarEnabled);
    QAction *doAll = Action(Command::FileDoALL);
    if (doAll->property("imageIndex").toInt() != states.DoAllImageIndex) {
        doAll->setProperty("imageIndex", states.DoAllImageIndex);
        doAll->setIcon(GlyphIcon(states.DoAllImageIndex));
    }
}

void TMainForm::ReadVersionInfo() {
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
    FileLoaded = false;
    UndoAvailable = false;
    RedoAvailable = false;
    UpdateCommands();
    FormActivate();
}

void TMainForm::FormActivate() {
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    ClipboardHasPicture = clipboard && clipboard->hasImage();
    UpdateCommands();
}

void TMainForm::FileOpenExecute() {
    const QStringList previous = ImageList;
    const std::optional<QStringList> chosen = Dialogs->ChooseImageFiles(this);
    if (!chosen || chosen->isEmpty()) {
        ImageList = previous; // cancelling never changes the list
        return;
    }
    ImageList = *chosen;
    CurrentIndex = 0;
    LoadCurrentEntry();
}

void TMainForm::LoadCurrentEntry() {
    const int i = CurrentIndex;
    const int n = static_cast<int>(ImageList.size());
    const QString name = ImageList.value(i);

    StatusBar->SetPanelText(0, QStringLiteral("File Loading..."));
    StatusBar->RepaintNow();

    FileLoaded = true;
    LoadedCount = n;
    UndoAvailable = false;
    RedoAvailable = false;
    UpdateCommands();

    const QString position = PositionText(i, n);
    StatusBar->SetPanelText(1, FileNamePart(name) + position);
    setWindowTitle(VersionCaption(ProductNameText, FileVersionText) + QStringLiteral(": ") + name +
                   position);

    Action(Command::ImageZoom100)->trigger();

    {
        // Moving the track bar to the entry being shown is not a request to load it again.
        const QSignalBlocker quiet(TrackBarFiles);
        TrackBarFiles->setRange(0, n - 1);
        TrackBarFiles->setValue(i);
    }
    StatusBar->SetPanelText(0, QString());
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void TMainForm::ImageFirstExecute() {
    CurrentIndex = 0;
    LoadCurrentEntry();
}

void TMainForm::ImagePrevExecute() {
    CurrentIndex = CurrentIndex - 1;
    LoadCurrentEntry();
}

void TMainForm::ImageNextExecute() {
    CurrentIndex = CurrentIndex + 1;
    LoadCurrentEntry();
}

void TMainForm::ImageLastExecute() {
    CurrentIndex = static_cast<int>(ImageList.size()) - 1;
    LoadCurrentEntry();
}

void TMainForm::TrackBarFilesChange(int position) {
    if (position != CurrentIndex && position >= 0 && position < ImageList.size()) {
        CurrentIndex = position;
        LoadCurrentEntry();
    }
}

void TMainForm::EditDeleteExecute() {
    if (CurrentIndex < 0 || CurrentIndex >= ImageList.size()) {
        return;
    }
    ImageList.removeAt(CurrentIndex);
    const int count = static_cast<int>(ImageList.size());
    if (CurrentIndex >= count) {
        CurrentIndex = count - 1;
    }
    if (count != 0) {
        LoadCurrentEntry();
    } else {
        ResetView();
    }
}

void TMainForm::SetImageSize(int width, int height) {
    Image->resize(width, height);
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void TMainForm::ImageZoom100Execute() {
    Image->SetStretch(false);
    if (!Image->Picture().isNull()) {
        Image->resize(Image->Picture().size());
    }
    SetImageSize(Image->width(), Image->height());
    Action(Command::ImageCenter)->trigger();
}

void TMainForm::ImageCenterExecute() {
    // The scroll area keeps the picture's corner at its origin, so centring is done by the
    // scroll bars alone.
    QScrollBar *horizontal = ScrollBox1->horizontalScrollBar();
    QScrollBar *vertical = ScrollBox1->verticalScrollBar();
    horizontal->setValue(horizontal->maximum() / 2);
    vertical->setValue(vertical->maximum() / 2);
}

void TMainForm::ImageZoomInExecute() {
    // A widget cannot grow past QWIDGETSIZE_MAX; beyond that the picture stays as it is.
    if (Image->width() > QWIDGETSIZE_MAX / 2 || Image->height() > QWIDGETSIZE_MAX / 2) {
        return;
    }
    Image->SetStretch(true);
    SetImageSize(2 * Image->width(), 2 * Image->height());
}

void TMainForm::ImageZoomOutExecute() {
    Image->SetStretch(true);
    SetImageSize(Image->width() / 2, Image->height() / 2);
}

void TMainForm::ImageMouseDown(QPoint globalPosition) {
    DragX = globalPosition.x();
    DragY = globalPosition.y();
}

void TMainForm::ImageMouseMove(QPoint globalPosition) {
    // The picture follows the mouse: the scroll bars move the other way.
    QScrollBar *horizontal = ScrollBox1->horizontalScrollBar();
    QScrollBar *vertical = ScrollBox1->verticalScrollBar();
    horizontal->setValue(horizontal->value() - (globalPosition.x() - DragX));
    vertical->setValue(vertical->value() - (globalPosition.y() - DragY));
    DragX = globalPosition.x();
    DragY = globalPosition.y();
}

void TMainForm::ActionBlurFlickExecute() {
    const int remembered = PreferensesDlg->FilterKind;
    PreferensesDlg->FilterKind = 10;
    struct Restore {
        TPreferensesDlg *Dialog;
        int Kind;
        ~Restore() { Dialog->FilterKind = Kind; }
    } restore{PreferensesDlg, remembered};
    Action(Command::ImageFilter)->trigger();
}

void TMainForm::FilePreferencesExecute() {
    PreferensesDlg->exec();
    if (PreferensesDlg->Accepted) {
        SaveTarget = PreferensesDlg->NewDir;
    }
}

void TMainForm::ActionConvertHSB2RGBExecute() {
    FormCheckRGB2HSB->exec();
}

void TMainForm::HelpAboutExecute() {
    AboutBox->Version->setText(QStringLiteral("Version: ") + FileVersionText);
    AboutBox->ProductName->setText(ProductNameText);
    AboutBox->exec();
}

void TMainForm::ShowHelpDocument(const QString &fileName, const QString &caption) {
    // A help document that cannot be read shows nothing; help is never worth an error box.
    try {
        FormHelp->ShowDocument(StartDirectory + fileName, caption);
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
        StatusBar->SetPanelText(0, static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}
