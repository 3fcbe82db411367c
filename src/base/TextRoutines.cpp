#include "base/TextRoutines.h"

#include "base/ErrorContext.h"

namespace hf {

namespace {

constexpr const char *kModule = "modStringFunctions";

bool isSeparator(char c)
{
    return c == ' ' || c == '\t';
}

// 1-based position of the first blank or tab, 0 when there is none.
int firstSeparator(const std::string &s)
{
    const std::size_t at = s.find_first_of(" \t");
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

} // namespace

std::string StripLeading(std::string text)
{
    if (text.empty() || !isSeparator(text.front()))
        return text;
    SetErrorContext(kModule, "StripLeading", text);
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first);
}

void GetSeprPOSi(std::string &s, int n, int &pos)
{
    // One step per word; each step records its context as a call of its own would, so the
    // context left behind is the one of the last step.
    for (;;) {
        SetErrorContext(kModule, "GetSeprPOSi", s + " | " + std::to_string(n));
        s = StripLeading(std::move(s));
        pos = firstSeparator(s);
        if (pos == 0) {
            if (n > 0)
                s.clear();
            return;
        }
        if (n - 1 <= 0)
            return;
        s.erase(0, static_cast<std::size_t>(pos));
        --n;
    }
}

std::string GetWord(std::string line, int n)
{
    if (n < 1)
        return {};
    SetErrorContext(kModule, "GetWord", line + " | " + std::to_string(n));
    std::string s = std::move(line);
    int pos = 0;
    if (n > 1) {
        GetSeprPOSi(s, n - 1, pos);
        // The text after the separator that ends word n - 1 ("" when there is none).
        s.erase(0, static_cast<std::size_t>(pos));
    }
    std::string result = StripLeading(s);
    GetSeprPOSi(s, 1, pos);
    if (pos == 0)
        return result;
    result.resize(static_cast<std::size_t>(pos - 1));
    if (!result.empty() && result.back() == ',')
        result.pop_back();
    return result;
}

std::int32_t SwapEndian(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    const std::uint32_t swapped =
        (u >> 24) | ((u >> 8) & 0x0000FF00u) | ((u << 8) & 0x00FF0000u) | (u << 24);
    return static_cast<std::int32_t>(swapped);
}

std::string ShownName(std::string_view name)
{
    if (name.size() <= kShownNameLength)
        return std::string(name);
    return std::string(name.substr(0, kShownNameLength)) + "...";
}

} // namespace hf
