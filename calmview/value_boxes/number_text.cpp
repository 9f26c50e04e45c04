/*
 * Parses and formats numbers as plain text with a decimal separator chosen by the caller.
 * TryParseDecimal trims blanks and checks the text's shape with CanonicalDecimal, which rewrites
 * the separator to '.' for strtod. TryParseInteger accepts only an optional sign and decimal
 * digits and checks the 32-bit range itself. FormatGeneral prints up to 15 significant digits in
 * the general form and puts the caller's separator back. Only spaces and tabs count as blanks.
 */
#include "value_boxes/number_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Accepts [sign] digits [separator digits] [e|E [sign] digits] with at least one digit in
// the mantissa, and rewrites it with '.' for the C library.
std::optional<std::string> CanonicalDecimal(std::string_view text, char decimalSeparator) {
    std::string out;
    std::size_t i = 0;
    // A lone sign is let through here; with no digits after it, the mantissa check below rejects
    // it.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        out += text[i++];
    }
    int mantissaDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        out += text[i++];
        ++mantissaDigits;
    }
    // Digits may stand on one side of the separator only: with ',' as the separator, ",5" becomes
    // ".5" and "5," becomes "5.", but "," alone fails.
    if (i < text.size() && text[i] == decimalSeparator) {
        out += '.';
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            out += text[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return std::nullopt;
    }
    // An exponent needs at least one digit: "1e5" passes, while "1e" and "1e+" fail.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            out += text[i++];
        }
        int exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) {
            out += text[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return std::nullopt;
        }
    }
    // Any character left over, such as a second separator or a letter, rejects the whole text.
    if (i != text.size()) {
        return std::nullopt;
    }
    return out;
}

} // namespace

std::string TrimBlanks(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first])) {
        ++first;
    }
    while (last > first && IsBlank(text[last - 1])) {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

std::optional<double> TryParseDecimal(std::string_view text, char decimalSeparator) {
    const std::optional<std::string> canonical =
        CanonicalDecimal(TrimBlanks(text), decimalSeparator);
    if (!canonical) {
        return std::nullopt;
    }
    // errno is cleared so that an ERANGE left over from an earlier call is not taken for this one.
    errno = 0;
    const double value = std::strtod(canonical->c_str(), nullptr);
    // Only overflow to infinity is rejected. An underflow such as "1e-400" may also set ERANGE,
    // but its result near zero is kept.
    if (errno == ERANGE && std::isinf(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> TryParseInteger(std::string_view text) {
    const std::string trimmed = TrimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == '+' || trimmed[i] == '-')) {
        negative = trimmed[i] == '-';
        ++i;
    }
    // An empty text or a bare sign gives no number.
    if (i == trimmed.size()) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (; i < trimmed.size(); ++i) {
        if (!IsDigit(trimmed[i])) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (trimmed[i] - '0');
        // The limit is the maximum plus one so that "-2147483648" still fits; checking after every
        // digit keeps the magnitude far from int64 overflow.
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // A positive "2147483648" gets through the digit loop but is rejected here.
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string FormatGeneral(double value, char decimalSeparator) {
    // Adding 0.0 turns a negative zero (from cutting off -0.5, say) into 0.
    value += 0.0;
    char buffer[64];
    // %.15G prints 0.5 as "0.5" and 1e20 as "1E+20" before the exponent is rewritten below.
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text(buffer);

    const std::size_t exponent = text.find('E');
    if (exponent != std::string::npos) {
        // %G writes E+40 or E-05; the general form is E40 or E-5.
        std::string mantissa = text.substr(0, exponent);
        std::string digits = text.substr(exponent + 1);
        const bool negative = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
            digits.erase(0, 1);
        }
        while (digits.size() > 1 && digits[0] == '0') {
            digits.erase(0, 1);
        }
        text = mantissa + "E" + (negative ? "-" : "") + digits;
    }
    // This runs after the exponent step, so only the mantissa's point changes: "0.25" with ','
    // becomes "0,25".
    for (char &c : text) {
        if (c == '.') {
            c = decimalSeparator;
        }
    }
    return text;
}
