#pragma once
// Work on a thread of its own while the caller goes on, for the large walks of an import that need nothing
// of each other (a check beside Assimp's reading, the halves of a motion, marking beside numbering, faces
// beside points). Used by the Assimp import bridge.

#include <exception>
#include <functional>
#include <thread>

namespace ai_utils {

class WorkBeside {
public:
    // Starts the work; where no thread can be started (a host at its process limit, say), does it here
    // and now.
    explicit WorkBeside(std::function<void()> work);
    WorkBeside(const WorkBeside&) = delete;
    WorkBeside& operator=(const WorkBeside&) = delete;
    // Waits for the work; what it threw is dropped, as the caller is leaving by an exception of its own
    // or did not ask.
    ~WorkBeside();

    // Waits for the work, and throws what it threw.
    void Wait();

private:
    void Run();

    std::function<void()> work_;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace ai_utils
