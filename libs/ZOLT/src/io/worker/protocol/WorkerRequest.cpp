#include "ZOLT/src/io/worker/protocol/WorkerRequest.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

#include "ZOLT/src/io/internal/SystemCalls.h"
#include "ZOLT/src/io/worker/protocol/WireCodec.h"

namespace zolt::worker {

namespace {

// A request is its kind (u8), its file type (u8), the model's size (u64) and its text (a byte string); the
// descriptors travel with its first byte, sent with the head: all but the text's bytes.
constexpr std::size_t HEAD_SIZE = 2 * sizeof(std::uint8_t) + sizeof(std::uint64_t) + sizeof(std::uint32_t);

bool SendAll(int socket, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent =
            system_calls::RetryOnInterrupt([&] { return ::send(socket, bytes, size, MSG_NOSIGNAL); });
        if (sent <= 0) return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// The worker's end of the socket, read exactly as far as asked: nothing past this request may be taken
// (the host may send another once this one is answered). Descriptors are taken while the head is read.
class RequestSocket {
public:
    RequestSocket(int socket, std::vector<int>& files) : socket_(socket), files_(files) {}

    bool ReadAll(void* data, std::size_t size)
    {
        char* bytes = static_cast<char*>(data);
        while (size > 0) {
            iovec part{bytes, size};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MAX_REQUEST_FILES)] = {};
            msghdr message{};
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            if (taking_files_) {
                message.msg_control = control;
                message.msg_controllen = sizeof control;
            }
            const ssize_t got = system_calls::RetryOnInterrupt(
                [&] { return ::recvmsg(socket_, &message, taking_files_ ? MSG_CMSG_CLOEXEC : 0); });
            if (got < 0) error_ = errno;
            if (got <= 0) return false;
            if (taking_files_) TakeFiles(message);
            received_ += static_cast<std::size_t>(got);
            bytes += got;
            size -= static_cast<std::size_t>(got);
        }
        return true;
    }

    void StopTakingFiles() { taking_files_ = false; }
    // Descriptors the process may not hold are dropped by the system.
    bool FilesDropped() const { return files_dropped_; }
    // What stopped a read short, in a user's words.
    std::string Problem() const
    {
        if (error_ != 0) return std::string("the request cannot be read: ") + std::strerror(error_);
        return received_ == 0 ? NO_REQUEST : "the request is cut short";
    }

private:
    void TakeFiles(msghdr& message)
    {
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                files_.push_back(fd);
            }
        }
        files_dropped_ = files_dropped_ || (message.msg_flags & MSG_CTRUNC) != 0;
    }

    int socket_;
    std::vector<int>& files_;
    bool taking_files_ = true;
    bool files_dropped_ = false;
    int error_ = 0;
    std::size_t received_ = 0;
};

}  // namespace

bool WorkerRequest::Send(int socket) const
{
    // No more descriptors than the message's room holds, and than the worker takes.
    if (files.size() > MAX_REQUEST_FILES) return false;
    wire::Buffer request;
    wire::PutFixed(request, static_cast<std::uint8_t>(kind));
    wire::PutFixed(request, file_type);
    wire::PutFixed(request, model_bytes);
    wire::PutString(request, text);
    const std::string& bytes = request.Bytes();
    iovec part{const_cast<char*>(bytes.data()), HEAD_SIZE};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MAX_REQUEST_FILES)] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (!files.empty()) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * files.size());
        cmsghdr* rights = CMSG_FIRSTHDR(&message);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int) * files.size());
        std::memcpy(CMSG_DATA(rights), files.data(), sizeof(int) * files.size());
    }
    const ssize_t sent = system_calls::RetryOnInterrupt([&] { return ::sendmsg(socket, &message, MSG_NOSIGNAL); });
    if (sent != static_cast<ssize_t>(HEAD_SIZE)) return false;
    return SendAll(socket, bytes.data() + HEAD_SIZE, bytes.size() - HEAD_SIZE);
}

std::string WorkerRequest::Receive(int socket)
{
    kind = Kind::ImportModel;
    file_type = 0;
    model_bytes = 0;
    text.clear();
    files.clear();
    RequestSocket in(socket, files);
    std::uint8_t read_kind = 0;
    std::uint32_t size = 0;
    const wire::Taken head =
        wire::TakeFixed(in, read_kind) && wire::TakeFixed(in, file_type) && wire::TakeFixed(in, model_bytes)
            ? wire::TakeLength(in, size, MAX_REQUEST_TEXT)
            : wire::Taken::Cut;
    if (head == wire::Taken::Cut) return in.Problem();
    in.StopTakingFiles();
    if (in.FilesDropped()) return "the open-file limit is too low to take the model's files";
    if (head == wire::Taken::TooLong) return "the request has a wrong length";
    if (!wire::TakeBytes(in, text, size)) return in.Problem();
    kind = static_cast<Kind>(read_kind);
    return {};
}

}  // namespace zolt::worker
