#include "ZOLT/src/io/worker/protocol/WorkerRequest.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace zolt::worker {

namespace {

// The head of a request: its kind and the length of its text; the descriptors travel with it.
struct Head {
    std::uint8_t kind;
    std::uint32_t text_size;
} __attribute__((packed));

bool SendAll(int socket, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

bool WorkerRequest::Send(int socket) const
{
    const Head head{static_cast<std::uint8_t>(kind), static_cast<std::uint32_t>(text.size())};
    iovec part{const_cast<Head*>(&head), sizeof head};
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
    ssize_t sent = -1;
    do {
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(sizeof head)) return false;
    return SendAll(socket, text.data(), text.size());
}

std::string WorkerRequest::Receive(int socket)
{
    kind = Kind::ImportModel;
    text.clear();
    files.clear();
    // The head first, alone: the descriptors travel with its first byte, and nothing past this request
    // may be taken (the host may send another once this one is answered).
    Head head{};
    std::size_t have = 0;
    bool cut = false;
    while (have < sizeof head) {
        iovec part{reinterpret_cast<char*>(&head) + have, sizeof head - have};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MAX_REQUEST_FILES)] = {};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::string("the request cannot be read: ") + std::strerror(errno);
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                files.push_back(fd);
            }
        }
        // Descriptors the process may not hold are dropped by the system.
        cut = cut || (message.msg_flags & MSG_CTRUNC) != 0;
        if (got == 0) return have == 0 ? NO_REQUEST : "the request is cut short";
        have += static_cast<std::size_t>(got);
    }
    if (cut) return "the open-file limit is too low to take the model's files";
    if (head.text_size > MAX_REQUEST_TEXT) return "the request has a wrong length";
    text.resize(head.text_size);
    for (std::size_t done = 0; done < text.size();) {
        iovec part{&text[done], text.size() - done};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        const ssize_t got = ::recvmsg(socket, &message, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::string("the request cannot be read: ") + std::strerror(errno);
        if (got == 0) return "the request is cut short";
        done += static_cast<std::size_t>(got);
    }
    kind = static_cast<Kind>(head.kind);
    return {};
}

}  // namespace zolt::worker
