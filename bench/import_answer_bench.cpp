// What a model reader's answer costs the host that reads it: answers of a million small parts each, as a
// reader taken over by its file could send (a chain of 1,000,000 bones, 1,000,000 empty meshes, 1,000,000
// pictures of 1 x 1 pixel, one animation of 1,000,000 channels without keys), and a chain of bones the host
// takes, read and then built as zolt::AssimpImporter::GetSkeleton hands it out (60,000 and 200,000 bones,
// and 1,000,000 within a limit the host set, to see the building grow with the bones). Each answer is made
// as it is written into a pipe by a thread of a fresh process, whose main thread reads it as the host
// does, within the budget of a small model's answer unless the row says otherwise (which what the bones
// and channels take when handed out counts against); the rows give the answer's MB, the host's peak
// resident size past its size before the read (MB and per answer byte, after the read alone and after the
// hand-out), whether the answer was taken, and the time to read it (and to hand the skeleton out, once
// into fresh memory and once again).
// The real files' rows are those of import_worker_bench.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProcessStatus.h"
#include "Utils/Log.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/io/worker/host/AnswerBudget.h"
#include "ZOLT/src/io/worker/host/ImportRecord.h"
#include "ZOLT/src/io/worker/protocol/PipeSource.h"

extern char** environ;

namespace {

constexpr std::uint32_t MILLION = 1000000;
constexpr std::uint32_t NO_INDEX = 0xFFFFFFFFu;

// Writes an answer through a buffer into a pipe, keeping no more than the buffer.
class Answer {
public:
    explicit Answer(int fd) : fd_(fd) { buffer_.reserve(BUFFER); }
    ~Answer() { Flush(); }

    Answer& Raw(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const char*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        if (buffer_.size() >= BUFFER) Flush();
        return *this;
    }
    template <typename T>
    Answer& Value(T value)
    {
        return Raw(&value, sizeof value);
    }
    Answer& Text(const std::string& text)
    {
        Value(static_cast<std::uint32_t>(text.size()));
        return Raw(text.data(), text.size());
    }
    Answer& Floats(std::initializer_list<float> values)
    {
        for (float value : values) Value(value);
        return *this;
    }
    Answer& Header() { return Raw("ZOLTREC", 7).Value(std::uint8_t{1}); }

private:
    static constexpr std::size_t BUFFER = 1 << 16;
    void Flush()
    {
        std::size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t put = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (put <= 0) break;  // the reader refused the answer and closed its end
            done += static_cast<std::size_t>(put);
        }
        buffer_.clear();
    }

    int fd_;
    std::vector<char> buffer_;
};

enum Tag : std::uint8_t { End = 0, Picture = 1, Mesh = 3, Skeleton = 5, Action = 6 };

void Bones(Answer& out, std::uint32_t count)
{
    out.Header().Value(Skeleton).Text("chain");
    out.Floats({0, 0, 0, 0, 0, 0, 1, 1, 1, 1}).Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    out.Value(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        out.Text("b" + std::to_string(i)).Value(i == 0 ? NO_INDEX : i - 1);
        out.Floats({0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1}).Value(std::uint8_t{0});
    }
    out.Value(End);
}

void EmptyMeshes(Answer& out, std::uint32_t count)
{
    out.Header();
    for (std::uint32_t i = 0; i < count; ++i) {
        out.Value(Mesh).Text("").Value(std::uint32_t{0});
        out.Value(std::uint32_t{0}).Value(std::uint8_t{1}).Text("positions").Value(std::uint8_t{2});
        out.Value(std::uint64_t{0});
    }
    out.Value(End);
}

void TinyPictures(Answer& out, std::uint32_t count)
{
    out.Header();
    for (std::uint32_t i = 0; i < count; ++i) {
        out.Value(Picture).Value(std::uint16_t{1}).Value(std::uint16_t{1}).Value(std::uint8_t{4}).Value(i);
    }
    out.Value(End);
}

void Channels(Answer& out, std::uint32_t count)
{
    out.Header().Value(Action).Text("action").Text("chain").Value(30.0f);
    out.Value(std::uint64_t{0}).Value(std::uint64_t{0}).Value(count);
    char name[16];
    for (std::uint32_t i = 0; i < count; ++i) {
        // Names in ascending order, as a map holds them.
        std::snprintf(name, sizeof name, "b%07u", i);
        out.Text(name);
        for (int track = 0; track < 4; ++track) out.Value(std::uint64_t{0});
    }
    out.Value(End);
}

struct Case {
    const char* name;
    void (*write)(Answer&, std::uint32_t);
    std::uint32_t count;
    // Copies the skeleton read, as the importer hands it out.
    bool copy = false;
    // What the host lets the answer hold: a small model's budget, or a limit the host set.
    std::uint64_t budget = zolt::worker::LEAST_ANSWER_BUDGET;
};

const Case CASES[] = {
    {"bones_chain_1M", Bones, MILLION, true},
    {"bones_chain_60k", Bones, 60000, true},
    {"bones_chain_200k", Bones, 200000, true},
    // The million bones within a host's limit, to see the building grow on to them.
    {"bones_chain_1M_host_limit", Bones, MILLION, true, std::uint64_t(4) << 30},
    {"empty_meshes_1M", EmptyMeshes, MILLION},
    // The million meshes within a host's limit, which what they take once handed out passes the small
    // model's budget for.
    {"empty_meshes_1M_host_limit", EmptyMeshes, MILLION, false, std::uint64_t(4) << 30},
    {"pictures_1x1_1M", TinyPictures, MILLION},
    // The million pictures within a host's limit as well, to tell what the small model's budget costs them.
    {"pictures_1x1_1M_host_limit", TinyPictures, MILLION, false, std::uint64_t(4) << 30},
    {"channels_1M", Channels, MILLION},
};

struct Result {
    double answer_mb = 0.0;
    double peak_mb = 0.0;
    double read_peak_mb = 0.0;
    double read_seconds = 0.0;
    double copy_seconds = 0.0;
    // The same hand-out again, into memory the first one gave back: the host's own work without the
    // first touch of fresh pages, which the first one pays for.
    double copy_again_seconds = 0.0;
    bool taken = false;
};

// Counts the bytes that pass, for the answer's size.
class CountingSource : public zolt::worker::RecordSource {
public:
    explicit CountingSource(zolt::worker::RecordSource& source) : source_(source) {}
    std::size_t Read(void* data, std::size_t size) override
    {
        const std::size_t got = source_.Read(data, size);
        bytes += got;
        return got;
    }
    bool Charge(std::uint64_t charged) override { return source_.Charge(charged); }
    std::uint64_t bytes = 0;

private:
    zolt::worker::RecordSource& source_;
};

// In a fresh process: one answer written by a thread, read by this one.
int Measure(const Case& answer, const std::string& report)
{
    // The writer learns of a refused answer from its failing writes.
    ::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return 1;
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    std::thread writer([&] {
        {
            Answer out(ends[1]);
            answer.write(out, answer.count);
        }
        ::close(ends[1]);
    });
    Result result;
    const double before = bench::StatusMB("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    {
        zolt::worker::PipeSource pipe(ends[0], start + std::chrono::hours(1), answer.budget, {});
        CountingSource source(pipe);
        ai_utils::ImportedParts parts;
        result.taken = zolt::worker::ReadImportRecord(source, parts).empty();
        result.read_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ::close(ends[0]);
        writer.join();
        result.answer_mb = static_cast<double>(source.bytes) / (1 << 20);
        result.read_peak_mb = bench::StatusMB("VmHWM:") - before;
        if (answer.copy && result.taken) {
            for (double* seconds : {&result.copy_seconds, &result.copy_again_seconds}) {
                const auto copy_start = std::chrono::steady_clock::now();
                zolt::Skeleton copy;
                parts.skeletons.at(0).CopyTo(copy);
                *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - copy_start).count();
            }
        }
    }
    result.peak_mb = bench::StatusMB("VmHWM:") - before;
    std::ofstream(report) << result.answer_mb << ' ' << result.peak_mb << ' ' << result.read_peak_mb << ' '
                          << result.read_seconds << ' ' << result.copy_seconds << ' '
                          << result.copy_again_seconds << ' ' << result.taken << '\n';
    return 0;
}

void BM_Answer(benchmark::State& state, const Case& answer)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string report =
        (std::filesystem::temp_directory_path() / ("zolt_import_answer_bench_" + std::to_string(getpid()))).string();
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--measure"),
                        const_cast<char*>(answer.name), const_cast<char*>(report.c_str()), nullptr};
        pid_t pid = 0;
        int status = 0;
        Result result;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
            !(std::ifstream(report) >> result.answer_mb >> result.peak_mb >> result.read_peak_mb >>
              result.read_seconds >> result.copy_seconds >> result.copy_again_seconds >> result.taken)) {
            state.SkipWithError("the measuring process failed");
            break;
        }
        state.SetIterationTime(result.read_seconds + result.copy_seconds);
        state.counters["answer_MB"] = result.answer_mb;
        state.counters["host_peak_MB"] = result.peak_mb;
        state.counters["peak_per_byte"] = result.peak_mb / result.answer_mb;
        state.counters["read_peak_per_byte"] = result.read_peak_mb / result.answer_mb;
        state.counters["taken"] = result.taken ? 1 : 0;
        state.counters["read_s"] = result.read_seconds;
        if (answer.copy) {
            state.counters["copy_s"] = result.copy_seconds;
            state.counters["copy_again_s"] = result.copy_again_seconds;
        }
    }
    std::filesystem::remove(report);
}

}  // namespace

int main(int argc, char** argv)
{
    ulog::InstallHandler(std::make_shared<ulog::IgnorantHandler>(ulog::Type::Critical));
    if (argc == 4 && std::strcmp(argv[1], "--measure") == 0) {
        for (const Case& answer : CASES) {
            if (answer.name == std::string(argv[2])) return Measure(answer, argv[3]);
        }
        return 1;
    }
    for (const Case& answer : CASES) {
        benchmark::RegisterBenchmark(answer.name, BM_Answer, answer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
