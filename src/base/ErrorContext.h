#pragma once

#include <string>

namespace hf {

// Where the program was when something failed: the module, the procedure and a free text about
// the step at hand. It is deliberately not a stack: a procedure that records its context
// replaces its caller's, and nothing restores it on return.
struct ErrorContext {
    std::string errModule;
    std::string errProcedure;
    std::string errStep;
};

// The process-wide context, the only mutable global of the program.
ErrorContext &errorContext();

void SetErrorContext(const std::string &module, const std::string &procedure,
                     const std::string &step = {});

} // namespace hf
