#pragma once

// The canvas's vertex buffer objects. Small meshes share buffer objects: the software renderer
// keeps a few kilobytes of its own for every buffer object it draws from, which for a scene of
// tens of thousands of small meshes is more than their vertices. A mesh of up to
// kSharedMeshVertices vertices takes a range of a shared buffer; a larger one has a buffer of
// its own.

#include <QOpenGLFunctions_2_1>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace hf {

class VertexBufferPool {
public:
    // A multiple of six: meshes of one triangle or one square, the smallest and the most
    // numerous, fill a shared buffer to its end, so a scene of tens of thousands of them takes
    // no buffer more than their vertices need. Small enough that the last buffer's unused
    // room, which the renderer clears all the same, stays a small part of a big scene's.
    static constexpr int kSharedBufferVertices = 6 << 12;
    static constexpr int kSharedMeshVertices = 1 << 12;

    struct SharedBuffer;
    // Where a mesh's vertices lie: vertices first .. first + allotted - 1 of vbo, a range of a
    // shared buffer, or (not shared) a buffer of its own from 0. Every mesh holds one, so it
    // names its shared buffer by the buffer object.
    struct Range {
        GLuint vbo = 0;
        bool shared = false;
        int first = 0;
        int allotted = 0;
    };

    explicit VertexBufferPool(int vertexBytes);
    ~VertexBufferPool();
    VertexBufferPool(const VertexBufferPool &) = delete;
    VertexBufferPool &operator=(const VertexBufferPool &) = delete;

    // Room for the mesh's new vertices: its range where they still fit, else a range of a
    // shared buffer (a small mesh) or a buffer of its own (a large one); none for none.
    void Place(QOpenGLFunctions_2_1 &gl, Range &r, int vertices);
    // Gives back the mesh's vertices: a shared range joins its free neighbours. A shared
    // buffer nothing uses any more is kept for the next placements until Trim: a scene
    // replaced by another (a ship opened after one) fills the buffers of the one before, whose
    // memory the renderer already has, instead of new ones it must clear.
    void Release(QOpenGLFunctions_2_1 &gl, Range &r);
    // The shared buffers nothing uses deleted.
    void Trim(QOpenGLFunctions_2_1 &gl);
    // The vertices the small meshes placed next need at most (0: not known): a shared buffer
    // made for them holds no more than they need, and no less than a quarter of the full
    // size (which leaves a mesh that grows later room beside them).
    void Expect(int vertices) { expected_ = vertices; }
    // Buffer objects given storage since the last call (shared and own).
    int TakeStorageMade() { return std::exchange(storageMade_, 0); }
    // Every shared buffer deleted through gl (null when the context is not current) and
    // forgotten.
    void Clear(QOpenGLFunctions_2_1 *gl);
    // The shared buffer objects held.
    int SharedBuffers() const { return static_cast<int>(shared_.size()); }

private:
    void Allot(QOpenGLFunctions_2_1 &gl, Range &r, int vertices);

    int vertexBytes_;
    std::vector<std::unique_ptr<SharedBuffer>> shared_;
    int storageMade_ = 0;
    int expected_ = 0;
};

} // namespace hf
