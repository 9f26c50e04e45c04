/*
 * Turns a value box's confirmed text into its normal form and keeps the box's remembered list in
 * order. ConfirmedText parses with the locale's separator, limits the value through ConfirmedValue
 * and formats it again, or gives nothing for text that is not a number. SortedPosition walks the
 * list with RememberedBefore as its ordering rule.
 */
#include "value_boxes/value_box_rules.h"

#include "value_boxes/number_text.h"

#include <algorithm>
#include <cmath>

double ConfirmedValue(double value, const ValueBoxLimits &limits) {
    if (limits.IntOnly) {
        const double lo = std::max(-32000.0, limits.Min);
        const double hi = std::min(32000.0, limits.Max);
        if (value < lo) {
            value = lo;
        }
        if (value > hi) {
            value = hi;
        }
        // Truncation comes after the limits, so with Min -100 a value of -3.9 becomes -3.
        return std::trunc(value);
    }
    if (value < limits.Min) {
        value = limits.Min;
    }
    if (value > limits.Max) {
        value = limits.Max;
    }
    return value;
}

std::optional<std::string> ConfirmedText(const std::string &text, const ValueBoxLimits &limits,
                                         char decimalSeparator) {
    const std::optional<double> value = TryParseDecimal(text, decimalSeparator);
    if (!value) {
        return std::nullopt;
    }
    return FormatGeneral(ConfirmedValue(*value, limits), decimalSeparator);
}

bool RememberedBefore(const std::string &a, const std::string &b, char decimalSeparator) {
    const std::optional<double> x = TryParseDecimal(a, decimalSeparator);
    const std::optional<double> y = TryParseDecimal(b, decimalSeparator);
    if (x && y) {
        // Equal values are ordered by their text, so "7.5" and "7.50" keep a fixed order.
        return *x < *y || (*x == *y && a < b);
    }
    if (x || y) {
        // When only one side is a number, that side comes first.
        return x.has_value();
    }
    return a < b;
}

std::size_t SortedPosition(const std::vector<std::string> &items, const std::string &text,
                           char decimalSeparator) {
    std::size_t position = 0;
    // The walk stops at the first item the text precedes, so a text equal to an item goes after
    // it.
    while (position < items.size() && !RememberedBefore(text, items[position], decimalSeparator)) {
        ++position;
    }
    return position;
}
