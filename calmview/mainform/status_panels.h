#pragma once

#include "filter/status_panel.h"

#include <QStatusBar>
#include <QWidget>

#include <string>

class QLabel;

// Status panel 2: its text is a percentage, drawn as a bar in the colour of an active window
// caption; nothing else is drawn. The working image writes its progress into it.
class ProgressPanel : public QWidget, public calmview::StatusPanel {
    Q_OBJECT

  public:
    explicit ProgressPanel(QWidget *parent = nullptr);

    QString Text() const { return PanelText; }
    void SetText(const QString &text);
    void SetText(const std::string &text) override;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QString PanelText = QStringLiteral("0");
};

// The main window's status bar: panel 0 (300 px) for transient texts and command hints,
// panel 1 (300 px) for the current file, panel 2 (50 px) for progress.
class StatusPanels : public QStatusBar {
    Q_OBJECT

  public:
    explicit StatusPanels(QWidget *parent = nullptr);

    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString &text);
    ProgressPanel *Progress() const { return ProgressBar; }

    // Draws the panels at once, for texts that must be seen before a long operation.
    void RepaintNow();

  private:
    QLabel *Panel0 = nullptr;
    QLabel *Panel1 = nullptr;
    ProgressPanel *ProgressBar = nullptr;
};
