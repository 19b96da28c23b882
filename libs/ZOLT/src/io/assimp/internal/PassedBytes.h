#pragma once
// How far a check running beside a reader has passed a file: the reader waits for the bytes it asks for
// until the check has passed them, and takes none once the check refused the file. Lets Assimp read a text
// PLY file while our check walks further on (AssimpImporter), without a byte reaching it unchecked.

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace ai_utils {

class PassedBytes {
public:
    // The check: every byte before `end` may be read.
    void Pass(std::size_t end);
    // The check's end: the whole file may be read when it is sound, no further byte otherwise.
    void End(bool sound);

    // The reader: waits until every byte before `end` has passed; false when the check refused the file first.
    bool Await(std::size_t end) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::size_t passed_ = 0;
    bool ended_ = false;
    bool sound_ = false;
};

}  // namespace ai_utils
