#pragma once

// Files for the OBJ readers held in memory: a path text names a file when it is a key here.

#include "import/ObjFiles.h"

#include <map>
#include <string>

namespace hf::test {

class MemoryObjFiles : public ObjFiles {
public:
    bool Exists(const std::string &pathText) override
    {
        looked.push_back(pathText);
        return files.count(pathText) > 0;
    }
    std::optional<std::string> ReadText(const std::string &pathText) override
    {
        const auto found = files.find(pathText);
        if (found == files.end())
            return std::nullopt;
        return found->second;
    }
    std::map<std::string, std::string> files;
    std::vector<std::string> looked;
};

} // namespace hf::test
