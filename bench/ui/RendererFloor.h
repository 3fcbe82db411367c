#pragma once

// The time the renderer alone needs to take in a ship's triangles: a floor under the time any
// program that shows this ship on this renderer spends between "the triangles are in memory"
// and "the picture is on screen". A yardstick for the window's open, not a goal of its own.
#include "ship/Ship.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <vector>

namespace hf::bench {

// The triangles a picture of the ship draws, as bare positions in the objects' own
// coordinates: every polygon once, as the canvas draws them (a two-sided one once, from both
// sides).
inline std::vector<float> shipTrianglePositions(const Ship &ship)
{
    std::vector<float> positions;
    for (const PeoObject &o : ship.model.objects)
        for (const PeoPolygon &p : o.polygons)
            for (const std::int32_t corner : {p.vertex0, p.vertex1, p.vertex2}) {
                const PeoVertex &v = o.vertices.at(static_cast<std::size_t>(corner));
                positions.insert(positions.end(), {v.x, v.y, v.z});
            }
    return positions;
}

// The positions put into buffer objects of the canvas's shared size (24,576 vertices) and
// drawn once, depth-tested, with a program of one matrix and one colour, in a window of the
// given size; milliseconds from the first buffer until the swap is done and the renderer
// idle. The window, the context and the program are readied first, as the canvas readies
// its own before any ship opens. The whole ship lands on a few pixels: what is measured is
// the renderer taking in the vertices, with next to nothing to fill, so a real picture of
// the ship, which also fills the pixels it covers, takes longer.
inline double rendererFloorMilliseconds(const std::vector<float> &positions, QSize size)
{
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    window.setFormat(format);
    window.resize(size);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!window.isExposed() && waited.elapsed() < 10000)
        QGuiApplication::processEvents();
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&window))
        return -1;
    QOpenGLExtraFunctions &gl = *context.extraFunctions();
    QOpenGLShaderProgram program;
    program.addShaderFromSourceCode(QOpenGLShader::Vertex,
                                    "attribute vec3 aPos; uniform mat4 uMvp;"
                                    "void main() { gl_Position = uMvp * vec4(aPos, 1.0); }");
    program.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                    "void main() { gl_FragColor = vec4(0.8, 0.8, 1.0, 1.0); }");
    program.bindAttributeLocation("aPos", 0);
    if (!program.link())
        return -1;
    // The whole of the positions in view.
    float low[3], high[3];
    std::fill(low, low + 3, std::numeric_limits<float>::max());
    std::fill(high, high + 3, std::numeric_limits<float>::lowest());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        low[i % 3] = std::min(low[i % 3], positions[i]);
        high[i % 3] = std::max(high[i % 3], positions[i]);
    }
    float extent = 1e-6f;
    for (int k = 0; k < 3; ++k)
        extent = std::max(extent, high[k] - low[k]);
    QMatrix4x4 mvp;
    mvp.scale(1.8f / extent * (4.0f / static_cast<float>(size.width())));
    mvp.translate(-(low[0] + high[0]) / 2, -(low[1] + high[1]) / 2, -(low[2] + high[2]) / 2);
    program.bind();
    program.setUniformValue("uMvp", mvp);
    gl.glViewport(0, 0, size.width(), size.height());
    gl.glEnable(GL_DEPTH_TEST);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context.swapBuffers(&window);
    gl.glFinish();

    constexpr int kBufferVertices = 6 << 12;
    const int vertices = static_cast<int>(positions.size() / 3);
    std::vector<GLuint> buffers(
        static_cast<std::size_t>((vertices + kBufferVertices - 1) / kBufferVertices));
    QElapsedTimer timer;
    timer.start();
    gl.glGenBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glEnableVertexAttribArray(0);
    for (std::size_t b = 0; b < buffers.size(); ++b) {
        const int first = static_cast<int>(b) * kBufferVertices;
        const int count = std::min(kBufferVertices, vertices - first);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[b]);
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * 12,
                        positions.data() + std::size_t(first) * 3, GL_STATIC_DRAW);
        gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        gl.glDrawArrays(GL_TRIANGLES, 0, count);
    }
    context.swapBuffers(&window);
    gl.glFinish();
    const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    gl.glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    context.doneCurrent();
    return milliseconds;
}

} // namespace hf::bench
