/*
 * Converts between text and numbers and offers string helpers with 1-based positions. Val and
 * StrictNumber both measure input with numberPrefix and convert it with parseDecimal; Val takes
 * the leading part that fits, while StrictNumber first maps the locale's separators and then
 * demands that the whole text fits. The strict conversions build on StrictNumber, and the integer
 * ones round half to even before checking the range. Number output goes through generalText, which
 * uses '.' whatever the locale. Failures surface as Error with "Overflow" or "Type mismatch".
 */
#include "base/NumberRules.h"

#include "base/Error.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>

namespace hf {

// The returned object is shared and can be changed by the caller; StrictNumber consults it on
// every call, so a change affects later parses.
NumberLocale &systemNumberLocale()
{
    static NumberLocale locale;
    return locale;
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the longest prefix of text that reads as a decimal number with '.' as the point.
std::size_t numberPrefix(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    // A sign or a point alone is no number, while "5." and ".5" both are.
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        // The exponent is scanned with a separate index and accepted only if it has a digit, so
        // "5E+" gives length 1 and leaves "E+" unread.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        std::size_t expDigits = 0;
        while (j < text.size() && isDigit(text[j]))
            ++j, ++expDigits;
        if (expDigits > 0)
            i = j;
    }
    return i;
}

// The power of ten of the first significant digit of a decimal number text (for "123E5" it is
// 7, for "0.01" -2), saturated far beyond the double range.
long decimalMagnitude(const std::string &text)
{
    constexpr long kFar = 100000;
    // Starting at -1 makes the first significant digit before the point count as power 0: "123"
    // climbs to 2, and E5 makes it 7. For "0.01" the zero after the point lowers it to -2, and the
    // 1 then ends the scan.
    long magnitude = -1;
    bool significant = false;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'E' && text[i] != 'e'; ++i) {
        const char c = text[i];
        if (c == '.') {
            afterPoint = true;
        } else if (isDigit(c)) {
            if (!significant && c != '0') {
                significant = true;
                if (afterPoint)
                    break;
            }
            if (significant && !afterPoint)
                ++magnitude;
            else if (!significant && afterPoint)
                --magnitude;
        }
    }
    if (!significant)
        return -kFar;
    i = text.find_first_of("Ee");
    long exponent = 0;
    if (i != std::string::npos) {
        const bool negative = i + 1 < text.size() && text[i + 1] == '-';
        // Digits stop being added once the exponent reaches kFar, so a very long exponent cannot
        // overflow the long.
        for (std::size_t j = i + 1; j < text.size(); ++j)
            if (isDigit(text[j]) && exponent < kFar)
                exponent = exponent * 10 + (text[j] - '0');
        if (negative)
            exponent = -exponent;
    }
    return magnitude + exponent;
}

double parseDecimal(std::string text)
{
    // from_chars knows neither D as an exponent mark nor a leading plus, so one is rewritten and
    // the other skipped.
    for (char &c : text)
        if (c == 'd' || c == 'D')
            c = 'E';
    std::size_t start = (!text.empty() && text[0] == '+') ? 1 : 0;
    double value = 0;
    auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // from_chars reports too large and too small with the same code and leaves value untouched, so
    // the size is judged from the text: "1E999" has magnitude 999 and throws, "-1E-999" becomes
    // -0.0.
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range either way: too large is an overflow, too small is simply zero.
        if (decimalMagnitude(text) >= 0)
            throw Error("Overflow");
        return text[0] == '-' ? -0.0 : 0.0;
    }
    return value;
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// %.{digits}G with trailing zeros of the mantissa dropped and a two-digit signed exponent.
std::string generalText(double value, int digits)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0)
        return "0";
    // to_chars, unlike printf, ignores the C locale that the UI toolkit switches to.
    char buffer[400];
    // One digit stands before the point, hence digits - 1. The exponent is read after rounding:
    // 9.99999999 at 7 digits becomes 1.000000e+01, so it is laid out with exponent 1 and ends as
    // "10".
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                             digits - 1)
                   .ptr;
    std::string text(buffer, end);
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const int exponent = std::stoi(text.substr(e + 1));
    // With 15 digits, 1e15 has exponent 15 and prints as "1E+15", while 0.0001 has exponent -4 and
    // stays in fixed form.
    if (exponent < -4 || exponent >= digits) {
        if (mantissa.find('.') != std::string::npos) {
            while (mantissa.back() == '0')
                mantissa.pop_back();
            if (mantissa.back() == '.')
                mantissa.pop_back();
        }
        const int magnitude = std::abs(exponent);
        std::string exp = std::string("E") + (exponent < 0 ? '-' : '+');
        if (magnitude < 10)
            exp += '0';
        return mantissa + exp + std::to_string(magnitude);
    }
    end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                        std::max(0, digits - 1 - exponent))
              .ptr;
    text.assign(buffer, end);
    // Zeros are stripped only behind a point; without this test "100" would shrink to "1".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

template <class Int> Int toInteger(double value)
{
    // Rounding precedes the range check: for Int16, 32767.4 becomes 32767 and fits, 32767.5
    // becomes 32768 and throws. NaN needs its own test because it compares false with both limits,
    // and casting it would be undefined.
    const double rounded = RoundHalfEven(value);
    if (std::isnan(rounded) || rounded < static_cast<double>(std::numeric_limits<Int>::min())
        || rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        throw Error("Overflow");
    return static_cast<Int>(rounded);
}

} // namespace

double Val(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    const std::size_t length = numberPrefix(text);
    // Text without a leading number gives 0 instead of an error; "12 apples" gives 12.
    if (length == 0)
        return 0;
    return parseDecimal(std::string(text.substr(0, length)));
}

std::optional<double> StrictNumber(std::string_view text)
{
    text = trimBlanks(text);
    if (text.empty())
        return std::nullopt;
    const NumberLocale &locale = systemNumberLocale();
    std::string plain;
    bool seenPoint = false;
    bool seenExponent = false;
    for (char c : text) {
        // With ',' as the point and '.' as the group separator, "1.234,5" becomes "1234.5". Group
        // positions are not checked. A separator after the point or exponent is copied as it is,
        // so that the prefix test below can reject the text.
        if (c == locale.decimalPoint && !seenPoint && !seenExponent) {
            plain.push_back('.');
            seenPoint = true;
        } else if (c == locale.groupSeparator && !seenPoint && !seenExponent
                   && locale.groupSeparator != locale.decimalPoint) {
            continue;
        } else {
            if (c == 'e' || c == 'E' || c == 'd' || c == 'D')
                seenExponent = true;
            plain.push_back(c);
        }
    }
    if (plain == "." || plain.empty())
        return std::nullopt;
    if (numberPrefix(plain) != plain.size())
        return std::nullopt;
    return parseDecimal(plain);
}

double RoundHalfEven(double value)
{
    // The caller's rounding mode is put back afterwards. Ties go to the even neighbour: 2.5 gives
    // 2 and 3.5 gives 4.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(saved);
    return rounded;
}

// Looks up the rounding mode once, so repeated calls can skip switching it. If the mode was
// nearest here, it must stay so while the object is used, because operator() does not check again.
HalfEvenRounding::HalfEvenRounding()
    : nearest_(std::fegetround() == FE_TONEAREST)
{}

double HalfEvenRounding::operator()(double value) const
{
    return nearest_ ? std::nearbyint(value) : RoundHalfEven(value);
}

std::int16_t ToInt16(double value)
{
    return toInteger<std::int16_t>(value);
}

std::int32_t ToInt32(double value)
{
    return toInteger<std::int32_t>(value);
}

std::uint8_t ToByte(double value)
{
    return toInteger<std::uint8_t>(value);
}

double StrictDouble(std::string_view text)
{
    const auto value = StrictNumber(text);
    if (!value)
        throw Error("Type mismatch");
    return *value;
}

std::int16_t StrictInt16(std::string_view text)
{
    return ToInt16(StrictDouble(text));
}

std::int32_t StrictInt32(std::string_view text)
{
    return ToInt32(StrictDouble(text));
}

std::string FloatText(float value)
{
    // Seven digits hide the noise of widening: 0.1f prints as "0.1".
    return generalText(static_cast<double>(value), 7);
}

std::string DoubleText(double value)
{
    return generalText(value, 15);
}

std::string BoolText(bool flag)
{
    return flag ? "True" : "False";
}

int InStr(int start, std::string_view text, std::string_view find)
{
    if (start < 1)
        start = 1;
    // A start just past the last character is still allowed, so an empty find there returns start
    // itself; 0 means not found.
    if (static_cast<std::size_t>(start) > text.size() + 1)
        return 0;
    const std::size_t at = text.find(find, static_cast<std::size_t>(start - 1));
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int InStrRev(std::string_view text, std::string_view find)
{
    const std::size_t at = text.rfind(find);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string Mid(std::string_view text, int start, int length)
{
    if (start < 1)
        start = 1;
    if (static_cast<std::size_t>(start) > text.size())
        return {};
    std::string_view rest = text.substr(static_cast<std::size_t>(start - 1));
    // A negative length means the rest of the text. Mid("abcdef", 3, 2) gives "cd".
    if (length >= 0 && static_cast<std::size_t>(length) < rest.size())
        rest = rest.substr(0, static_cast<std::size_t>(length));
    return std::string(rest);
}

std::string Left(std::string_view text, int length)
{
    if (length <= 0)
        return {};
    return std::string(text.substr(0, static_cast<std::size_t>(length)));
}

std::string Right(std::string_view text, int length)
{
    if (length <= 0)
        return {};
    // Without this test the subtraction below would wrap for a length beyond the text.
    if (static_cast<std::size_t>(length) >= text.size())
        return std::string(text);
    return std::string(text.substr(text.size() - static_cast<std::size_t>(length)));
}

std::string LCase(std::string_view text)
{
    std::string out(text);
    // Only ASCII letters change; other bytes, such as those of UTF-8 sequences, pass through.
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string UCase(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string Trim(std::string_view text)
{
    // Strips spaces but keeps tabs, unlike trimBlanks.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace hf
