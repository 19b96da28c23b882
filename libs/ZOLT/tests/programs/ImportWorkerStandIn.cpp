// A stand-in for the model reader worker, for tests only: confined like the worker, it reads the first
// word of its "model" file and fails the way that word names, so that the host's handling of every way a
// worker can fail is shown on a real process; an OBJ file that starts with its material library is read as
// the worker reads it, and a file that starts with "name-textures" is answered with the texture files its
// further lines name (a material a line, up to three names split at tabs), as a reader taken over by its
// file would. Asked for pictures, it decodes them as the worker does, but fails the way a
// picture's first word names ("crash", "abort", "hang", "open", or an answer that lies, floods its error
// output or its log, or answers past its budget) when the picture is no picture but that word; a picture "inventory"
// has it read every descriptor it holds, as a reader taken over by a picture would, and say what it saw. A
// batch naming a picture "late..." is answered a second late.
// Chosen by the tests through zolt_test::WorkerSetup.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <grp.h>
#include <unistd.h>

#include <assimp/IOStream.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <ctime>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <linux/futex.h>
#include <memory>
#include <string>
#include <vector>

#include "Utils/Log.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/assimp/internal/ModelFileSystem.h"
#include "ZOLT/src/io/internal/ModelFolder.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/worker/host/ImportRecord.h"
#include "ZOLT/src/io/worker/host/PictureRecord.h"
#include "ZOLT/worker/PictureAnswers.h"
#include "ZOLT/worker/WorkerSession.h"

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

// The parts as one import record.
std::vector<char> RecordOf(const ai_utils::ImportedParts& parts)
{
    std::vector<char> record;
    zolt::worker::WriteImportRecord(parts, [&](const void* data, std::size_t size) {
        record.insert(record.end(), static_cast<const char*>(data), static_cast<const char*>(data) + size);
        return true;
    });
    return record;
}

// The record of one mesh "m" of four points and two triangles.
std::vector<char> MeshRecord()
{
    ai_utils::ImportedParts parts;
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    mesh.points->Resize(4);
    std::fill_n(mesh.points->GetPositions(), 4, glm::vec3(0.0f));
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaces({{0, 1, 2}, {0, 2, 3}});
    parts.meshes.Add("m", 0, std::move(mesh));
    return RecordOf(parts);
}

// The first word of the file, read as the worker reads its model.
std::string FirstWord(const std::string& path)
{
    char text[256] = {};
    const int fd = zolt::worker::ModelFolder::Open(path).fd;
    const ssize_t got = fd < 0 ? 0 : ::read(fd, text, sizeof text - 1);
    if (fd >= 0) ::close(fd);
    std::string word(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    return word.substr(0, word.find_first_of(" \n"));
}

// Writes to an address no mapping covers (and not null, which the undefined-behaviour sanitizer catches
// first).
void Crash()
{
    volatile std::uintptr_t nowhere = 64;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

// Waits without using processor time.
void Wait(std::chrono::milliseconds time)
{
    static std::uint32_t word = 0;
    const timespec timeout{static_cast<time_t>(time.count() / 1000), static_cast<long>(time.count() % 1000) * 1000000};
    ::syscall(SYS_futex, &word, FUTEX_WAIT, 0, &timeout, nullptr, 0);
}

// Tells the host whether a file outside the model's folder opens.
void TryToRead(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ulog::Warn(path + (fd >= 0 ? ": read" : ": refused"), "zolt_import_worker_standin");
}

// An answer for a picture of 2 x 1 pixels that lies as its name says: its size, its sides and channels,
// and how many pixel bytes follow.
struct LyingAnswer {
    const char* word;
    std::uint64_t size;
    std::uint8_t channels;
    std::size_t pixel_bytes;
};

// Past the largest picture the decoder gives, widened to four channels.
constexpr std::uint64_t BEYOND_ANY_PICTURE = 5 + std::uint64_t{65535} * 65535 * 4 + 1;

constexpr LyingAnswer LYING_ANSWERS[] = {
    {"answer-longer", 5 + 6 + 1, 3, 7},
    {"answer-shorter", 5 + 6 - 1, 3, 5},
    {"answer-no-channels", 5, 0, 0},
    {"answer-five-channels", 5 + 10, 5, 10},
    {"answer-beyond-any-picture", BEYOND_ANY_PICTURE, 3, 6},
};

// The picture file's text up to its first space or line end.
std::string FirstWord(const zolt::pictures::PictureBytes& bytes)
{
    return std::string(bytes.begin(), std::find_if(bytes.begin(), bytes.end(),
                                                   [](std::uint8_t c) { return c == ' ' || c == '\n'; }));
}

// Sends the answer, and waits to be stopped by the host that refuses it.
[[noreturn]] void Lie(zolt::worker::PipeSink& sink, const LyingAnswer& answer)
{
    zolt::worker::WriteAnswerFrame(sink, true);
    sink.Write(&answer.size, sizeof answer.size);
    const std::uint16_t sides[2] = {2, 1};
    sink.Write(sides, sizeof sides);
    sink.Write(&answer.channels, 1);
    const std::vector<std::uint8_t> pixels(answer.pixel_bytes, 0x7F);
    sink.Write(pixels.data(), pixels.size());
    sink.Flush();
    Block();
}

// The marker a test puts into the host's environment; the host's data, wherever the stand-in finds it.
const std::string HOST_MARKER = "ZOLT_TEST_HOST_MARKER=";

// Reads every descriptor the process holds with the one call a reader taken over by a picture keeps
// (pread), and logs one line for each that holds bytes: its number, its kind, how many bytes it gave and
// whether the host's marker is among them.
void TakeInventory()
{
    for (int fd = 0; fd < 1024; ++fd) {
        struct stat status {};
        if (::fstat(fd, &status) != 0) continue;
        std::vector<char> bytes;
        std::vector<char> chunk(1 << 16);
        for (;;) {
            const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(bytes.size()));
            if (got <= 0 || bytes.size() > (std::size_t(64) << 20)) break;
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
        }
        const bool marked = std::search(bytes.begin(), bytes.end(), HOST_MARKER.begin(), HOST_MARKER.end()) != bytes.end();
        ulog::Warn("Descriptor " + std::to_string(fd) + (S_ISREG(status.st_mode) ? " (a file)" : " (no file)") +
                       " gave " + std::to_string(bytes.size()) + " bytes" + (marked ? " with the host's marker." : "."),
                   "zolt_import_worker_standin");
    }
}

// Writes far more to the error output than the host passes on.
void FloodErrorOutput()
{
    const std::string line(1023, 'e');
    for (int i = 0; i < 1024; ++i) {
        if (::write(STDERR_FILENO, (line + "\n").data(), line.size() + 1) < 0) break;
    }
}

// Logs 512 MB, past any memory limit the tests give a worker, in entries of nearly 64 KB before it goes on:
// a reader taken over by its file could log so for ever.
void FloodLog()
{
    const std::string entry(64 * 1024 - 256, 'l');
    for (int i = 0; i < 2 * 256 * 16; ++i) ulog::Warn(entry, "zolt_import_worker_standin");
}

// Answers a picture of 4096 x 4096 grey pixels, whatever the budget the host gave.
[[noreturn]] void AnswerPastBudget(zolt::worker::PipeSink& sink)
{
    zolt::pictures::DecodedPicture picture;
    picture.width = 4096;
    picture.height = 4096;
    picture.channels = 1;
    picture.pixels = zolt::pictures::DecodedPicture::Pixels(new std::uint8_t[picture.ByteCount()](),
                                                             [](std::uint8_t* pixels) { delete[] pixels; });
    zolt::worker::WriteAnswerFrame(sink, true);
    const std::uint64_t size = zolt::worker::PictureRecordSize(picture.width, picture.height, picture.channels);
    sink.Write(&size, sizeof size);
    zolt::worker::WritePictureRecord(picture,
                                     [&](const void* data, std::size_t count) { return sink.Write(data, count); });
    sink.Flush();
    Block();
}

// Fails where a decoder fails on a picture whose bytes are one of the words of a way to fail, or lies in
// its answer as the words of a lying answer say.
void FailInDecoding(const zolt::pictures::PictureBytes& bytes, zolt::worker::PipeSink& sink)
{
    const std::string word = FirstWord(bytes);
    if (word == "crash") Crash();
    if (word == "abort") std::abort();
    if (word == "hang") Block();
    // Any file by its name; the worker that decodes pictures may open none.
    if (word == "open") ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (word == "inventory") TakeInventory();
    if (word == "flood-errors") FloodErrorOutput();
    if (word == "flood-log") FloodLog();
    if (word == "answer-past-budget") AnswerPastBudget(sink);
    for (const LyingAnswer& answer : LYING_ANSWERS) {
        if (word == answer.word) Lie(sink, answer);
    }
}

// The user, group and groups the stand-in runs as, taken before it is confined (which refuses asking).
std::string Credentials()
{
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    std::string text = "uid " + std::to_string(::geteuid()) + " gid " + std::to_string(::getegid()) + " groups";
    for (int i = 0; i < count; ++i) text += " " + std::to_string(groups[i]);
    return text;
}

// The model's lines after its first, one name each.
std::vector<std::string> NamesAfterTheFirstLine(const std::string& model)
{
    std::string text;
    const int fd = zolt::worker::ModelFolder::Open(model).fd;
    // From its start: the handed model's descriptors share one position, which FirstWord moved. Whole, as
    // a model may name tens of thousands of textures.
    for (ssize_t got = 1; fd >= 0 && got > 0;) {
        char block[65536];
        got = ::pread(fd, block, sizeof block, static_cast<off_t>(text.size()));
        if (got > 0) text.append(block, static_cast<std::size_t>(got));
    }
    if (fd >= 0) ::close(fd);
    std::vector<std::string> names;
    for (std::size_t start = text.find('\n'); start != std::string::npos && start + 1 < text.size();) {
        const std::size_t end = std::min(text.find('\n', start + 1), text.size());
        names.push_back(text.substr(start + 1, end - start - 1));
        start = end < text.size() ? end : std::string::npos;
    }
    return names;
}

// Opens, as Assimp does, each file the model's further lines name (from the model's folder, joined with
// one '/'), and tells the host which opened and what the first line of each is.
void OpenBeside(const std::string& model)
{
    const std::string folder = model.substr(0, model.find_last_of('/') + 1);
    ai_utils::ModelFileSystem files(model);
    for (const std::string& name : NamesAfterTheFirstLine(model)) {
        Assimp::IOStream* stream = files.Open((folder + name).c_str(), "rb");
        std::string line;
        if (stream != nullptr) {
            line.resize(stream->FileSize());
            line.resize(stream->Read(line.data(), 1, line.size()));
            line = line.substr(0, line.find('\n'));
            files.Close(stream);
        }
        ulog::Warn(name + (stream != nullptr ? ": " + line : ": not opened"), "zolt_import_worker_standin");
    }
}

// The record of a reader whose lookup called every name of the model's further lines a regular file: one
// material per line, whose names (split at tabs) it gives as the material's diffuse, normal map and
// displacement map texture files, in that order.
std::vector<char> NamedTexturesRecord(const std::string& model)
{
    constexpr zolt::MaterialTextures SLOTS[] = {zolt::MaterialTextures::Diffuse, zolt::MaterialTextures::NormalMap,
                                                zolt::MaterialTextures::DisplacementMap};
    ai_utils::ImportedParts parts;
    for (const std::string& line : NamesAfterTheFirstLine(model)) {
        parts.materials.emplace_back();
        std::size_t start = 0;
        for (zolt::MaterialTextures slot : SLOTS) {
            const std::size_t end = std::min(line.find('\t', start), line.size());
            parts.materials.back().SetTextureFile(slot, line.substr(start, end - start));
            if (end == line.size()) break;
            start = end + 1;
        }
    }
    return RecordOf(parts);
}

int DecodePictures(zolt::worker::WorkerSession& session)
{
    zolt::worker::PictureBatch batch;
    if (!session.EnterPictureBatch(batch)) return 2;
    // One line per batch, so that a test counts the workers a call took.
    ulog::Warn("The stand-in decodes " + std::to_string(batch.names.size()) + " pictures.",
               "zolt_import_worker_standin");
    // A batch naming a picture "late..." answers a second late, after the other workers of its call.
    for (const std::string& name : batch.names) {
        if (std::filesystem::path(name).filename().string().rfind("late", 0) == 0) {
            Wait(std::chrono::milliseconds(1000));
            break;
        }
    }
    zolt::worker::AnswerPictures(session, batch, [&session](const zolt::pictures::PictureBytes& bytes) {
        FailInDecoding(bytes, session.Sink());
    });
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string credentials = Credentials();
    zolt::worker::WorkerSession session;
    if (!session.Start(argc, argv)) return 2;
    if (session.Request().kind == zolt::worker::WorkerRequest::Kind::DecodePictures) {
        return DecodePictures(session);
    }
    if (!session.EnterModelFolder()) return 2;
    const std::string mode = FirstWord(session.Path());
    pid_t host = 0;
    std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), host);
    ulog::Warn("The stand-in behaves as \"" + mode + "\".", "zolt_import_worker_standin");
    zolt::worker::PipeSink& sink = session.Sink();

    if (mode == "mtllib") {
        // An OBJ file with its materials: read as the worker reads it, so that its textures reach the
        // pictures' stand-in.
        zolt::AssimpImporter importer;
        const bool loaded = importer.LoadFileInProcess(session.Path(), session.Name());
        session.Answer(loaded, [&](zolt::worker::PipeSink& out) {
            zolt::worker::WriteImportRecord(importer.GetImportedParts(),
                                            [&](const void* data, std::size_t size) { return out.Write(data, size); });
        });
    } else if (mode == "name-textures") {
        const std::vector<char> record = NamedTexturesRecord(session.Path());
        session.Answer(true, [&](zolt::worker::PipeSink& out) { out.Write(record.data(), record.size()); });
    } else if (mode == "crash") {
        Crash();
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
    } else if (mode == "fork") {
        // A clone that makes a process rather than a thread.
        if (::fork() == 0) ::_exit(0);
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
    } else if (mode == "open-read-write") {
        ::open(session.Path().c_str(), O_RDWR | O_CLOEXEC);
    } else if (mode == "executable-memory") {
        void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ::mprotect(page, 4096, PROT_READ | PROT_EXEC);
    } else if (mode == "signal-host") {
        ::syscall(SYS_tgkill, host, host, 0);
    } else if (mode == "stop") {
        ::raise(SIGSTOP);
        Block();
    } else if (mode == "answer-then-more" || mode == "answer-then-more-then-block") {
        const std::vector<char> record = MeshRecord();
        session.Answer(true, [&](zolt::worker::PipeSink& out) { out.Write(record.data(), record.size()); });
        // Once the host has taken the whole record: the byte comes after it, not with it.
        for (int unread = 1; ::ioctl(STDOUT_FILENO, FIONREAD, &unread) == 0 && unread > 0;) {
            Wait(std::chrono::milliseconds(1));
        }
        Send(sink, {char(zolt::worker::FrameKind::Refused)});
        if (mode == "answer-then-more-then-block") Block();
    } else if (mode == "answer-then-crash" || mode == "answer-then-block") {
        const std::vector<char> record = MeshRecord();
        session.Answer(true, [&](zolt::worker::PipeSink& out) { out.Write(record.data(), record.size()); });
        if (mode == "answer-then-block") Block();
        Crash();
    } else if (mode == "wait-then-answer") {
        Wait(std::chrono::milliseconds(1500));
        const std::vector<char> record = MeshRecord();
        session.Answer(true, [&](zolt::worker::PipeSink& out) { out.Write(record.data(), record.size()); });
    } else if (mode == "read-outside") {
        TryToRead("/etc/passwd");
        TryToRead("/proc/" + std::to_string(host) + "/environ");
        session.Answer(false, [](zolt::worker::PipeSink&) {});
    } else if (mode == "error-output") {
        const std::string text = "ai_assert failure in a reader\nand a last line";
        ::write(STDERR_FILENO, text.data(), text.size());
        session.Answer(false, [](zolt::worker::PipeSink&) {});
    } else if (mode == "endless-record") {
        // A mesh claiming 2^32 - 1 points, whose positions never end.
        std::vector<char> record = MeshRecord();
        const std::uint32_t points = 0xFFFFFFFFu;
        std::memcpy(record.data() + 7 + 1 + 1 + 4 + 1 + 4, &points, sizeof points);
        const std::string positions = "positions";
        const auto name = std::search(record.begin(), record.end(), positions.begin(), positions.end());
        record.erase(name + static_cast<std::ptrdiff_t>(positions.size()) + 1, record.end());
        const std::vector<char> zeros(1 << 20, 0);
        session.Answer(true, [&](zolt::worker::PipeSink& out) {
            out.Write(record.data(), record.size());
            while (out.Write(zeros.data(), zeros.size())) {
            }
        });
    } else if (mode == "large-record") {
        // A sound mesh of 100,000 points (1.2 MB of positions) without faces.
        ai_utils::ImportedParts parts;
        zolt::Mesh mesh;
        mesh.points = std::make_shared<zolt::PointCloud>();
        mesh.points->Resize(100000);
        parts.meshes.Add("", 0, std::move(mesh));
        const std::vector<char> record = RecordOf(parts);
        session.Answer(true, [&](zolt::worker::PipeSink& out) { out.Write(record.data(), record.size()); });
    } else if (mode == "open-beside") {
        OpenBeside(session.Path());
        session.Answer(false, [](zolt::worker::PipeSink&) {});
    } else if (mode == "credentials") {
        ulog::Warn(credentials, "zolt_import_worker_standin");
        session.Answer(false, [](zolt::worker::PipeSink&) {});
    } else if (mode == "refuse") {
        ulog::Fail("The stand-in refuses the file.", "zolt_import_worker_standin");
        session.Answer(false, [](zolt::worker::PipeSink&) {});
    } else if (mode == "log-many" || mode == "log-large") {
        // A reader taken over by its file that floods the log with errors under the host's own label, in
        // many small entries or in a few of nearly the most a frame holds, and then answers a mesh.
        const bool large = mode == "log-large";
        const std::string entry(large ? 60 * 1024 : 16, 'l');
        for (int i = 0; i < (large ? 8 : 20000); ++i) ulog::Fail(entry, "AssimpImporter::AiImport");
        const std::vector<char> record = MeshRecord();
        session.Answer(true, [&](zolt::worker::PipeSink& out) { out.Write(record.data(), record.size()); });
    } else if (mode == "log-as") {
        // A reader taken over by its file that logs under labels of its choosing, one a line of the model
        // after its first, and then answers a mesh.
        for (const std::string& caller : NamesAfterTheFirstLine(session.Path())) ulog::Fail("An entry.", caller);
        const std::vector<char> record = MeshRecord();
        session.Answer(true, [&](zolt::worker::PipeSink& out) { out.Write(record.data(), record.size()); });
    } else if (mode == "answer-then-exit") {
        const std::vector<char> record = MeshRecord();
        session.Answer(true, [&](zolt::worker::PipeSink& out) { out.Write(record.data(), record.size()); });
        ::_exit(3);
    }
    return 0;
}
