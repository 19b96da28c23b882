#pragma once
// Small forms of system calls that the file readers and the workers (models' readers and pictures'
// decoders) share: a call retried while a signal interrupts it, and descriptors kept clear of the standard
// streams. Used by the worker protocol's pipes and socket, the workers' host side, their program and the
// files they open. A base of every layer: it includes the standard library alone.

#include <cerrno>

namespace zolt::system_calls {

// Calls `call` again for as long as it fails with EINTR; its last result otherwise.
template <class Call>
auto RetryOnInterrupt(Call call) -> decltype(call())
{
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR)) return result;
    }
}

// The descriptor moved above the standard ones and closed on exec (the one given is closed), or as it is
// when it lies there already or is -1: a host started with 0, 1 or 2 closed gets them from its next open,
// and a worker's pipe or file there would take the host's own output.
int AboveStandardStreams(int fd);

}  // namespace zolt::system_calls
