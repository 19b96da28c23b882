// A worker's pipe as the host reads it: an answer arrives as it was written however its bytes fall into
// reads, its large parts read straight into their room, and the bytes allowed bound every read.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PictureRecordTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/worker/host/PictureRecord.h"
#include "ZOLT/src/io/worker/protocol/Frame.h"
#include "ZOLT/src/io/worker/protocol/PipeSource.h"
#include "ZOLT/src/io/worker/protocol/WireCodec.h"

namespace {

using zolt::worker::PipeSource;

// The picture worker's answer for one picture: the answer frame's kind, the record's size and the record.
std::string PictureAnswer(const zolt::pictures::DecodedPicture& picture)
{
    const std::string record = zolt_test::PictureRecordBytes(picture);
    zolt::worker::wire::Buffer answer;
    zolt::worker::wire::PutFixed(answer, zolt::worker::FrameKind::Loaded);
    zolt::worker::wire::PutFixed(answer, static_cast<std::uint64_t>(record.size()));
    answer.Write(record.data(), record.size());
    return answer.Bytes();
}

// A pipe whose reading end does not block, as a worker's is.
struct Pipe {
    int ends[2] = {-1, -1};

    Pipe()
    {
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    }
    ~Pipe()
    {
        for (int end : ends) {
            if (end >= 0) ::close(end);
        }
    }
    void CloseWritingEnd()
    {
        ::close(ends[1]);
        ends[1] = -1;
    }
};

// Writes the bytes up to `split`, waits until the reader has taken them all, then writes the rest and ends
// the pipe: the reader's first reads see exactly the first piece.
void WriteInTwoPieces(Pipe& pipe, const std::string& bytes, std::size_t split)
{
    const auto write_all = [&](const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t wrote = ::write(pipe.ends[1], data, size);
            if (wrote <= 0) return;
            data += wrote;
            size -= static_cast<std::size_t>(wrote);
        }
    };
    write_all(bytes.data(), split);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int left = 1;
    while (::ioctl(pipe.ends[0], FIONREAD, &left) == 0 && left > 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::yield();
    }
    write_all(bytes.data() + split, bytes.size() - split);
    pipe.CloseWritingEnd();
}

// The answer read as the host reads a picture answer: its frame, its size, then the record to the pipe's end.
std::string ReadPictureAnswer(PipeSource& source, std::shared_ptr<zolt::Image>& picture)
{
    zolt::worker::Frame frame;
    std::string problem;
    if (!zolt::worker::ReadFrame(source, frame, problem)) return problem;
    if (frame.kind != zolt::worker::FrameKind::Loaded) return "not a picture";
    std::uint64_t size = 0;
    if (!zolt::worker::wire::TakeFixed(source, size)) return "no size";
    return zolt::worker::ReadPictureRecord(source, picture);
}

// Every way the answer's first bytes (its frame, size and sides) can fall into reads, and pieces that end
// around the read-ahead and the direct reads and just before the end.
TEST(PipeSourceTest, AnAnswerSplitAnywhereArrivesAsWritten)
{
    // More pixel bytes than the read-ahead holds: most of them take a direct read.
    const zolt::pictures::DecodedPicture decoded = zolt_test::PatternedPicture(160, 200, 3);
    const std::string answer = PictureAnswer(decoded);
    std::vector<std::size_t> splits;
    for (std::size_t split = 1; split <= 40; ++split) splits.push_back(split);
    for (const std::size_t size : {PipeSource::DIRECT_READ, PipeSource::READ_AHEAD}) {
        for (const std::size_t split : {size - 1, size, size + 1}) splits.push_back(split);
    }
    splits.push_back(answer.size() - 1);
    for (const std::size_t split : splits) {
        SCOPED_TRACE(split);
        Pipe pipe;
        std::thread writer([&] { WriteInTwoPieces(pipe, answer, split); });
        PipeSource source(pipe.ends[0], std::chrono::steady_clock::now() + std::chrono::seconds(20));
        std::shared_ptr<zolt::Image> picture;
        const std::string problem = ReadPictureAnswer(source, picture);
        writer.join();
        ASSERT_EQ(problem, "");
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->GetWidth(), decoded.width);
        ASSERT_EQ(picture->GetHeight(), decoded.height);
        const std::uint8_t* bytes = decoded.pixels.get();
        for (int y = 0; y < decoded.height; y += 7) {
            for (int x = 0; x < decoded.width; ++x) {
                const std::uint8_t* pixel = bytes + (static_cast<std::size_t>(y) * decoded.width + x) * 3;
                ASSERT_EQ(picture->GetPixel(x, y), zolt::Color4b(pixel[0], pixel[1], pixel[2], 0))
                    << "pixel (" << x << ", " << y << ")";
            }
        }
    }
}

// A writer that sends more than the bytes allowed is cut off there, whether the reader takes its bytes in
// small reads through the read-ahead or in large ones straight into its room: it is never handed more.
TEST(PipeSourceTest, TheBytesAllowedBoundSmallAndDirectReadsAlike)
{
    constexpr std::uint64_t ALLOWED = 100000;
    const std::string sent(ALLOWED + 1, 'x');
    for (const std::size_t read_size : {std::size_t(1000), PipeSource::DIRECT_READ, std::size_t(4 * ALLOWED)}) {
        SCOPED_TRACE(read_size);
        Pipe pipe;
        ASSERT_EQ(::write(pipe.ends[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
        pipe.CloseWritingEnd();
        PipeSource source(pipe.ends[0], std::chrono::steady_clock::now() + std::chrono::seconds(10), ALLOWED, {});
        std::vector<char> room(read_size);
        std::uint64_t handed = 0;
        for (std::size_t got = 1; got > 0;) {
            got = source.Read(room.data(), room.size());
            handed += got;
        }
        EXPECT_LE(handed, ALLOWED);
        EXPECT_TRUE(source.TooLarge());
        EXPECT_FALSE(source.HasMore());
    }
}

// The deadline bounds the time spent waiting for the writer. Time the reader spends on its own work between
// reads moves it; time it spends waiting for the writer itself, watching several pipes at once as the
// picture host does, does not: a worker that hangs is ended at its time, not at twice it.
TEST(PipeSourceTest, OnlyTheReadersOwnWorkMovesTheDeadline)
{
    struct Case {
        const char* what;
        bool waiting_for_the_writer;
        bool reads_the_late_byte;
    };
    const Case cases[] = {
        {"the reader worked on what it read", false, true},
        {"the reader waited for the writer", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pipe pipe;
        ASSERT_EQ(::write(pipe.ends[1], "a", 1), 1);
        PipeSource source(pipe.ends[0], std::chrono::steady_clock::now() + std::chrono::milliseconds(200),
                          UINT64_MAX, {});
        char byte = 0;
        ASSERT_EQ(source.Read(&byte, 1), 1u);
        if (c.waiting_for_the_writer) source.Waiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_EQ(::write(pipe.ends[1], "b", 1), 1);
        EXPECT_EQ(source.Read(&byte, 1), c.reads_the_late_byte ? 1u : 0u);
        EXPECT_EQ(source.TimedOut(), !c.reads_the_late_byte);
    }
}

}  // namespace
