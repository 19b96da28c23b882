// A picture file read in this process, as the GPU layer's textures read theirs: what cannot be a picture is
// refused by what it is, and a FIFO in a picture's place at once rather than once a writer comes.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "ScratchFolderTestSupport.h"
#include "WorkerTestSupport.h"
#include "ZOLT/src/io/internal/PictureFile.h"

namespace {

TEST(PictureFileTest, WhatCannotBeAPictureIsRefusedByWhatItIs)
{
    const zolt_test::ScratchFolder scratch("picture_file_refused");
    const std::string fifo = (scratch.Folder() / "fifo.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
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
}

}  // namespace
