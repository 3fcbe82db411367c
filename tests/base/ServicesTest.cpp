/*
 * Checks that a guarded call turns a thrown Error into one report and a false result, and that the
 * report carries the guard's own module, procedure and step.
 */
#include "base/Services.h"

#include "base/Error.h"
#include "base/ErrorContext.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

TEST(Guarded, AFailureIsReportedUnderTheGuardedProcedureAndStep)
{
    test::TestServices t;
    const bool ok = Guarded(t.services, "frmHullforge", "mnuSavePeo_Click", "SavePEO|a.peo", [] {
        // The body overwrites the error context before it throws, so the checks below hold only if
        // the report uses the values given to the guard.
        SetErrorContext("modPeo", "convertMatFlags", "");
        throw Error("The file is read-only");
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(t.errors.reported.size(), 1u);
    const ErrorContext &c = t.errors.reported[0].context;
    EXPECT_EQ(c.errModule, "frmHullforge");
    EXPECT_EQ(c.errProcedure, "mnuSavePeo_Click");
    EXPECT_EQ(c.errStep, "SavePEO|a.peo");
    EXPECT_EQ(t.errors.reported[0].description, "The file is read-only");

    // An inner guard that failed has shown its own context; the outer one goes on.
    const bool outer = Guarded(t.services, "frmHullforge", "Outer", "", [&] {
        Guarded(t.services, "modPeo", "Inner", "3", [] { throw Error("bad"); });
    });
    EXPECT_TRUE(outer);
    // The count goes from 1 to 2, not 3: the outer guard adds no report.
    ASSERT_EQ(t.errors.reported.size(), 2u);
    EXPECT_EQ(t.errors.reported[1].context.errProcedure, "Inner");
    EXPECT_EQ(t.errors.reported[1].context.errStep, "3");
}

} // namespace
} // namespace hf
