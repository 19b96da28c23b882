// What crosses between the host and a reader worker: the codec's values and byte strings, decimal
// numbers, the picture batch and the request on its socket, each against its bounds and cut short,
// transfers that signals interrupt, and the protocol's folder, which stands on the standard library alone.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ZOLT/src/io/internal/DecimalText.h"
#include "ZOLT/src/io/worker/protocol/PictureBatch.h"
#include "ZOLT/src/io/worker/protocol/PipeSink.h"
#include "ZOLT/src/io/worker/protocol/RecordSource.h"
#include "ZOLT/src/io/worker/protocol/WireCodec.h"
#include "ZOLT/src/io/worker/protocol/WorkerRequest.h"

namespace {

namespace wire = zolt::worker::wire;

template <typename T>
std::string Fixed(T value)
{
    wire::Buffer bytes;
    wire::PutFixed(bytes, value);
    return bytes.Bytes();
}

std::string Length(std::uint32_t length) { return Fixed(length); }

// A small message of every primitive: a kind byte, a name, a count and an empty name.
std::string SmallMessage()
{
    wire::Buffer out;
    wire::PutFixed(out, std::uint8_t{7});
    wire::PutString(out, "abc");
    wire::PutFixed(out, std::uint64_t{0x0102030405060708u});
    wire::PutString(out, "");
    return out.Bytes();
}

// Takes the small message back; true when the whole of it read.
template <class In>
bool TakeSmallMessage(In& in)
{
    std::uint8_t kind = 0;
    std::string name = "left";
    std::uint64_t count = 0;
    std::string empty = "left";
    if (!wire::TakeFixed(in, kind) || wire::TakeString(in, name, 16) != wire::Taken::Whole ||
        !wire::TakeFixed(in, count) || wire::TakeString(in, empty, 16) != wire::Taken::Whole) {
        return false;
    }
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(name, "abc");
    EXPECT_EQ(count, 0x0102030405060708u);
    EXPECT_EQ(empty, "");
    return true;
}

// A source that hands out at most `step` bytes a call, as a pipe may, and records the largest ask.
class TricklingSource : public zolt::worker::RecordSource {
public:
    TricklingSource(std::string bytes, std::size_t step) : bytes_(std::move(bytes)), step_(step) {}
    std::size_t Read(void* data, std::size_t size) override
    {
        largest_ask_ = std::max(largest_ask_, size);
        const std::size_t taken = std::min({size, step_, bytes_.size() - position_});
        std::memcpy(data, bytes_.data() + position_, taken);
        position_ += taken;
        return taken;
    }
    std::size_t LargestAsk() const { return largest_ask_; }

private:
    std::string bytes_;
    std::size_t step_;
    std::size_t position_ = 0;
    std::size_t largest_ask_ = 0;
};

TEST(WireCodecTest, AMessageCutAtAnyByteIsRefused)
{
    const std::string message = SmallMessage();
    for (std::size_t size = 0; size <= message.size(); ++size) {
        SCOPED_TRACE("cut at " + std::to_string(size));
        const bool whole = size == message.size();
        wire::BufferReader buffer(std::string_view(message).substr(0, size));
        EXPECT_EQ(TakeSmallMessage(buffer), whole);
        if (whole) {
            EXPECT_TRUE(buffer.AtEnd());
        }
        TricklingSource pipe(message.substr(0, size), 3);
        EXPECT_EQ(TakeSmallMessage(pipe), whole);
    }
}

TEST(WireCodecTest, StringsAreBoundedByTheirMaximumAndByTheBytesPresent)
{
    const struct {
        const char* name;
        std::string bytes;
        std::size_t max;
        wire::Taken taken;
        std::string text;
    } cases[] = {
        {"empty", Length(0), 0, wire::Taken::Whole, ""},
        {"at its maximum", Length(4) + "abcd", 4, wire::Taken::Whole, "abcd"},
        {"one past its maximum", Length(5) + "abcde", 4, wire::Taken::TooLong, ""},
        {"the largest length past a maximum", Length(UINT32_MAX), 1 << 20, wire::Taken::TooLong, ""},
        {"a length past the bytes present", Length(5) + "abcd", 16, wire::Taken::Cut, ""},
        {"a length cut short", Length(5).substr(0, 3), 16, wire::Taken::Cut, ""},
        {"the largest length over a few bytes", Length(UINT32_MAX) + "abc", UINT32_MAX, wire::Taken::Cut, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "left";
        wire::BufferReader buffer(c.bytes);
        EXPECT_EQ(wire::TakeString(buffer, text, c.max), c.taken);
        EXPECT_EQ(text, c.text);
        // Through a stream, whose length is unknown: the bytes are asked for a piece at a time, so that a
        // length that lies holds no more memory than a piece beyond what came.
        TricklingSource pipe(c.bytes, 1000);
        text = "left";
        EXPECT_EQ(wire::TakeString(pipe, text, c.max), c.taken);
        EXPECT_EQ(text, c.text);
        EXPECT_LE(pipe.LargestAsk(), wire::STRING_PIECE);
    }
    // A length past the maximum says what it claimed.
    const std::string claim = Length(70000);
    wire::BufferReader buffer(claim);
    std::uint32_t length = 0;
    EXPECT_EQ(wire::TakeLength(buffer, length, 65536), wire::Taken::TooLong);
    EXPECT_EQ(length, 70000u);
}

TEST(WireCodecTest, StringsLongerThanTheirMaximumAreWrittenCut)
{
    const struct {
        std::size_t size;
        std::size_t max;
        std::size_t written;
    } cases[] = {{0, 4, 0}, {4, 4, 4}, {5, 4, 4}, {100000, 65536, 65536}, {3, UINT32_MAX, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, at most " + std::to_string(c.max));
        wire::Buffer out;
        wire::PutString(out, std::string(c.size, 'x'), c.max);
        wire::BufferReader in(out.Bytes());
        std::string text;
        ASSERT_EQ(wire::TakeString(in, text, c.max), wire::Taken::Whole);
        EXPECT_EQ(text, std::string(c.written, 'x'));
        EXPECT_TRUE(in.AtEnd());
    }
}

// A source that once claims to have given more than it was asked: believing it would write the next
// bytes past the caller's room.
class BoastingSource : public zolt::worker::RecordSource {
public:
    std::size_t Read(void* data, std::size_t size) override
    {
        static_cast<char*>(data)[0] = 'x';
        return boasted_++ == 0 ? size + 1 : size;
    }

private:
    int boasted_ = 0;
};

TEST(WireCodecTest, ASourceEndsAReadWhenItEndsOrBoasts)
{
    TricklingSource ending("abc", 1);
    char bytes[4] = {};
    EXPECT_FALSE(ending.ReadAll(bytes, 4));
    TricklingSource trickling("abcd", 1);
    ASSERT_TRUE(trickling.ReadAll(bytes, 4));
    EXPECT_EQ(std::string(bytes, 4), "abcd");
    char room[8] = {};
    BoastingSource boasting;
    EXPECT_FALSE(boasting.ReadAll(room, 4));
    EXPECT_EQ(room[5], 0);
}

TEST(WireCodecTest, DecimalNumbersAreDigitsWithinTheirType)
{
    const struct {
        const char* text;
        bool reads;
        std::uint64_t value;
    } cases[] = {
        {"0", true, 0},
        {"007", true, 7},
        {"18446744073709551615", true, std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1a", false, 0},
        {"0x10", false, 0},
        {"1.5", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        std::uint64_t value = 42;
        EXPECT_EQ(zolt::io::ParseDecimal(c.text, value), c.reads);
        EXPECT_EQ(value, c.reads ? c.value : 42u);
        std::uint64_t back = 0;
        EXPECT_TRUE(zolt::io::ParseDecimal(wire::WriteDecimal(c.value), back));
        EXPECT_EQ(back, c.value);
    }
}

TEST(WireCodecTest, PictureBatchesReadBackOrSayWhatIsWrong)
{
    zolt::worker::PictureBatch batch;
    batch.budget = 123456789012345u;
    batch.names = {"/models/a.png", "b.tga", ""};
    batch.sizes = {270448, 0, UINT64_MAX};
    zolt::worker::PictureBatch read;
    ASSERT_EQ(read.FromText(batch.ToText()), "");
    EXPECT_EQ(read.budget, batch.budget);
    EXPECT_EQ(read.names, batch.names);
    EXPECT_EQ(read.sizes, batch.sizes);
    batch.budget = zolt::worker::PictureBatch::UNLIMITED;
    ASSERT_EQ(read.FromText(batch.ToText()), "");
    EXPECT_EQ(read.budget, zolt::worker::PictureBatch::UNLIMITED);

    const std::string no_budget = "the pictures' budget does not read";
    const std::string no_size = "a picture's size does not read";
    const struct {
        const char* name;
        std::string text;
        std::string problem;
    } cases[] = {
        {"no names", std::string("5\0", 2), ""},
        {"nothing", "", no_budget},
        {"an empty budget", std::string("\0a\0", 3), no_budget},
        {"a signed budget", std::string("-5\0a\0", 5), no_budget},
        {"a budget past 64 bits", std::string("18446744073709551616\0", 21), no_budget},
        {"a budget with a space", std::string(" 5\0", 3), no_budget},
        {"a budget not ended", "5", "a picture's name is not ended"},
        {"a name not ended", std::string("5\0" "1\0a.png", 9), "a picture's name is not ended"},
        {"one picture", std::string("5\0" "1\0a.png\0", 10), ""},
        {"a size without its name", std::string("5\0" "1\0", 4), "a picture's name is missing"},
        {"a name without its size", std::string("5\0a.png\0", 8), no_size},
        {"a signed size", std::string("5\0-1\0a.png\0", 11), no_size},
        {"an empty size", std::string("5\0\0a.png\0", 9), no_size},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read.FromText(c.text), c.problem);
    }
}

// A connected pair of sockets as the host and its worker hold them.
class RequestSocket : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0); }
    void TearDown() override
    {
        for (int end : ends_) {
            if (end >= 0) ::close(end);
        }
    }

    // Writes the bytes from another thread (they may fill the socket), ends the host's side and reads.
    std::string ReceiveBytes(const std::string& bytes, zolt::worker::WorkerRequest& request)
    {
        std::thread host([&] {
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t sent = ::send(ends_[0], bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                if (sent <= 0) break;
                done += static_cast<std::size_t>(sent);
            }
            ::shutdown(ends_[0], SHUT_WR);
        });
        const std::string problem = request.Receive(ends_[1]);
        // Bytes past what was taken are refused to the host, which then stops.
        ::close(ends_[1]);
        ends_[1] = -1;
        host.join();
        return problem;
    }

    int ends_[2] = {-1, -1};
};

TEST_F(RequestSocket, RequestsArriveWithTheirFilesOneAtATime)
{
    int pipe_ends[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    zolt::worker::WorkerRequest first;
    first.kind = zolt::worker::WorkerRequest::Kind::DecodePictures;
    first.text = std::string("7\0a.png\0", 8);
    first.files = {pipe_ends[0], pipe_ends[1]};
    zolt::worker::WorkerRequest second;
    second.file_type = 4;
    second.model_bytes = (std::uint64_t(1) << 40) + 3;
    second.text = "/models/duck.dae";
    ASSERT_TRUE(first.Send(ends_[0]));
    ASSERT_TRUE(second.Send(ends_[0]));
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);

    zolt::worker::WorkerRequest read;
    ASSERT_EQ(read.Receive(ends_[1]), "");
    EXPECT_EQ(read.kind, first.kind);
    EXPECT_EQ(read.text, first.text);
    ASSERT_EQ(read.files.size(), 2u);
    // The files are the pipe's ends, open in this process and closed on exec.
    EXPECT_EQ(::write(read.files[1], "x", 1), 1);
    char byte = 0;
    EXPECT_EQ(::read(read.files[0], &byte, 1), 1);
    for (int fd : read.files) {
        EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        ::close(fd);
    }
    ASSERT_EQ(read.Receive(ends_[1]), "");
    EXPECT_EQ(read.kind, second.kind);
    EXPECT_EQ(read.file_type, second.file_type);
    EXPECT_EQ(read.model_bytes, second.model_bytes);
    EXPECT_EQ(read.text, second.text);
    EXPECT_TRUE(read.files.empty());
}

// A request carries a worker's part of a batch: one of more files is refused whole, and one of the most
// arrives with all of them.
TEST_F(RequestSocket, ARequestCarriesAtMostItsMostFiles)
{
    int pipe_ends[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    for (const std::size_t count : {zolt::worker::MAX_REQUEST_FILES + 1, zolt::worker::MAX_REQUEST_FILES}) {
        SCOPED_TRACE(count);
        zolt::worker::WorkerRequest sent;
        sent.kind = zolt::worker::WorkerRequest::Kind::DecodePictures;
        sent.files.assign(count, pipe_ends[0]);
        const bool fits = count <= zolt::worker::MAX_REQUEST_FILES;
        ASSERT_EQ(sent.Send(ends_[0]), fits);
        if (!fits) continue;
        zolt::worker::WorkerRequest read;
        ASSERT_EQ(read.Receive(ends_[1]), "");
        EXPECT_EQ(read.files.size(), count);
        for (int fd : read.files) ::close(fd);
    }
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

TEST_F(RequestSocket, RequestsThatDoNotReadSayWhy)
{
    const std::string kind(1, '\1');
    // The kind, the file type (an OBJ's) and the model's size.
    const std::string size = Fixed(std::uint64_t(105));
    const std::string head = kind + std::string(1, '\3') + size;
    const std::string cut = "the request is cut short";
    const std::string wrong_length = "the request has a wrong length";
    const std::uint32_t max = static_cast<std::uint32_t>(zolt::worker::MAX_REQUEST_TEXT);
    const struct {
        const char* name;
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"nothing", "", zolt::worker::NO_REQUEST},
        {"a kind alone", kind, cut},
        {"a size cut short", kind + std::string(1, '\3') + size.substr(0, 7), cut},
        {"no length", head, cut},
        {"a length cut short", head + Length(3).substr(0, 2), cut},
        {"a text cut short", head + Length(3) + "ab", cut},
        {"a text of the longest length", head + Length(max) + std::string(max, 'x'), ""},
        {"a text one past the longest", head + Length(max + 1) + std::string(max + 1, 'x'), wrong_length},
        {"the largest length", head + Length(UINT32_MAX), wrong_length},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        zolt::worker::WorkerRequest request;
        EXPECT_EQ(ReceiveBytes(c.bytes, request), c.problem);
        if (c.problem.empty()) {
            EXPECT_EQ(request.file_type, 3);
            EXPECT_EQ(request.model_bytes, 105u);
            EXPECT_EQ(request.text.size(), zolt::worker::MAX_REQUEST_TEXT);
        }
    }
}

TEST(RequestSocketDeathTest, DescriptorsPastTheOpenFileLimitRefuseTheRequest)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto receive_at_the_limit = [] {
        int ends[2];
        int pipe_ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 || ::pipe2(pipe_ends, O_CLOEXEC) != 0) {
            return 2;
        }
        zolt::worker::WorkerRequest sent;
        sent.files = {pipe_ends[0], pipe_ends[1]};
        if (!sent.Send(ends[0])) return 3;
        // No descriptor is free below the limit: the system drops those the request carries.
        const int free_fd = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
        ::close(free_fd);
        rlimit former{};
        ::getrlimit(RLIMIT_NOFILE, &former);
        const rlimit limit{static_cast<rlim_t>(free_fd), former.rlim_max};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 4;
        zolt::worker::WorkerRequest received;
        const std::string problem = received.Receive(ends[1]);
        ::setrlimit(RLIMIT_NOFILE, &former);
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 0;
    };
    EXPECT_EXIT(std::exit(receive_at_the_limit()), ::testing::ExitedWithCode(0),
                "the open-file limit is too low to take the model's files");
}

// Signals sent again and again to this thread while it waits in a transfer, with a handler that does
// not restart the interrupted call, as a host's own handlers may be set.
class Interruptions {
public:
    Interruptions() : target_(::pthread_self())
    {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &former_);
        sender_ = std::thread([this] {
            while (!stop_) {
                ::pthread_kill(target_, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    }
    ~Interruptions()
    {
        stop_ = true;
        sender_.join();
        ::sigaction(SIGUSR1, &former_, nullptr);
    }

private:
    pthread_t target_;
    struct sigaction former_ {};
    std::atomic<bool> stop_{false};
    std::thread sender_;
};

// A reader that is slow to start, so that the writer waits in its calls.
std::size_t DrainSlowly(int fd)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::vector<char> piece(64 * 1024);
    std::size_t total = 0;
    while (true) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got <= 0) return total;
        total += static_cast<std::size_t>(got);
        if (total % (1 << 20) < piece.size()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(WireTransferTest, SignalsInterruptNoTransfer)
{
    // Through the pipe: a buffered piece, an array written as it lies and one lent to the pipe.
    {
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        const std::vector<char> small(512 * 1024, 's');
        const std::vector<char> large(8 << 20, 'l');
        std::size_t drained = 0;
        std::thread reader([&] { drained = DrainSlowly(ends[0]); });
        bool written = false;
        {
            Interruptions interruptions;
            zolt::worker::PipeSink sink(ends[1]);
            written = sink.Write(small.data(), small.size()) && sink.Write(large.data(), large.size()) &&
                      sink.Write(small.data(), small.size()) && sink.Flush() &&
                      sink.Lend(large.data(), large.size());
        }
        ::close(ends[1]);
        reader.join();
        ::close(ends[0]);
        EXPECT_TRUE(written);
        EXPECT_EQ(drained, 2 * small.size() + 2 * large.size());
    }
    // Over the request's socket: sent to a slow reader, and received from a slow writer (in the bytes a
    // request is made of). The socket is
    // small, so that the request crosses in many pieces, each waited for; the sender finds it full
    // already, so that it waits from the request's first bytes on.
    for (const bool sending : {true, false}) {
        SCOPED_TRACE(sending ? "sending" : "receiving");
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        const int room = 4096;
        for (int end : ends) ::setsockopt(end, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        const char filler = 'f';
        while (sending && ::send(ends[0], &filler, 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1) {
        }
        zolt::worker::WorkerRequest request;
        request.model_bytes = 7;
        request.text = std::string(256 * 1024, 't');
        bool sent = false;
        std::string arrived;
        zolt::worker::WorkerRequest received;
        std::string problem;
        std::thread other([&] {
            if (!sending) {
                wire::Buffer bytes;
                wire::PutFixed(bytes, std::uint8_t{1});
                wire::PutFixed(bytes, std::uint8_t{0});
                wire::PutFixed(bytes, request.model_bytes);
                wire::PutString(bytes, request.text);
                for (std::size_t done = 0; done < bytes.Bytes().size(); done += 4096) {
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                    const std::size_t piece = std::min<std::size_t>(4096, bytes.Bytes().size() - done);
                    const ssize_t written = ::send(ends[0], bytes.Bytes().data() + done, piece, MSG_NOSIGNAL);
                    if (written != static_cast<ssize_t>(piece)) return;
                }
                sent = true;
                return;
            }
            std::vector<char> piece(4096);
            while (true) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                const ssize_t got = ::recv(ends[1], piece.data(), piece.size(), 0);
                if (got <= 0) return;
                arrived.append(piece.data(), static_cast<std::size_t>(got));
            }
        });
        {
            Interruptions interruptions;
            if (sending) sent = request.Send(ends[0]);
            else problem = received.Receive(ends[1]);
        }
        ::shutdown(ends[sending ? 0 : 1], SHUT_RDWR);
        other.join();
        ::close(ends[0]);
        ::close(ends[1]);
        EXPECT_TRUE(sent);
        EXPECT_EQ(problem, "");
        if (sending) {
            // The request as it was sent, after the filler.
            wire::BufferReader bytes(std::string_view(arrived).substr(std::min(arrived.size(), arrived.find('\1'))));
            std::uint8_t kind = 0;
            std::uint8_t file_type = 0;
            EXPECT_TRUE(wire::TakeFixed(bytes, kind) && kind == 1);
            EXPECT_TRUE(wire::TakeFixed(bytes, file_type) && file_type == 0);
            EXPECT_TRUE(wire::TakeFixed(bytes, received.model_bytes) && received.model_bytes == 7);
            EXPECT_EQ(wire::TakeString(bytes, received.text, zolt::worker::MAX_REQUEST_TEXT), wire::Taken::Whole);
            EXPECT_TRUE(bytes.AtEnd());
        }
        EXPECT_EQ(received.model_bytes, request.model_bytes);
        EXPECT_EQ(received.text, request.text);
    }
}

// Both sides build on the protocol, so nothing of either may cross into it: no data object, decoder, file
// check or log. Its files include their own folder, the base tools (system calls, decimal numbers) and the
// standard library (C++, C and POSIX) only; the base tools include the standard library alone.
TEST(WorkerProtocolTest, IncludesOnlyItselfTheBaseToolsAndTheStandardLibrary)
{
    const std::filesystem::path source =
        std::filesystem::path(NEVO_TEST_DATA_DIR).parent_path().parent_path() / "src";
    const std::string base[] = {"\"ZOLT/src/io/internal/SystemCalls.h\"", "\"ZOLT/src/io/internal/DecimalText.h\""};
    // Each `#include` of the file, with whether it names the standard library or, by its prefix, an allowed one.
    const auto expect_includes = [](const std::filesystem::path& path, const auto& allowed) {
        std::ifstream file(path);
        ASSERT_TRUE(file) << path;
        std::string line;
        while (std::getline(file, line)) {
            if (line.rfind("#include", 0) != 0) continue;
            const std::string named = line.substr(line.find_first_of("\"<"));
            const bool standard =
                named[0] == '<' && (named.find('/') == std::string::npos || named.rfind("<sys/", 0) == 0);
            EXPECT_TRUE(standard || allowed(named)) << path.filename() << ": " << line;
        }
    };
    const std::filesystem::path folder = source / "io/worker/protocol";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        expect_includes(entry.path(), [&](const std::string& named) {
            return named.rfind("\"ZOLT/src/io/worker/protocol/", 0) == 0 ||
                   std::find(std::begin(base), std::end(base), named) != std::end(base);
        });
    }
    for (const std::string& header : base) {
        expect_includes(source.parent_path().parent_path() / header.substr(1, header.size() - 2),
                        [](const std::string&) { return false; });
    }
}

}  // namespace
