#include "ui/GlGuard.h"

#include <QOpenGLFunctions>

// Where GL tests run at all, a context draws: the check behind every canvas test.
TEST(GlGuard, AContextCanBeMadeCurrentWhereGlTestsRun)
{
    HF_REQUIRE_GL();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(context.makeCurrent(&surface));
    EXPECT_NE(context.functions()->glGetString(GL_VERSION), nullptr);
    context.doneCurrent();
}
