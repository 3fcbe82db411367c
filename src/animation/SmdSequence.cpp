/*
 * Parses SMD text into nodes and frames by running one tokenizer over it twice. countSequence
 * finds the number of nodes and complete frames, then ReadSmdSequence sizes its vectors from the
 * counts and fills them with a new Values set to the start of the text. Both passes must step
 * through the values alike, three per node and then a header plus seven per bone for each frame,
 * or fields would be read out of place. Numbers are checked only in the second pass.
 */
#include "animation/SmdSequence.h"

#include "base/Error.h"
#include "base/NumberRules.h"
#include "base/TextRoutines.h"

#include <cmath>
#include <limits>

namespace hf {

namespace {

// The most nodes or frames a sequence may have: their numbers are 16-bit.
constexpr std::size_t kMaxEntries = 32767;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The number flag comes from the first character alone, and a quoted value never has it, so
// numberOf refuses even a quoted 12.
struct Value {
    std::string text;
    bool number = false;
};

bool is(const Value &value, std::string_view word)
{
    return !value.number && value.text == word;
}

// The file read value by value; lines matter only as delimiters.
class Values {
public:
    explicit Values(std::string_view text)
        : text_(text)
    {}

    // Also moves past blanks and line breaks, which next() relies on to land on a value's first
    // character.
    bool atEnd()
    {
        skipSeparators();
        return at_ >= text_.size();
    }

    Value next()
    {
        if (atEnd())
            throw Error("The SMD file ends inside its node or skeleton section");
        Value value;
        const char first = text_[at_];
        if (first == '"') {
            // A quote that is never closed takes the rest of the text as its value.
            const std::size_t close = text_.find('"', at_ + 1);
            const std::size_t end = close == std::string_view::npos ? text_.size() : close;
            value.text = text_.substr(at_ + 1, end - at_ - 1);
            at_ = close == std::string_view::npos ? end : close + 1;
        } else if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.') {
            value.number = true;
            const std::size_t start = at_;
            while (at_ < text_.size() && !isBlank(text_[at_]) && text_[at_] != ','
                   && !isLineBreak(text_[at_]))
                ++at_;
            value.text = text_.substr(start, at_ - start);
        } else {
            // A text runs to the comma or the line's end, blanks included: "time 3" is one
            // value. Blanks before the delimiter are not part of it.
            const std::size_t start = at_;
            while (at_ < text_.size() && text_[at_] != ',' && !isLineBreak(text_[at_]))
                ++at_;
            std::size_t end = at_;
            while (end > start && isBlank(text_[end - 1]))
                --end;
            value.text = text_.substr(start, end - start);
        }
        skipDelimiter();
        return value;
    }

private:
    void skipSeparators()
    {
        while (at_ < text_.size() && (isBlank(text_[at_]) || isLineBreak(text_[at_])))
            ++at_;
    }
    // The comma that ends a value belongs to it.
    void skipDelimiter()
    {
        // Looks ahead on a copy, so blanks with no comma after them do not move the position. In
        // "1 , 2" the comma goes with the 1; in "1,,2" the second comma yields an empty text
        // value.
        std::size_t at = at_;
        while (at < text_.size() && isBlank(text_[at]))
            ++at;
        if (at < text_.size() && text_[at] == ',')
            at_ = at + 1;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

double numberOf(const Value &value)
{
    if (!value.number)
        throw Error("Type mismatch: the SMD file holds \"" + ShownName(value.text)
                    + "\" where a number belongs");
    const double number = Val(value.text);
    if (!std::isfinite(number))
        throw Error("Overflow: the SMD file holds the number " + ShownName(value.text));
    return number;
}

std::int16_t wholeNumber(Values &values)
{
    return ToInt16(numberOf(values.next()));
}

float toSingle(double number)
{
    // Written as a negated <= so that a NaN, which fails that comparison, is refused too.
    if (!(std::fabs(number) <= std::numeric_limits<float>::max()))
        throw Error("Overflow: an SMD value is too large for a 32-bit number");
    return static_cast<float>(number);
}

float singleNumber(Values &values)
{
    return toSingle(numberOf(values.next()));
}

// Reads up to count values; true when one of them was "end".
bool readUpToEnd(Values &values, int count)
{
    // Stops at "end" and leaves what follows unread. With two nodes, the third call meets "end" as
    // its first value, so the count stays 2.
    for (int k = 0; k < count; ++k)
        if (is(values.next(), "end"))
            return true;
    return false;
}

void countOne(std::size_t &count, const char *what)
{
    // The 32768th entry throws, which keeps frameNumber, f + 1, within 16 bits.
    if (++count > kMaxEntries)
        throw Error(std::string("The SMD file has more than 32767 ") + what);
}

struct Counts {
    std::size_t nodes = 0;
    std::size_t frames = 0;
};

Counts countSequence(std::string_view text)
{
    Counts counts;
    Values values(text);
    values.next(); // the header line
    if (is(values.next(), "nodes"))
        while (!readUpToEnd(values, 3))
            countOne(counts.nodes, "nodes");
    if (!is(values.next(), "skeleton"))
        return counts;
    bool ended = false;
    // A frame counts once its header and all its bone lines are read: with 2 nodes, 1 + 2 * 7 = 15
    // values. The text may stop between two frames without an "end", but if it stops within one,
    // next() throws.
    while (!ended && !values.atEnd()) {
        ended = is(values.next(), "end"); // the frame's header
        for (std::size_t n = 0; n < counts.nodes && !ended; ++n)
            ended = readUpToEnd(values, 7);
        if (!ended)
            countOne(counts.frames, "frames");
    }
    return counts;
}

} // namespace

SmdSequence ReadSmdSequence(std::string_view text)
{
    const Counts counts = countSequence(text);
    if (counts.nodes == 0)
        throw Error("The SMD file has no nodes");
    if (counts.frames == 0)
        throw Error("The SMD file has no skeleton frames");

    SmdSequence sequence;
    sequence.nodes.resize(counts.nodes);
    sequence.frames.resize(counts.frames);
    for (SmdFrame &frame : sequence.frames)
        frame.bones.resize(counts.nodes);

    Values values(text);
    values.next();
    if (is(values.next(), "nodes"))
        for (SmdNode &node : sequence.nodes) {
            node.id = wholeNumber(values);
            node.name = values.next().text;
            node.parent = wholeNumber(values);
        }
    values.next(); // the node section's "end"
    if (!is(values.next(), "skeleton"))
        return sequence;
    // Runs over the counted frames only, so the section's "end" and anything after it stay unread.
    for (std::size_t f = 0; f < sequence.frames.size(); ++f) {
        SmdFrame &frame = sequence.frames[f];
        frame.frameNumber = static_cast<std::int16_t>(f + 1);
        // "time 12": the number after the header's first five characters.
        frame.time = toSingle(Val(Mid(values.next().text, 6)));
        // Bones keep the order of their lines and are not sorted by id. The importer indexes this
        // list by node id, so it takes the line at position k as the bone of node id k.
        for (SmdBone &bone : frame.bones) {
            bone.id = wholeNumber(values);
            bone.posX = singleNumber(values);
            bone.posY = singleNumber(values);
            bone.posZ = singleNumber(values);
            bone.rotX = singleNumber(values);
            bone.rotY = singleNumber(values);
            bone.rotZ = singleNumber(values);
        }
    }
    return sequence;
}

} // namespace hf
