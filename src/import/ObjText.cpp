#include "import/ObjText.h"

#include <charconv>
#include <cmath>

namespace hf::objtext {

namespace {

// The number part of the word: a leading "+" is taken off (from_chars does not accept it);
// false when the word cannot start a decimal number.
bool numberBody(std::string_view &word)
{
    if (word.empty())
        return false;
    if (word.front() == '+')
        word.remove_prefix(1);
    std::size_t digit = 0;
    if (digit < word.size() && word[digit] == '-')
        ++digit;
    if (digit >= word.size())
        return false;
    const char c = word[digit];
    // A second sign ("+-1", "--1") is not a number either.
    return (c >= '0' && c <= '9') || c == '.';
}

template <class T> NumberRead readNumber(std::string_view word, T &value)
{
    if (!numberBody(word))
        return NumberRead::NotNumeric;
    const char *first = word.data();
    const char *last = first + word.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last)
        return NumberRead::NotNumeric;
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; only too large a number is out of range.
        long double wide = 0;
        const auto [wideEnd, wideEc] =
            std::from_chars(first, last, wide, std::chars_format::general);
        if (wideEc == std::errc() && wideEnd == last && std::fabs(wide) < 1) {
            value = 0;
            return NumberRead::Ok;
        }
        return NumberRead::OutOfRange;
    }
    if (ec != std::errc())
        return NumberRead::NotNumeric;
    return NumberRead::Ok;
}

} // namespace

NumberRead ReadFloat(std::string_view word, float &value)
{
    return readNumber(word, value);
}

NumberRead ReadDouble(std::string_view word, double &value)
{
    return readNumber(word, value);
}

std::size_t LastSeparator(std::string_view path)
{
    return path.find_last_of("\\/");
}

} // namespace hf::objtext
