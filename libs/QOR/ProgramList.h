#pragma once
// Named, linked shader programs: built from files or GLSL text with text defines, made current by name.
// The render system shares one list with every renderer; the GUI system and the engine keep their own.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "QOR/ShaderPipeline.h"
#include "qor_export.h"

namespace qor {

// Shader file names of AddFromFile are read relative to this directory (the working directory when
// it is empty).
QOR_EXPORT void SetShaderBuildDirectory(const std::string& directory);
QOR_EXPORT const std::string& GetShaderBuildDirectory();

class Window;

// While one lives, a program that is not built while the window's context is current is not logged: its
// message is kept here instead, for a caller that cannot go on without its programs (start-up) and says
// so in one message. Holds on one window nest; the latest one made keeps the messages. Made and ended on
// the thread of the window's context, while the window lives.
class QOR_EXPORT ProgramFailureHold {
public:
    explicit ProgramFailureHold(const Window& window);
    ~ProgramFailureHold();
    ProgramFailureHold(const ProgramFailureHold&) = delete;
    ProgramFailureHold& operator=(const ProgramFailureHold&) = delete;

    // What would have been logged, in order, one entry per program not built.
    const std::vector<std::string>& Messages() const { return messages_; }

private:
    friend class ProgramList;
    std::vector<std::string> messages_;
    const void* context_;
    ProgramFailureHold* outer_;
};

class QOR_EXPORT ProgramList {
public:
    using Defines = std::map<std::string, std::string>;

    ProgramList() = default;
    // Deletes the programs; the context they were made in must be current.
    ~ProgramList();
    ProgramList(const ProgramList&) = delete;
    ProgramList& operator=(const ProgramList&) = delete;

    // Builds a program from the pipeline's stage files, splicing in the files named by `#include "name"`
    // lines, then replacing every occurrence of each define key in the sources by its value, and keeps it
    // under the name (replacing an older program of that name). An included name is relative to the
    // shader directory; an absolute name, a ".." part, an include cycle or nesting deeper than eight
    // files is refused. A missing file, a refused include, a compile or a link error is logged with the
    // file (or program) name and the reason, the same one for a name once until it was built or the
    // list cleared; the program is then not added and false is returned.
    bool AddFromFile(const std::string& name, const ShaderPipeline& pipeline, const Defines& defines);
    // The same with the pipeline's stages holding GLSL text (their includes still name shader files).
    bool AddFromSource(const std::string& name, const ShaderPipeline& pipeline, const Defines& defines);

    bool Exist(const std::string& name) const;
    // Makes the named program current; an unknown name leaves no program current and is logged the
    // first time only (it is asked for in every frame), and again once a program of that name was built.
    void Use(const std::string& name) const;
    // In the order the programs were first added.
    std::vector<std::string> GetAllProgramNames() const;
    void ClearAll();
    // Goes up with every ClearAll and every program not built: whoever asked its renderers once for
    // the programs they need asks them again when it changed.
    std::uint64_t GetLossCount() const { return lossCount_; }

private:
    // Build, counting a program not built as a loss and reporting why (to the log, or to a hold).
    bool Add(const std::string& name, const ShaderPipeline& pipeline, const Defines& defines, bool fromFiles,
             const std::string& caller);
    // False with the reason in failure when the program is not built.
    bool Build(const std::string& name, const ShaderPipeline& pipeline, const Defines& defines, bool fromFiles,
               std::string& failure);

    struct Program {
        std::string name;
        unsigned int id;
        std::uint64_t context;  // the share group of the context the program was made in
    };
    std::vector<Program> programs_;
    std::uint64_t lossCount_ = 0;
    // Names Use was asked for without a program, reported once each.
    mutable std::set<std::string> unknownReported_;
    // The failure last logged for each name not built since: the same one is not logged again.
    std::map<std::string, std::string> failureReported_;
};

}  // namespace qor
