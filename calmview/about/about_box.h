#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: the program's icon, name, version and who makes it.
class TAboutBox : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *ProgramIcon = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Copyright = nullptr;
    QLabel *Contact = nullptr;
    QLabel *WebAddress = nullptr;
    QPushButton *OKButton = nullptr;

  protected:
    void showEvent(QShowEvent *event) override;
};
