#pragma once

// Reading HOD bytes in the reader and report tests: the read with its dump files and
// messages kept, and a check that a report is a well-formed RTF document.

#include "hod/HodByteBuilder.h"
#include "hod/HodReader.h"
#include "support/TestServices.h"

#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace hf::test {

struct ReadResult {
    hod::HodReaderState state;
    std::map<std::string, std::string> dumps; // file name -> text
    std::vector<std::string> messages;        // in the order shown
};

// Reads the bytes into a fresh reader state. Every message the reader shows is a plain note
// (OK only, no title); a test that expects none checks `messages` itself.
inline ReadResult readBytes(const std::vector<std::uint8_t> &bytes,
                            const std::string &base = "test")
{
    ReadResult r;
    ScriptedPrompts prompts;
    hod::ReadHOD(
        r.state, bytes,
        [&](const std::string &name, const std::string &text) { r.dumps[name] = text; }, prompts,
        base);
    for (const AskedQuestion &q : prompts.asked) {
        EXPECT_EQ(q.buttons, MsgButtons::OK) << q.text;
        EXPECT_EQ(q.title, "") << q.text;
        r.messages.push_back(q.text);
    }
    return r;
}

inline ReadResult readBytes(const HodBytes &b, const std::string &base = "test")
{
    return readBytes(b.bytes, base);
}

// Enough of an RTF reader to tell a well-formed document: the header, balanced groups (an
// escaped brace is text), nothing after the closing brace but the last line end, and after
// the head only the control words the report writes, so that no text taken from the file
// turns into one.
inline void expectSaneRtf(const std::string &doc)
{
    ASSERT_EQ(doc.rfind("{\\rtf1", 0), 0u);
    std::size_t bodyStart = doc.find("\\fs20 ");
    ASSERT_NE(bodyStart, std::string::npos);
    bodyStart += 6;
    int depth = 0;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        if (doc[i] == '\\') {
            ++i;
            if (i > bodyStart && i < doc.size()
                && std::isalpha(static_cast<unsigned char>(doc[i]))) {
                EXPECT_TRUE(doc.compare(i, 4, "par\r") == 0 || doc.compare(i, 4, "par\n") == 0
                            || doc.compare(i, 4, "tab ") == 0)
                    << "control word at " << i << ": " << doc.substr(i - 1, 12);
            }
            continue;
        }
        if (doc[i] == '{')
            ++depth;
        if (doc[i] == '}') {
            --depth;
            ASSERT_GE(depth, 0) << "at " << i;
            if (depth == 0) {
                EXPECT_EQ(doc.substr(i + 1), "\\par\r\n");
            }
        }
    }
    EXPECT_EQ(depth, 0);
}

} // namespace hf::test
