#include "mainform/user_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

QStringList OpenDialogNameFilters() {
    // Qt's dialog reads a filter's patterns from its parentheses, so each display text names
    // exactly what it matches ("*" is every file here; "*.*" would skip names without a dot).
    return {QStringLiteral("Image Files (*.jpg *.jpeg *.bmp)"),
            QStringLiteral("Jpeg Files (*.jpg *.jpeg)"), QStringLiteral("BMP Files (*.bmp)"),
            QStringLiteral("All Files (*)")};
}

std::optional<QStringList> DesktopDialogs::ChooseImageFiles(QWidget *parent) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(OpenDialogNameFilters());
    dialog.selectNameFilter(OpenDialogNameFilters().first());
    if (!LastFolder.isEmpty()) {
        dialog.setDirectory(LastFolder);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    LastFolder = dialog.directory().absolutePath();
    return dialog.selectedFiles();
}

bool DesktopDialogs::AskYesNo(QWidget *parent, const QString &question) {
    return QMessageBox::question(parent, QApplication::applicationName(), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}
