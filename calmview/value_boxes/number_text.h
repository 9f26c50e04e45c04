#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers as the value boxes, the preferences and the checker read and write them. The decimal
// separator is the user's locale's; blanks around a number are allowed.

std::optional<double> TryParseDecimal(std::string_view text, char decimalSeparator);

// Whole numbers with an optional sign that fit into 32 bits.
std::optional<std::int32_t> TryParseInteger(std::string_view text);

// General decimal form: up to 15 significant digits, no trailing zeros, an exponent only for
// very large or very small values (1E40, 1E-5). 7.50 gives 7.5, 1.0 gives 1.
std::string FormatGeneral(double value, char decimalSeparator);

std::string TrimBlanks(std::string_view text);
