// Reading a 100 MB Wavefront OBJ file, side by side with a plain parse of the same file in the
// same run (the same blocks, one pass, std::from_chars into flat lists, nothing else). Goals:
// the reader at 300 MB/s or more single-threaded, and its peak memory under 3x the file size
// (counter peak_x_file); beside tinyobjloader, at least twice its speed and at least 0.85 x the
// plain parse. The file is generated into a temporary folder removed at the end.
#include "import/ObjReader.h"
#include "support/FakeFrame.h"
#include "support/TestServices.h"

#include "Fastest.h"

#include <benchmark/benchmark.h>

#ifdef HF_YARDSTICK_TINYOBJLOADER
#include <tiny_obj_loader.h>
#endif

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <new>
#include <random>

namespace {

// Bytes held by the heap while counting is on, and their peak.
std::atomic<bool> counting{false};
std::atomic<std::int64_t> heldBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void *allocate(std::size_t size)
{
    void *p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    if (counting.load(std::memory_order_relaxed)) {
        const std::int64_t now = heldBytes += static_cast<std::int64_t>(malloc_usable_size(p));
        std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
        while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}

void release(void *p)
{
    if (!p)
        return;
    if (counting.load(std::memory_order_relaxed))
        heldBytes -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

void *operator new(std::size_t size)
{
    return allocate(size);
}
void *operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void *p) noexcept
{
    release(p);
}
void operator delete[](void *p) noexcept
{
    release(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    release(p);
}

namespace {

using namespace hf;

// About 100 MB shaped as exporters write it: per block of 300 vertices their texture
// coordinates and normals, then 300 faces of v/vt/vn corners; CR LF line ends.
struct ObjFile {
    test::ScratchFolder folder;
    std::string path;
    std::int64_t size = 0;

    ObjFile()
    {
        path = folder.text() + "big.obj";
        std::ofstream out(path, std::ios::binary);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        out << "# generated\r\nmtllib big.mtl\r\n";
        std::string text;
        char number[32];
        auto put = [&](float value) {
            const auto end =
                std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 6);
            text += ' ';
            text.append(number, end.ptr);
        };
        int base = 0;
        for (int group = 0; size < 100'000'000; ++group) {
            text.clear();
            text += "g part" + std::to_string(group) + "\r\nusemtl hull\r\n";
            for (int i = 0; i < 300; ++i) {
                text += 'v';
                put(coordinate(random));
                put(coordinate(random));
                put(coordinate(random));
                text += "\r\nvt";
                put(unit(random));
                put(unit(random));
                text += "\r\nvn";
                put(unit(random));
                put(unit(random));
                put(unit(random));
                text += "\r\n";
            }
            for (int i = 0; i < 300; ++i) {
                text += 'f';
                for (int c = 0; c < 3; ++c) {
                    const std::string k = std::to_string(base + 1 + (i + c) % 300);
                    text += ' ' + k + '/' + k + '/' + k;
                }
                text += "\r\n";
            }
            base += 300;
            out << text;
            size += static_cast<std::int64_t>(text.size());
        }
        size = static_cast<std::int64_t>(fs::file_size(path));
    }
};

ObjFile &bigFile()
{
    static ObjFile file;
    return file;
}

void BM_ImportObj(benchmark::State &state)
{
    ObjFile &file = bigFile();
    test::TestServices t;
    t.log.logLevel = 0;
    double peak = 0;
    for (auto _ : state) {
        heldBytes = 0;
        peakBytes = 0;
        counting = true;
        ObjReadResult read = ImportObj(file.path, t.services);
        counting = false;
        benchmark::DoNotOptimize(read.model.vertices.data());
        peak = static_cast<double>(peakBytes.load()) / static_cast<double>(file.size);
        state.PauseTiming();
        read = {};
        t.log.boxLines.clear();
        t.log.lines.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * file.size);
    state.counters["peak_x_file"] = peak;
}

// The plain parse: the same blocks and line ends, numbers straight into flat lists.
void BM_PlainParse(benchmark::State &state)
{
    ObjFile &file = bigFile();
    for (auto _ : state) {
        std::vector<float> floats;
        std::vector<std::int32_t> indices;
        std::ifstream in(file.path, std::ios::binary);
        constexpr std::size_t kBlock = 1 << 20;
        std::string buffer;
        std::size_t carried = 0;
        for (;;) {
            buffer.resize(carried + kBlock);
            in.read(buffer.data() + carried, kBlock);
            const auto got = static_cast<std::size_t>(in.gcount());
            buffer.resize(carried + got);
            const char *p = buffer.data();
            const char *end = p + buffer.size();
            const char *lineStart = p;
            for (const char *q = p; q < end; ++q) {
                if (*q != '\n')
                    continue;
                const char *s = lineStart;
                const bool face = *s == 'f';
                while (s < q && *s != ' ')
                    ++s;
                for (;;) {
                    while (s < q && (*s == ' ' || *s == '/' || *s == '\r'))
                        ++s;
                    if (s >= q)
                        break;
                    const char *next = s;
                    if (face) {
                        std::int32_t value = 0;
                        next = std::from_chars(s, q, value).ptr;
                        indices.push_back(value);
                    } else {
                        float value = 0;
                        next = std::from_chars(s, q, value).ptr;
                        floats.push_back(value);
                    }
                    // A word that is no number (a name) is stepped over.
                    while (next < q && next == s && *next != ' ')
                        ++next, ++s;
                    s = next;
                }
                lineStart = q + 1;
            }
            buffer.erase(0, static_cast<std::size_t>(lineStart - buffer.data()));
            carried = buffer.size();
            if (got == 0 || !in)
                break;
        }
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetBytesProcessed(state.iterations() * file.size);
}

#ifdef HF_YARDSTICK_TINYOBJLOADER
// The same file through tinyobjloader, its faces kept as written (no triangulation), the
// library it names left to be looked for beside the file (there is none).
void BM_TinyObjLoader(benchmark::State &state)
{
    ObjFile &file = bigFile();
    std::size_t shapes = 0;
    for (auto _ : state) {
        tinyobj::ObjReaderConfig config;
        config.triangulate = false;
        config.vertex_color = false;
        tinyobj::ObjReader reader;
        const bool ok = reader.ParseFromFile(file.path, config);
        shapes = reader.GetShapes().size();
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(reader.GetAttrib().vertices.data());
    }
    state.SetBytesProcessed(state.iterations() * file.size);
    state.counters["shapes"] = static_cast<double>(shapes);
}
BENCHMARK(BM_TinyObjLoader)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->ComputeStatistics("min", FastestRepetition);
#endif

BENCHMARK(BM_ImportObj)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->ComputeStatistics("min", FastestRepetition);
BENCHMARK(BM_PlainParse)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->ComputeStatistics("min", FastestRepetition);

} // namespace
