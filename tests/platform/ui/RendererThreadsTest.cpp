// How many drawing threads the software renderer is given: the user's own number stands, and
// otherwise the cores the process may use, up to the cap.
#include "platform/ui/RendererThreads.h"

#include <sched.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace hf {
namespace {

constexpr const char *kVariable = "LP_NUM_THREADS";

// Puts the variable back as it was when the test ends.
class KeptVariable {
public:
    KeptVariable()
    {
        if (const char *v = std::getenv(kVariable))
            value_ = v;
    }
    ~KeptVariable()
    {
        if (value_)
            ::setenv(kVariable, value_->c_str(), 1);
        else
            ::unsetenv(kVariable);
    }

private:
    std::optional<std::string> value_;
};

TEST(RendererThreads, TheUsersNumberStandsAndOtherwiseTheCoresUpToTheCap)
{
    const KeptVariable kept;
    const std::string capped = std::to_string(std::min(UsableCores(), kSoftwareRendererThreads));
    struct Case {
        std::optional<std::string> before;
        std::string after;
    };
    const Case cases[] = {
        {std::nullopt, capped}, // not set
        {"", capped},           // set to nothing: no choice made
        {"2", "2"},             // the user's choice, below the cap
        {"32", "32"},           // and above it
    };
    // A process held to one core gives the renderer one thread.
    cpu_set_t all, one;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    ::unsetenv(kVariable);
    LimitSoftwareRendererThreads();
    const std::string heldToOne = std::getenv(kVariable) ? std::getenv(kVariable) : "";
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(heldToOne, "1");

    for (const Case &c : cases) {
        if (c.before)
            ::setenv(kVariable, c.before->c_str(), 1);
        else
            ::unsetenv(kVariable);
        LimitSoftwareRendererThreads();
        const char *now = std::getenv(kVariable);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now, c.after) << "before: " << c.before.value_or("(not set)");
    }
}

} // namespace
} // namespace hf
