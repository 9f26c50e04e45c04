/*
 * Builds a fixed-size modal dialog: a sunken panel holds the program icon, a bold enlarged name
 * line, a version line and three smaller lines pushed to the bottom, with an OK button below that
 * accepts the dialog. The name and version labels are created empty and are public, so the caller
 * fills them before showing the box. Each time the box is shown, it is centred on the available
 * area of its screen.
 */
#include "about/about_box.h"

#include "forms/glyphs.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    // The size is fixed, so lines wider than 260 pixels wrap instead of widening the box.
    setFixedSize(260, 276);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);

    ProgramIcon = new QLabel(panel);
    // The pixmap is requested at the device pixel ratio, so the 64 x 64 icon stays sharp on
    // high-density screens.
    ProgramIcon->setPixmap(ApplicationIcon().pixmap(QSize(64, 64), devicePixelRatioF()));
    ProgramIcon->setAlignment(Qt::AlignCenter);

    ProductName = new QLabel(panel);
    QFont nameFont = ProductName->font();
    nameFont.setBold(true);
    // The name is half again as large as the default label font.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    ProductName->setFont(nameFont);
    Version = new QLabel(panel);
    // Short lines in a smaller type, so that each fits the fixed box on one line.
    Copyright = new QLabel(QStringLiteral("\u00A9 2026 The Calmview developers"), panel);
    Contact = new QLabel(QStringLiteral("Reports: the Calmview issue tracker"), panel);
    WebAddress = new QLabel(QStringLiteral("JPEG files by the Rastrum codec"), panel);
    for (QLabel *line : {Copyright, Contact, WebAddress}) {
        QFont small = line->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        line->setFont(small);
    }
    // Word wrap lets an over-long line take a second row instead of being clipped, and the text
    // can be selected for copying.
    for (QLabel *label : {ProductName, Version, Copyright, Contact, WebAddress}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(ProgramIcon);
    panelLayout->addWidget(ProductName);
    panelLayout->addWidget(Version);
    // The stretch takes the panel's spare height, keeping the three small lines at its bottom.
    panelLayout->addStretch(1);
    panelLayout->addWidget(Copyright);
    panelLayout->addWidget(Contact);
    panelLayout->addWidget(WebAddress);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK is pressed by Enter.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    // The panel gets stretch 1 and the button 0, so only the panel grows.
    layout->addWidget(panel, 1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
}

void TAboutBox::showEvent(QShowEvent *event) {
    // The base class runs first. Centring uses frameGeometry, which includes the window frame, so
    // the whole window is centred; with no screen the box stays where it was placed.
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
