#pragma once
// Reads a picture file whole for PictureDecoding: zolt::Image and qor's textures open picture files with
// it, so both refuse the same files (missing ones, pipes, devices, the kernel's own files, files too large
// to be a picture). The picture worker's host looks at the files it hands over with it too.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ZOLT/src/detail/DefaultInitAllocator.h"

namespace zolt::pictures {

// A picture file's bytes, read into room that is not filled with zeros first.
using PictureBytes = std::vector<std::uint8_t, internal::DefaultInitAllocator<std::uint8_t>>;

// The most bytes a picture file may hold: more than any picture within the pixel limit takes, even
// stored uncompressed.
constexpr std::uint64_t MAX_FILE_BYTES = std::uint64_t(1) << 30;

// What one look at an open file tells of it as a picture file.
struct PictureFileLook {
    // Why it cannot be a picture file, as the end of a sentence naming it: what it is when it is no regular
    // file ("is not a regular file but a FIFO"), or the file system of the kernel's own it lies on (/proc,
    // /sys and their kind, whose files hold the state of processes and of the system, the opener's own);
    // empty for a regular file of an ordinary file system.
    std::string reason;
    // The bytes it holds, and those it takes on disk (fewer for a sparse file).
    std::uint64_t size = 0;
    std::uint64_t stored = 0;
};

// Looks at the open file once. The descriptor stays the caller's; it may be a path descriptor (O_PATH).
PictureFileLook LookAtPictureFile(int descriptor);

// How a picture file's name is opened: as a path only (O_PATH), which opens nothing of the file itself, so
// no device's driver, FIFO or kernel file answers; or for reading, without blocking on a FIFO and without
// taking a terminal as the process's own.
enum class OpenFor { Looking, Reading };
// The flags of open(2) for each.
int OpenFlags(OpenFor purpose);

// Opens for reading the picture file `open` names, once one look finds it may be a picture file: the name
// is opened as a path and looked at, and only a regular file of an ordinary file system is then opened for
// reading, that very file. `open` gives a descriptor, or -1 with errno set. Without the kernel's process
// files to reopen the looked-at file by, it is opened by name again and read only while it is the same
// file. -1 when it cannot be read: `look.reason` then says why it cannot be a picture file, or is empty and
// errno holds the system's error.
int OpenLookedAtPicture(const std::function<int(OpenFor)>& open, PictureFileLook& look);

// The file's bytes. On failure, empty, with `reason` saying why ("cannot be opened: ...").
PictureBytes ReadPictureFile(const std::string& path, std::string& reason);
// The first `count` bytes at most of a regular file already open and looked at (the picture worker gets its
// files open, with the sizes its host found), `file_size` bytes long: refused as ReadPictureFile refuses a
// file too large to be a picture. The descriptor stays the caller's.
PictureBytes ReadPictureStart(int descriptor, std::uint64_t file_size, std::size_t count, std::string& reason);
// Goes on after the `bytes` ReadPictureStart read, up to `file_size`: the same file, whose first bytes are
// not read again. On failure, `bytes` are empty, with `reason` saying why.
void ReadPictureRest(int descriptor, std::uint64_t file_size, PictureBytes& bytes, std::string& reason);

}  // namespace zolt::pictures
