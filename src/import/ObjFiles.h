#pragma once

#include <optional>
#include <string>

namespace hf {

// Where the OBJ readers find the files a model names: the material library and its maps. The
// importer looks on disk; the fuzz targets and tests hand texts over in memory.
class ObjFiles {
public:
    virtual ~ObjFiles() = default;
    // True when a plain file of this path text exists ("\" and "/" alike, names matched in
    // any case).
    virtual bool Exists(const std::string &pathText) = 0;
    // The whole file, or nothing when it cannot be read.
    virtual std::optional<std::string> ReadText(const std::string &pathText) = 0;
};

class DiskObjFiles : public ObjFiles {
public:
    bool Exists(const std::string &pathText) override;
    std::optional<std::string> ReadText(const std::string &pathText) override;
};

} // namespace hf
