#include "platform/ui/VertexBufferPool.h"

#include <algorithm>
#include <iterator>

namespace hf {

struct VertexBufferPool::SharedBuffer {
    GLuint vbo = 0;
    int size = 0;            // vertices
    int used = 0;            // vertices given out
    std::map<int, int> free; // the ranges not given out: first vertex, count
};

VertexBufferPool::VertexBufferPool(int vertexBytes)
    : vertexBytes_(vertexBytes)
{}

VertexBufferPool::~VertexBufferPool() = default;

void VertexBufferPool::Place(QOpenGLFunctions_2_1 &gl, Range &r, int vertices)
{
    const bool small = vertices <= kSharedMeshVertices;
    if (vertices > 0 && r.vbo && r.shared == small && (!small || vertices <= r.allotted)) {
        if (!small)
            r.allotted = vertices;
        return;
    }
    Range placed;
    if (vertices > 0 && small) {
        Allot(gl, placed, vertices);
    } else if (vertices > 0) {
        placed.vbo = r.vbo && !r.shared ? r.vbo : 0;
        if (!placed.vbo)
            gl.glGenBuffers(1, &placed.vbo);
        placed.allotted = vertices;
    }
    // The own buffer passes on to the new placement, a shared range is given back.
    if (r.shared || placed.vbo != r.vbo)
        Release(gl, r);
    r = placed;
}

// The first free range of a shared buffer that holds that many vertices, in a new shared
// buffer when none has room.
void VertexBufferPool::Allot(QOpenGLFunctions_2_1 &gl, Range &r, int vertices)
{
    for (const auto &shared : shared_)
        for (auto range = shared->free.begin(); range != shared->free.end(); ++range) {
            if (range->second < vertices)
                continue;
            const auto [first, count] = *range;
            // What is left of the range keeps its node: a scene of many meshes is placed
            // without a block for each.
            auto node = shared->free.extract(range);
            if (count > vertices) {
                node.key() = first + vertices;
                node.mapped() = count - vertices;
                shared->free.insert(std::move(node));
            }
            shared->used += vertices;
            r = {shared->vbo, true, first, vertices};
            expected_ = std::max(0, expected_ - vertices);
            return;
        }
    auto shared = std::make_unique<SharedBuffer>();
    // A multiple of six, as the full size is.
    shared->size = expected_ > 0
                       ? std::clamp((std::min(expected_, kSharedBufferVertices) + 5) / 6 * 6,
                                    kSharedBufferVertices / 4, kSharedBufferVertices)
                       : kSharedBufferVertices;
    gl.glGenBuffers(1, &shared->vbo);
    gl.glBindBuffer(GL_ARRAY_BUFFER, shared->vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(shared->size) * GLsizeiptr(vertexBytes_), nullptr,
                    GL_STATIC_DRAW);
    ++storageMade_;
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    shared->free.emplace(0, shared->size);
    shared_.push_back(std::move(shared));
    Allot(gl, r, vertices);
}

void VertexBufferPool::Release(QOpenGLFunctions_2_1 &gl, Range &r)
{
    if (r.shared) {
        const auto held = std::find_if(shared_.begin(), shared_.end(),
                                       [&](const auto &s) { return s->vbo == r.vbo; });
        SharedBuffer &s = **held;
        int first = r.first, count = r.allotted;
        auto next = s.free.lower_bound(first);
        if (next != s.free.end() && next->first == first + count) {
            count += next->second;
            next = s.free.erase(next);
        }
        if (next != s.free.begin()) {
            const auto before = std::prev(next);
            if (before->first + before->second == first) {
                first = before->first;
                count += before->second;
                s.free.erase(before);
            }
        }
        s.free.emplace(first, count);
        s.used -= r.allotted;
    } else if (r.vbo) {
        gl.glDeleteBuffers(1, &r.vbo);
    }
    r = {};
}

void VertexBufferPool::Trim(QOpenGLFunctions_2_1 &gl)
{
    std::erase_if(shared_, [&](const std::unique_ptr<SharedBuffer> &s) {
        if (s->used != 0)
            return false;
        gl.glDeleteBuffers(1, &s->vbo);
        return true;
    });
}

void VertexBufferPool::Clear(QOpenGLFunctions_2_1 *gl)
{
    if (gl)
        for (const auto &shared : shared_)
            gl->glDeleteBuffers(1, &shared->vbo);
    shared_.clear();
}

} // namespace hf
