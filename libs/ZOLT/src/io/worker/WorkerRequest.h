#pragma once
// What the host asks of a model reader worker: the kind of work, a text (the path the host named) and the
// open files it is done on, sent once over the worker's socket, whose writing side the host then shuts
// down. Written by the host side of the import (zolt::worker::ImportInWorker) and of picture decoding
// (zolt::worker::DecodePicturesInWorker), read by the worker.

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
    std::string text;
    std::vector<int> files;

    // Sends the request and shuts the socket's writing side: the worker sees the end of the request
    // whoever else holds the socket. False when the worker no longer takes it.
    bool Send(int socket) const;
    // Reads the one request until the host's end of it; the descriptors are the caller's. Empty when it
    // read; otherwise what is wrong, in a user's words.
    std::string Receive(int socket);
};

// Far beyond any path the system opens.
constexpr std::size_t MAX_REQUEST_TEXT = 1 << 20;
// The most descriptors a request carries: a batch of pictures; more go to the next batch.
constexpr std::size_t MAX_REQUEST_FILES = 32;

}  // namespace zolt::worker
