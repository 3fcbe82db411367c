#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The word and number rules shared by the OBJ and MTL readers, on views into the read buffer
// so a line is scanned once and nothing is copied.
namespace hf::objtext {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Words of one line (without its line end) as GetWord splits them: runs of blanks and TABs
// separate, one trailing comma of a word is dropped. next() gives "" past the last word.
class Words {
public:
    explicit Words(std::string_view line)
        : line_(line)
    {}
    std::string_view next()
    {
        std::size_t i = at_;
        while (i < line_.size() && isBlank(line_[i]))
            ++i;
        std::size_t end = i;
        while (end < line_.size() && !isBlank(line_[end]))
            ++end;
        at_ = end;
        std::string_view word = line_.substr(i, end - i);
        if (!word.empty() && word.back() == ',')
            word.remove_suffix(1);
        return word;
    }
    // Skips n words.
    void skip(int n)
    {
        for (int k = 0; k < n; ++k)
            next();
    }

private:
    std::string_view line_;
    std::size_t at_ = 0;
};

enum class NumberRead { NotNumeric, Ok, OutOfRange };

// A decimal number (sign, digits, decimal point, exponent) as a 32-bit float; the whole word
// must be the number. Forms like "inf", "nan" or hexadecimal are not numeric.
NumberRead ReadFloat(std::string_view word, float &value);
// The same as a 64-bit float.
NumberRead ReadDouble(std::string_view word, double &value);

// The last "\" or "/" of a path text, npos when it has none.
std::size_t LastSeparator(std::string_view path);

} // namespace hf::objtext
