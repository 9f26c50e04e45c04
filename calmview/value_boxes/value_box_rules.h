#pragma once

#include <optional>
#include <string>
#include <vector>

// What a value box keeps when the user confirms a text: the limits and the list of values
// it remembers.
struct ValueBoxLimits {
    bool IntOnly = false;
    double Min = 0.0;
    double Max = 1e40;
};

// The value a confirmed number becomes: whole numbers are limited to -32000..32000 (narrowed
// by Min and Max) and cut towards zero; other numbers are limited to Min..Max.
double ConfirmedValue(double value, const ValueBoxLimits &limits);

// The normal form of a confirmed text, or nothing when the text is not a number.
std::optional<std::string> ConfirmedText(const std::string &text, const ValueBoxLimits &limits,
                                         char decimalSeparator);

// Where text belongs in a remembered list kept in ascending order: numbers by value (so 100
// comes after 30), anything else by text after the numbers.
std::size_t SortedPosition(const std::vector<std::string> &items, const std::string &text,
                           char decimalSeparator);

// True when a precedes b in a remembered list.
bool RememberedBefore(const std::string &a, const std::string &b, char decimalSeparator);
