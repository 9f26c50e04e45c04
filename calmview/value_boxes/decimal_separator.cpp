#include "value_boxes/decimal_separator.h"

#include <QLocale>

char DecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    // A separator outside ASCII cannot be typed into these boxes in one char; '.' serves then.
    if (point.size() == 1 && point[0].unicode() < 0x80) {
        return static_cast<char>(point[0].unicode());
    }
    return '.';
}
