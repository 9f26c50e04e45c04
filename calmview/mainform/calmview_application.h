#pragma once

#include <QApplication>

// The application object. An error that escapes an event handler is shown in a message box
// with its message and the program goes on.
class CalmviewApplication : public QApplication {
    Q_OBJECT

  public:
    CalmviewApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
