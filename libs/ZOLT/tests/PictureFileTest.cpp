// A picture file read in this process, as the GPU layer's textures read theirs: what cannot be a picture is
// refused by what it is without being opened, and a FIFO in a picture's place at once rather than once a
// writer comes.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ScratchFolderTestSupport.h"
#include "WorkerTestSupport.h"
#include "ZOLT/src/io/internal/PictureFile.h"

namespace {

TEST(PictureFileTest, WhatCannotBeAPictureIsRefusedByWhatItIs)
{
    const zolt_test::ScratchFolder scratch("picture_file_refused");
    const std::string fifo = (scratch.Folder() / "fifo.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const zolt_test::FileOpenings fifo_openings(fifo);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {fifo, "is not a regular file but a FIFO"},
        {"/dev/null", "is not a regular file but a character device"},
        {scratch.Folder("folder.png").string(), "is not a regular file but a folder"},
        {"/proc/self/environ", "lies on the kernel's proc file system, which holds no pictures"},
        {(scratch.Folder() / "missing.png").string(), std::string("cannot be opened: ") + std::strerror(ENOENT)},
        {scratch.Write("empty.png", ""), "holds no bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // In a child with a watchdog: a FIFO opened to be read would wait for a writer that never comes.
        EXPECT_EQ(zolt_test::TextFromChild([&] {
                      std::string reason;
                      const zolt::pictures::PictureBytes bytes = zolt::pictures::ReadPictureFile(c.path, reason);
                      return bytes.empty() ? reason : std::string("read");
                  }),
                  c.reason);
    }
    EXPECT_EQ(fifo_openings.Count(), 0);
}

// What is read is the file the look weighed, whatever its name leads to by then: the path descriptor looked
// at is reopened. A host without the kernel's process files opens the name again, and reads it only while
// it is the file looked at.
TEST(PictureFileTest, TheFileReadIsTheFileLookedAt)
{
    const zolt_test::ScratchFolder scratch("picture_file_looked_at");
    const std::string looked_at = scratch.Write("looked_at.png", "the file looked at");
    const std::string other = scratch.Write("other.png", "another file");
    // Opens the file looked at as a path, and `for_reading` to be read.
    const auto read_with = [&](const std::string& for_reading) {
        zolt::pictures::PictureFileLook look;
        const int fd = zolt::pictures::OpenLookedAtPicture(
            [&](zolt::pictures::OpenFor purpose) {
                const std::string& path = purpose == zolt::pictures::OpenFor::Looking ? looked_at : for_reading;
                return ::open(path.c_str(), zolt::pictures::OpenFlags(purpose));
            },
            look);
        if (fd < 0) return look.reason.empty() ? std::string("not opened: ") + std::strerror(errno) : look.reason;
        std::string reason;
        const zolt::pictures::PictureBytes bytes = zolt::pictures::ReadPictureStart(fd, look.size, SIZE_MAX, reason);
        ::close(fd);
        return std::string(bytes.begin(), bytes.end()) + reason;
    };
    const auto without_process_files = [&](const std::string& for_reading) {
        return zolt_test::TextFromChild([&] {
            return zolt_test::WithoutProcessFiles() ? read_with(for_reading) : std::string("/proc stays");
        });
    };
    const struct {
        const char* name;
        std::string outcome;
        std::string expected;
    } cases[] = {
        {"the same name", read_with(looked_at), "the file looked at"},
        {"the name replaced", read_with(other), "the file looked at"},
        {"without /proc, the same name", without_process_files(looked_at), "the file looked at"},
        {"without /proc, the name replaced", without_process_files(other), "was replaced while it was opened"},
        {"without /proc, the name gone", without_process_files(scratch.Folder().string() + "/gone.png"),
         std::string("not opened: ") + std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.outcome == "/proc stays") continue;
        EXPECT_EQ(c.outcome, c.expected);
    }
}

}  // namespace
