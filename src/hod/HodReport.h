#pragma once

#include "hod/HodReader.h"

#include <string>

// The rich-text report on the HOD file the reader has just read: an RTF document in code page
// 1252, built from the reader state alone.
namespace hf::hod {

// The whole document. baseName names the HOD file in the title, in CP1252 as the document is.
std::string MakeHODreport(const HodReaderState &state, const std::string &baseName);

// A name or text from the file as RTF text: backslashes and braces escaped and bytes above
// 127 written as \'hh, so that no text from the file can become a control word.
std::string RtfText(const std::string &text);

} // namespace hf::hod
