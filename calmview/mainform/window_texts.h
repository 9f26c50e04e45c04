#pragma once

#include <QString>
#include <optional>

// One value of the version strings compiled into the program ("ProductName", "FileVersion",
// "ProductVersion"); nothing for another key.
std::optional<QString> VersionValue(const QString &key);

// "Calmview ver.0.8.1.1": the product name and the file version with no blank between.
QString VersionCaption(const QString &productName, const QString &fileVersion);

// " (2 of 5)" for the entry at index 1 of five.
QString PositionText(int index, int count);

// The file-name part of a path (no folder).
QString FileNamePart(const QString &path);
