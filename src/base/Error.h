#pragma once

#include <stdexcept>
#include <string>

namespace hf {

// The one exception type of the core. Its text is the message the user sees.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string &message)
        : std::runtime_error(message)
    {}
};

} // namespace hf
