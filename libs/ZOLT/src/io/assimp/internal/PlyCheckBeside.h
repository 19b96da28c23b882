#pragma once
// The check of a text PLY file on a thread of its own while Assimp reads the file: Assimp takes the file's
// bytes only as far as the check has passed them (PassedBytes), so the check stays in front of every byte
// Assimp reads, and the reading no longer waits for the whole walk. Used by zolt::AssimpImporter.

#include <memory>
#include <string>
#include <vector>

#include "ZOLT/src/io/assimp/internal/PassedBytes.h"
#include "ZOLT/src/io/assimp/internal/PlyHeader.h"
#include "ZOLT/src/io/assimp/internal/WorkBeside.h"

namespace zolt::io {
class MappedFile;
}  // namespace zolt::io

namespace ai_utils {

class PlyCheckBeside {
public:
    // Starts the check of the mapped text PLY file whose header reads as `header`; where no thread can be
    // started, the check runs here and now.
    PlyCheckBeside(std::unique_ptr<zolt::io::MappedFile> file, PlyHeader header);
    PlyCheckBeside(const PlyCheckBeside&) = delete;
    PlyCheckBeside& operator=(const PlyCheckBeside&) = delete;

    // How far Assimp may read the file.
    const PassedBytes& Passed() const { return passed_; }

    // Waits for the check, then as ReadOwnOrCheck: the reason the file must not reach Assimp, or empty when
    // it may; a text whose short entries were filled with zeros goes to `filled_text`, which Assimp must
    // read instead of the file.
    std::string Outcome(std::vector<char>& filled_text);

private:
    void Check();

    std::unique_ptr<zolt::io::MappedFile> file_;
    PlyHeader header_;
    PassedBytes passed_;
    std::string problem_;
    bool short_entries_ = false;
    // Last: it starts once the rest is in place, and ends before the rest goes.
    WorkBeside check_;
};

}  // namespace ai_utils
