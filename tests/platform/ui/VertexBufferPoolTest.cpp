#include "platform/ui/VertexBufferPool.h"
#include "ui/GlGuard.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace hf;

namespace {

constexpr int kFull = VertexBufferPool::kSharedBufferVertices;
constexpr int kVertexBytes = 48;

// A pool on a context of its own, current for the test.
struct VertexBufferPoolTest : ::testing::Test {
    QOpenGLContext context;
    QOffscreenSurface surface;
    QOpenGLFunctions_2_1 *gl = nullptr;

    void SetUp() override
    {
        HF_REQUIRE_GL();
        QSurfaceFormat format;
        format.setVersion(2, 1);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        context.setFormat(format);
        ASSERT_TRUE(context.create());
        surface.setFormat(context.format());
        surface.create();
        ASSERT_TRUE(context.makeCurrent(&surface));
        gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(&context);
        ASSERT_TRUE(gl && gl->initializeOpenGLFunctions());
    }
    void TearDown() override
    {
        if (gl)
            context.doneCurrent();
    }

    int VerticesHeldBy(GLuint vbo)
    {
        GLint bytes = 0;
        gl->glBindBuffer(GL_ARRAY_BUFFER, vbo);
        gl->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        return bytes / kVertexBytes;
    }
};

} // namespace

// Told how many vertices the small meshes placed next need, the pool makes the shared buffer
// that takes the last of them no larger than they need (a multiple of six vertices, and no
// less than a quarter of the full size, to leave room for a mesh that grows); told nothing, it
// makes buffers of the full size.
TEST_F(VertexBufferPoolTest, ASharedBufferHoldsNoMoreThanTheMeshesPlacedInItNeed)
{
    const struct {
        int expected;
        int meshes; // of six vertices each
        std::vector<int> sizes;
    } cases[] = {
        {0, 10, {kFull}},
        {600, 100, {kFull / 4}},
        {20000, 3333, {20004}},
        {2 * kFull + 12000, (2 * kFull + 12000) / 6, {kFull, kFull, 12000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        VertexBufferPool pool(kVertexBytes);
        pool.Expect(c.expected);
        std::vector<VertexBufferPool::Range> ranges(std::size_t(c.meshes));
        std::vector<int> sizes;
        GLuint last = 0;
        for (auto &r : ranges) {
            pool.Place(*gl, r, 6);
            ASSERT_TRUE(r.shared);
            if (r.vbo != last)
                sizes.push_back(VerticesHeldBy(last = r.vbo));
        }
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(pool.SharedBuffers(), int(c.sizes.size()));
        for (auto &r : ranges)
            pool.Release(*gl, r);
        pool.Trim(*gl);
        EXPECT_EQ(pool.SharedBuffers(), 0);
    }
}
