#pragma once
// How the import path keeps what it holds for the whole process (the spare workers, the model reader's
// folder), so that a host may fork without exec and call exit() from any thread while others import:
// - it is made as the library loads, before any thread of the host's runs, never at first use: a child
//   forked while another thread was making a function-local static would wait for ever on the half-made one;
// - it is never destroyed (Lasting): exit() runs the destructors of statics while other threads may still
//   be importing, and those must find it whole until the process ends;
// - every lock it holds is taken around each fork (OnFork), so that a child finds none of them held by a
//   thread it does not have, and nothing half changed.
// The log of utils keeps the same rule for its own lock.

#include <new>
#include <utility>

namespace zolt::io {

// A T for a namespace-scope variable: made with the library as it loads, never destroyed.
template <typename T>
union Lasting {
    template <typename... Arguments>
    explicit Lasting(Arguments&&... arguments) : value(std::forward<Arguments>(arguments)...) {}
    ~Lasting() {}
    Lasting(const Lasting&) = delete;
    Lasting& operator=(const Lasting&) = delete;

    T value;
};

// Functions run around every fork of this process: `prepare` before it in the parent (in the reverse order
// of their adding), `parent` and `child` after it (in the order of their adding).
struct ForkHandlers {
    void (*prepare)();
    void (*parent)();
    void (*child)();
};

// Adds handlers to the library's one registration with the system; for namespace-scope initialisers only,
// as the library loads. False when the library's room for them is full.
bool OnFork(const ForkHandlers& handlers);

}  // namespace zolt::io
