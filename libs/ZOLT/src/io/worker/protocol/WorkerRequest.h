#pragma once
// What the host asks of a reader worker: the kind of work, the model's file type and size, a text (the path the
// host named, or the picture batch) and the open files it is done on, sent over the worker's socket. Written by the host side of the
// import (zolt::worker::ImportInWorker) and of picture decoding (zolt::worker::DecodePicturesInWorker),
// read by the worker.

#include <cstdint>
#include <string>
#include <vector>

namespace zolt::worker {

struct WorkerRequest {
    // Each kind names what its descriptors are.
    enum class Kind : std::uint8_t {
        // The model, open for reading, and its folder.
        ImportModel = 1,
        // Picture files open for reading, to be decoded (zolt::worker::PictureBatch says what the text is).
        DecodePictures = 2,
    };

    Kind kind = Kind::ImportModel;
    // For a model, its type as the host read it from the name the user gave (a file_types::Type, whose
    // values this layer does not name), which the worker goes by: the file it reads may be named otherwise
    // (a link's target). 0 for pictures.
    std::uint8_t file_type = 0;
    // For a model, its size when the host opened it, which the worker reads it as: the host looked at the
    // open file once, and every reader of the import goes by that one look. 0 for pictures.
    std::uint64_t model_bytes = 0;
    std::string text;
    std::vector<int> files;

    // Sends the request, which tells its own length. False when the worker no longer takes it.
    bool Send(int socket) const;
    // Reads one request, and nothing past it; the descriptors are the caller's. Empty when it read;
    // NO_REQUEST when the socket ended before one began; otherwise what is wrong, in a user's words.
    std::string Receive(int socket);
};

// What Receive says of a socket that ended before any request: the host has nothing (more) to ask.
inline const char* const NO_REQUEST = "no request came";

// Far beyond any path the system opens.
constexpr std::size_t MAX_REQUEST_TEXT = 1 << 20;
// The most descriptors a request carries: one picture worker's part of a batch, which several share.
constexpr std::size_t MAX_REQUEST_FILES = 32;

}  // namespace zolt::worker
