#pragma once
// For the tests of the checks that stand in front of Assimp: a check run on a model text, and what the
// importer logged, a refusal of ours or lines forwarded from Assimp (which it writes only after reading).

#include <string>
#include <vector>

#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/io/internal/MappedFile.h"
#include "ScratchFolderTestSupport.h"

namespace zolt_test {

// The reason `check` gives for the text, written to a file of that name in the folder.
template <class Check>
std::string CheckText(const ScratchFolder& folder, const std::string& name, const std::string& text, Check check)
{
    const zolt::io::MappedFile file(folder.Write(name, text));
    return check(file);
}

// Whether the importer logged that it refused the file for this reason.
inline bool LoggedRefusal(const utils::testing::ScopedLogCapture& capture, const std::string& path,
                          const std::string& problem)
{
    for (const auto& line : capture.Messages()) {
        if (line.type == ulog::Type::Error && line.caller == "AssimpImporter::AiImport" &&
            line.message == "File \"" + path + "\" is refused: " + problem + ".") {
            return true;
        }
    }
    return false;
}

inline std::vector<std::string> ForwardedAssimpLines(const utils::testing::ScopedLogCapture& capture)
{
    std::vector<std::string> forwarded;
    for (const auto& line : capture.Messages()) {
        if (line.type == ulog::Type::Error && line.message.rfind("Assimp:", 0) == 0) {
            forwarded.push_back(line.message);
        }
    }
    return forwarded;
}

}  // namespace zolt_test
