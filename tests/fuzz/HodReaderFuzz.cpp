// Feeds arbitrary bytes to the "Report on HOD" command as the HOD file the user chose: the file
// is read, its dumps and the report are written beside it. Any outcome but a crash, a hang or
// an unbounded allocation is fine, and whatever is written stays inside the file's folder.
#include "FuzzFolder.h"
#include "base/QuietServices.h"
#include "hod/HodReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// Chooses the one HOD file in the folder.
class ChoosingPrompts : public hf::QuietPrompts {
public:
    explicit ChoosingPrompts(std::string path)
        : path_(std::move(path))
    {}
    std::optional<std::string> OpenFileName(const hf::FileChoice &) override { return path_; }

private:
    std::string path_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const hf::fuzz::FuzzFolder folder("hf-hodfuzz");
    // The dumps one input wrote go before the next, so a long run keeps the folder small.
    folder.clear();
    const hf::fs::path file = folder.write("fuzz.hod", data, size);
    ChoosingPrompts prompts(file.string());
    hf::hod::HodReaderState state;
    hf::hod::ReportOnHOD(state, prompts, folder.path());
    return 0;
}
