#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The number and text rules the editor's users are used to: how typed numbers are read, how
// fractions become integers, and how values are shown.
namespace hf {

// The separators of the system locale, which the strict reading of typed numbers uses.
// The UI sets it once at start-up from the system locale; the default is the C locale.
struct NumberLocale {
    char decimalPoint = '.';
    char groupSeparator = ',';
};
NumberLocale &systemNumberLocale();

// Tolerant reading: the number at the start of the text (after blanks and tabs), 0 when the
// text does not start with one. "12abc" gives 12, "abc" gives 0, "1.5E2x" gives 150.
double Val(std::string_view text);

// Strict reading: the whole text, surrounding blanks allowed, must be a number in the system
// locale (group separators accepted in the integer part); otherwise nothing. "" fails.
std::optional<double> StrictNumber(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Rounds many values as RoundHalfEven does, looking at the rounding mode once, when made:
// a table or a palette rounds hundreds of values, and the mode's guard costs more than the
// rounding. Made and used while the mode stays as it is.
class HalfEvenRounding {
public:
    HalfEvenRounding();
    double operator()(double value) const;

private:
    bool nearest_; // the mode already rounds half to even
};

// A fraction stored into an integer: rounded half to even, then checked against the range.
// Out of range (or NaN) throws hf::Error("Overflow").
std::int16_t ToInt16(double value);
std::int32_t ToInt32(double value);
std::uint8_t ToByte(double value);

// The strict reading followed by ToInt16 / ToInt32; both fail with hf::Error
// ("Type mismatch" for a text that is not a number, "Overflow" out of range).
std::int16_t StrictInt16(std::string_view text);
std::int32_t StrictInt32(std::string_view text);
double StrictDouble(std::string_view text);

// The general text of a 32-bit float: the shortest decimal of at most 7 significant digits,
// exponent form ("1E+08", "1.5E-05") below 1E-04 or from 1E+07 on. 0.5 gives "0.5".
std::string FloatText(float value);
// The same for a 64-bit value, with up to 15 significant digits.
std::string DoubleText(double value);
// Flags shown as text: "True" or "False".
std::string BoolText(bool flag);
// A 16-bit boolean with every bit set for true: true is -1.
constexpr std::int16_t VbBool(bool flag)
{
    return flag ? -1 : 0;
}

// 1-based string positions. InStr returns 0 when the text is not found.
int InStr(int start, std::string_view text, std::string_view find);
int InStrRev(std::string_view text, std::string_view find);
std::string Mid(std::string_view text, int start, int length = -1);
std::string Left(std::string_view text, int length);
std::string Right(std::string_view text, int length);
std::string LCase(std::string_view text);
std::string UCase(std::string_view text);
std::string Trim(std::string_view text);

} // namespace hf
