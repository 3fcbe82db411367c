#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Small text and byte routines shared by the ship-data, OBJ, material-library and HOD readers,
// the material editor and the colour swatches.
namespace hf {

// Word n (1-based) of a line. Words are separated by runs of blanks and tabs (nothing else);
// leading separators are skipped. A word that a separator follows loses one trailing comma, a
// word that ends the line keeps it. "" for n < 1 or when the line has fewer words.
std::string GetWord(std::string line, int n);

// The stepping routine behind GetWord. On return, when word n of the stripped s is followed by
// a separator, s starts with word n and pos is the (1-based) position in s of that separator;
// when word n is the last word or there is none, s is "" and pos is 0.
void GetSeprPOSi(std::string &s, int n, int &pos);

// The text without its leading blanks and tabs; trailing ones remain.
std::string StripLeading(std::string text);

// How much of a name taken from a file a log line or an error text shows: a long name costs
// the log box its layout time, and the start of a name identifies it.
inline constexpr std::size_t kShownNameLength = 200;

// The name as a log line or a message shows it: whole up to kShownNameLength characters, else
// its first kShownNameLength characters followed by "...".
std::string ShownName(std::string_view name);

// The four bytes of the value in reverse order (the big-endian fields of HOD files).
std::int32_t SwapEndian(std::int32_t value);

// The parts of a packed colour red + 256 * green + 65536 * blue. Division truncates toward zero
// and the remainder takes the dividend's sign, so a negative (system) colour gives -255..0.
constexpr std::int32_t GetRed(std::int32_t colour)
{
    return colour % 256;
}
constexpr std::int32_t GetGreen(std::int32_t colour)
{
    return (colour / 256) % 256;
}
constexpr std::int32_t GetBlue(std::int32_t colour)
{
    return (colour / 65536) % 256;
}

} // namespace hf
