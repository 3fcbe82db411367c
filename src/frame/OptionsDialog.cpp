/*
 * Converts colours between float components and one packed number, and maps stored values to list
 * items.
 */
#include "frame/OptionsDialog.h"

#include "base/Error.h"
#include "base/NumberRules.h"

#include <algorithm>

namespace hf {

namespace {
std::uint32_t component(float value)
{
    return static_cast<std::uint32_t>(std::clamp(RoundHalfEven(double(value)), 0.0, 255.0));
}
} // namespace

std::uint32_t PackedFromRgb(const RgbColour &colour)
{
    // Red 255, green 128 and blue 0 give 255 + 32768 = 33023, which RgbFromPacked splits back into
    // the same three.
    return component(colour.red) + 256u * component(colour.green) + 65536u * component(colour.blue);
}

RgbColour RgbFromPacked(std::uint32_t packed)
{
    RgbColour c;
    c.red = static_cast<float>(packed % 256);
    c.green = static_cast<float>((packed / 256) % 256);
    c.blue = static_cast<float>((packed / 65536) % 256);
    return c;
}

int ListItemFor(int value, int first, int itemCount, const std::string &what)
{
    // The wider type keeps the subtraction from overflowing. With first 2, the value 50 gives item
    // 48 and the value 1 gives -1.
    const long long item = static_cast<long long>(value) - first;
    if (item < -1 || item >= itemCount)
        throw Error("Invalid property value: " + what + " " + std::to_string(value));
    return static_cast<int>(item);
}

} // namespace hf
