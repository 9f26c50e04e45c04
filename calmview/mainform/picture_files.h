#pragma once

#include <QStringList>

// Files handed to the window from outside (the command line, a drop from a file manager):
// existing JPEG and BMP files, with their full paths, become the image list; anything else is
// refused with the reason.
struct PictureFileChoice {
    QStringList Pictures;
    QStringList Refused; // "name: reason"
};

PictureFileChoice ChoosePictureFiles(const QStringList &paths);
