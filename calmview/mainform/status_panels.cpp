/*
 * Builds the main window's three-panel status bar from two fixed-width labels and a ProgressPanel
 * that paints its percentage text as a filled bar. StatusPanels maps panel numbers 0 to 2 onto
 * these widgets. Any other number reads as an empty text, and writing to it does nothing. A new
 * progress text schedules a repaint, while RepaintNow draws the bar at once.
 */
#include "mainform/status_panels.h"

#include "mainform/progress_fill.h"

#include <QLabel>
#include <QPainter>

ProgressPanel::ProgressPanel(QWidget *parent) : QWidget(parent) {}

void ProgressPanel::SetText(const QString &text) {
    PanelText = text;
    // update() only schedules a repaint, so the bar changes on the next event-loop pass rather
    // than inside this call.
    update();
}

void ProgressPanel::SetText(const std::string &text) {
    SetText(QString::fromStdString(text));
}

void ProgressPanel::paintEvent(QPaintEvent *) {
    // A text that is not a number, or one that gives no pixels, leaves the panel unpainted; the
    // initial "0" is one such text.
    const int filled = ProgressFillWidth(PanelText.toStdString(), width());
    if (filled <= 0) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, filled, height()),
                     palette().color(QPalette::Active, QPalette::Highlight));
}

StatusPanels::StatusPanels(QWidget *parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    Panel0 = new QLabel(this);
    Panel1 = new QLabel(this);
    ProgressBar = new ProgressPanel(this);
    Panel0->setFixedWidth(300);
    Panel1->setFixedWidth(300);
    ProgressBar->setFixedWidth(50);
    addWidget(Panel0);
    addWidget(Panel1);
    addWidget(ProgressBar);
}

QString StatusPanels::PanelText(int panel) const {
    switch (panel) {
    case 0:
        return Panel0->text();
    case 1:
        return Panel1->text();
    case 2:
        return ProgressBar->Text();
    default:
        return QString();
    }
}

void StatusPanels::SetPanelText(int panel, const QString &text) {
    switch (panel) {
    case 0:
        Panel0->setText(text);
        break;
    case 1:
        Panel1->setText(text);
        break;
    case 2:
        ProgressBar->SetText(text);
        break;
    default:
        break;
    }
}

void StatusPanels::RepaintNow() {
    repaint();
}
