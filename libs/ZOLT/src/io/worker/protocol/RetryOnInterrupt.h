#pragma once
// A system call retried while a signal interrupts it, for the pipes and the request socket that cross
// between a reader worker and its host.

#include <cerrno>

namespace zolt::worker {

// Calls `call` again for as long as it fails with EINTR; its last result otherwise.
template <class Call>
auto RetryOnInterrupt(Call call) -> decltype(call())
{
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR)) return result;
    }
}

}  // namespace zolt::worker
