/*
 * Keeps one context, created on first use; recording replaces all three texts, so an omitted step
 * clears the previous one.
 */
#include "base/ErrorContext.h"

namespace hf {

ErrorContext &errorContext()
{
    static ErrorContext context;
    return context;
}

void SetErrorContext(const std::string &module, const std::string &procedure,
                     const std::string &step)
{
    ErrorContext &context = errorContext();
    context.errModule = module;
    context.errProcedure = procedure;
    context.errStep = step;
}

} // namespace hf
