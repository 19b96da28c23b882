// A stand-in for the model reader worker, for tests only: confined like the worker, it reads the first
// word of its "model" file and fails the way that word names, so that the host's handling of every way a
// worker can fail is shown on a real process. Selected through zolt::worker::WorkerProgramOverride.

#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <linux/futex.h>
#include <memory>
#include <string>
#include <vector>

#include "Utils/Log.h"
#include "ZOLT/src/io/worker/ImportRecord.h"
#include "ZOLT/src/io/worker/WorkerSession.h"

namespace {

// Blocks without using processor time, for ever.
[[noreturn]] void Block()
{
    static std::uint32_t word = 0;
    while (true) ::syscall(SYS_futex, &word, FUTEX_WAIT, 0, nullptr, nullptr, 0);
}

void Send(zolt::worker::PipeSink& sink, const std::vector<char>& bytes)
{
    sink.Write(bytes.data(), bytes.size());
    sink.Flush();
}

// The record of one mesh "m" of four points and two triangles.
std::vector<char> MeshRecord()
{
    ai_utils::ImportedParts parts;
    parts.meshes.emplace_back();
    ai_utils::ImportedMesh& mesh = parts.meshes.back();
    mesh.name = "m";
    mesh.mesh.points = std::make_shared<zolt::PointCloud>();
    mesh.mesh.points->Resize(4);
    mesh.mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.mesh.triangulation->SetFaces({{0, 1, 2}, {0, 2, 3}});
    std::vector<char> record;
    zolt::worker::WriteImportRecord(parts, [&](const void* data, std::size_t size) {
        record.insert(record.end(), static_cast<const char*>(data), static_cast<const char*>(data) + size);
        return true;
    });
    return record;
}

}  // namespace

int main(int argc, char** argv)
{
    zolt::worker::WorkerSession session;
    if (!session.Start(argc, argv)) return 2;
    std::string mode;
    std::ifstream(session.Path()) >> mode;
    ulog::Warn("The stand-in behaves as \"" + mode + "\".", "zolt_import_worker_standin");
    zolt::worker::PipeSink& sink = session.Sink();

    if (mode == "crash") {
        // An address no mapping covers (and not null, which the undefined-behaviour sanitizer catches first).
        volatile int* nowhere = reinterpret_cast<int*>(64);
        *nowhere = 1;
    } else if (mode == "abort") {
        std::abort();
    } else if (mode == "loop") {
        volatile std::uint64_t turns = 0;
        while (true) turns = turns + 1;
    } else if (mode == "block" || mode == "wait-to-be-killed") {
        Block();
    } else if (mode == "memory") {
        std::vector<std::unique_ptr<char[]>> blocks;
        while (true) {
            blocks.emplace_back(new char[64 << 20]);
            std::memset(blocks.back().get(), 1, 64 << 20);
        }
    } else if (mode == "socket") {
        ::socket(AF_INET, SOCK_STREAM, 0);
    } else if (mode == "write-file") {
        std::ofstream(session.Path() + ".written") << "written";
    } else if (mode == "exec") {
        char* const arguments[] = {const_cast<char*>("/bin/true"), nullptr};
        ::execv("/bin/true", arguments);
    } else if (mode == "silent") {
        return 0;
    } else if (mode == "unknown-frame") {
        Send(sink, {char(99)});
    } else if (mode == "long-frame") {
        // A log frame claiming four gigabytes.
        Send(sink, {char(zolt::worker::FrameKind::Log), char(0xFF), char(0xFF), char(0xFF), char(0xFF)});
        Block();
    } else if (mode == "cut-frame") {
        Send(sink, {char(zolt::worker::FrameKind::Log), char(100), 0, 0, 0, char(ulog::Type::Warning)});
        return 0;
    } else if (mode == "after-answer") {
        session.Answer(false, [](zolt::worker::PipeSink&) {});
        Send(sink, {char(zolt::worker::FrameKind::Refused)});
    } else if (mode == "cut-record") {
        std::vector<char> record = MeshRecord();
        record.resize(record.size() / 2);
        session.Answer(true, [&](zolt::worker::PipeSink& out) { out.Write(record.data(), record.size()); });
    } else if (mode == "lying-record") {
        // The mesh's point count, after the record's head (7 + 1 bytes), the mesh tag, its name ("m", a
        // 4-byte length and the letter) and its material index, claims far more points than follow.
        std::vector<char> record = MeshRecord();
        const std::uint32_t points = 1u << 30;
        std::memcpy(record.data() + 7 + 1 + 1 + 4 + 1 + 4, &points, sizeof points);
        session.Answer(true, [&](zolt::worker::PipeSink& out) { out.Write(record.data(), record.size()); });
    } else if (mode == "refuse") {
        ulog::Fail("The stand-in refuses the file.", "zolt_import_worker_standin");
        session.Answer(false, [](zolt::worker::PipeSink&) {});
    }
    return 0;
}
