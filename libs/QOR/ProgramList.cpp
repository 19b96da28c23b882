/*
 * Builds OpenGL shader programs from files or source text and keeps them by name. AddFromFile and
 * AddFromSource both go through Add, which runs Build and decides how a failure is reported. Build
 * takes each stage through include splicing, define replacement and compilation, links the stages,
 * and only then replaces an older program of that name, so a failed rebuild leaves the old one
 * usable. One process-wide shader directory is the base for stage files and includes alike.
 */
#include "QOR/ProgramList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "QOR/Window.h"
#include "QOR/internal/Gl.h"
#include "QOR/internal/UniformTable.h"
#include "Utils/Log.h"

using namespace gl;

namespace qor {

namespace {

// A static inside a function is built at first use, so the directory can be set even while other
// globals are still being initialised. Until it is set it is empty, and paths are relative to the
// working directory.
std::string& ShaderDirectory() {
    static std::string directory;
    return directory;
}

// The text of a shader file; nullopt with the system's reason (a missing file, one the user may not
// read) when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path, std::string* reason = nullptr) {
    // A folder opens as a stream that reads nothing.
    std::error_code error;
    // The overload with an error code does not throw. A missing path gives false here and fails at
    // the open below, which supplies the reason.
    if (std::filesystem::is_directory(path, error)) {
        if (reason) {
            *reason = "it is a folder";
        }
        return std::nullopt;
    }
    // Cleared so that a number left by some earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    // Binary mode keeps a carriage return at the end of a line, which IncludedName allows for
    // after the closing quote.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (reason) {
            *reason = errno != 0 ? std::strerror(errno) : "it cannot be opened";
        }
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Shader files name other files to splice in with a line `#include "name"`, the name relative to the
// shader directory. Shader files may come from users, so a name must stay inside that directory and the
// nesting is bounded; includes are resolved before the defines so an included file sees them too.
constexpr std::size_t MAX_INCLUDE_DEPTH = 8;

// Resolves the includes of one stage; Build makes a new one per stage, so numbering starts at 0
// each time. Splice and Include call each other for nested files. A label's position in sources_
// is its source number, while chain_ holds only the files open at the moment. Once error_ is set,
// every level returns nullopt.
class IncludeSplicer {
public:
    // Source string 0 is the stage itself; every included file gets its own number for `#line`, so a
    // compile error points into the right file.
    explicit IncludeSplicer(std::string stageLabel) { sources_.push_back(std::move(stageLabel)); }

    // The source with every include replaced by the named file's text; nullopt after a refused include,
    // whose reason is then in Error().
    std::optional<std::string> Splice(const std::string& source) { return Splice(source, 0); }

    const std::string& Error() const { return error_; }
    bool Included() const { return sources_.size() > 1; }
    // "0 = <stage>, 1 = <file>, ..." for compile messages.
    std::string SourceNumbers() const {
        std::string text;
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            text += (i ? ", " : "") + std::to_string(i) + " = " + sources_[i];
        }
        return text;
    }

private:
    std::optional<std::string> Splice(const std::string& source, std::size_t sourceNumber) {
        std::string result;
        std::size_t lineNumber = 0;
        for (std::size_t begin = 0; begin < source.size();) {
            // The last line may lack a newline; find then gives npos and min turns it into the
            // source size. The next begin lies past the end and the loop stops.
            const std::size_t end = std::min(source.find('\n', begin), source.size());
            const std::string line = source.substr(begin, end - begin);
            begin = end + 1;
            ++lineNumber;
            const auto name = IncludedName(line, sourceNumber, lineNumber);
            // An empty name means either an ordinary line or a malformed include; only the error
            // text tells them apart.
            if (!error_.empty()) {
                return std::nullopt;
            }
            if (!name) {
                result += line;
                result += '\n';
                continue;
            }
            const auto text = Include(*name, sourceNumber);
            if (!text) {
                return std::nullopt;
            }
            result += *text;
            if (!text->empty() && text->back() != '\n') {
                result += '\n';
            }
            result += "#line " + std::to_string(lineNumber + 1) + " " + std::to_string(sourceNumber) + "\n";
        }
        return result;
    }

    // The quoted name of an include line, nullopt for any other line (a malformed include sets the error).
    std::optional<std::string> IncludedName(const std::string& line, std::size_t sourceNumber, std::size_t lineNumber) {
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#') {
            return std::nullopt;
        }
        at = line.find_first_not_of(" \t", at + 1);
        // compare shortens the range at the end of the line, so a short directive such as "#if"
        // just differs and is copied as an ordinary line.
        if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
            return std::nullopt;
        }
        const std::size_t open = line.find_first_not_of(" \t", at + 7);
        // A missing position is passed along as npos. Searching from npos + 1 would wrap to 0 and
        // start again at the beginning of the line.
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        const std::size_t rest = close == std::string::npos ? close : line.find_first_not_of(" \t\r", close + 1);
        // Only a // comment may follow the closing quote. The form with angle brackets is an
        // error, not a line left for the compiler.
        if (open == std::string::npos || line[open] != '"' || close == std::string::npos ||
            (rest != std::string::npos && line.compare(rest, 2, "//") != 0)) {
            error_ = "Malformed include in line " + std::to_string(lineNumber) + " of " + sources_[sourceNumber] +
                     "; expected #include \"name\".";
            return std::nullopt;
        }
        // In #include "light.glsl" the quotes stand at 9 and 20, so 20 - 9 - 1 = 10 characters are
        // taken from position 10.
        return line.substr(open + 1, close - open - 1);
    }

    // Checks the name before any file is opened, then splices the file with its own includes. A
    // refusal names the including source, so the message points to the line's file and not to the
    // missing one.
    std::optional<std::string> Include(const std::string& name, std::size_t parent) {
        const auto refuse = [&](const std::string& why) {
            error_ = "Include of '" + name + "' in " + sources_[parent] + " refused: " + why;
            return std::nullopt;
        };
        const std::filesystem::path path(name);
        if (name.empty()) {
            return refuse("the name is empty.");
        }
        if (path.has_root_path()) {
            return refuse("the name must be relative to the shader directory.");
        }
        // The name is tested as written, before it is normalised, so "a/../b.glsl" is refused
        // although it would end inside the directory.
        for (const auto& part : path) {
            if (part == "..") {
                return refuse("the name leaves the shader directory.");
            }
        }
        // Normalising makes "./noise.glsl" and "noise.glsl" the same entry in the chain. Only
        // files still open are in it, so a file may be included twice side by side but not within
        // itself.
        const std::string normal = path.lexically_normal().generic_string();
        if (std::find(chain_.begin(), chain_.end(), normal) != chain_.end()) {
            return refuse("the file includes itself.");
        }
        // The eighth nested file is still accepted; with eight in the chain, a ninth is refused.
        if (chain_.size() >= MAX_INCLUDE_DEPTH) {
            return refuse("includes nest deeper than " + std::to_string(MAX_INCLUDE_DEPTH) + ".");
        }
        const std::string fullPath = (std::filesystem::path(ShaderDirectory()) / path).string();
        std::string reason;
        const auto text = ReadFile(fullPath, &reason);
        if (!text) {
            return refuse("cannot read '" + fullPath + "': " + reason + ".");
        }
        const std::string label = "shader file '" + fullPath + "'";
        // A file included again under the same path finds its earlier label and keeps that number.
        // A new one gets the current size, which is the index the push below gives it.
        auto number = static_cast<std::size_t>(std::find(sources_.begin(), sources_.end(), label) - sources_.begin());
        if (number == sources_.size()) {
            sources_.push_back(label);
        }
        // Pushed and popped around the nested call, also when it fails, so the chain always
        // matches the files being spliced.
        chain_.push_back(normal);
        auto spliced = Splice(*text, number);
        chain_.pop_back();
        if (!spliced) {
            return std::nullopt;
        }
        return "#line 1 " + std::to_string(number) + "\n" + *spliced;
    }

    std::vector<std::string> sources_;
    std::vector<std::string> chain_;  // the files being spliced, outermost first
    std::string error_;
};

// Replaces plain text and knows nothing of GLSL words: key COUNT with value 4 turns LIGHT_COUNT
// into LIGHT_4. Each define works on the result of the one before, so a key inside an earlier
// value is replaced as well.
std::string ApplyDefines(std::string source, const ProgramList::Defines& defines) {
    for (const auto& [key, value] : defines) {
        // An empty key would match everywhere and never finish.
        if (key.empty()) {
            continue;
        }
        // The search goes on behind the inserted value. Key N with value N+1 is thus replaced once
        // per occurrence instead of endlessly.
        for (std::size_t at = source.find(key); at != std::string::npos; at = source.find(key, at + value.size())) {
            source.replace(at, key.size(), value);
        }
    }
    return source;
}

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The reported length can be 0 when there is no log; one character at least keeps the buffer
    // usable. The written count leaves out the closing zero, so the string does not contain it.
    std::vector<GLchar> text(static_cast<std::size_t>(std::max(length, 1)));
    GLsizei written = 0;
    if (isProgram) {
        glGetProgramInfoLog(object, static_cast<GLsizei>(text.size()), &written, text.data());
    } else {
        glGetShaderInfoLog(object, static_cast<GLsizei>(text.size()), &written, text.data());
    }
    return std::string(text.data(), static_cast<std::size_t>(std::max(written, 0)));
}

// The pointer refers to a string the pipeline returns by reference, so the pipeline has to outlive
// the stage.
struct Stage {
    GLenum type;
    const std::string* fileOrSource;
};

}  // namespace

// Registers itself for the window's context and keeps the hold that was there before, so holds can
// nest if they end in reverse order. The second initialiser reads context_, which therefore has to
// be declared before outer_. While a hold is in force, Add collects its failures in messages_
// instead of logging them.
ProgramFailureHold::ProgramFailureHold(const Window& window)
    : context_(window.GetWindowPtr()), outer_(internal::ExchangeProgramFailureHold(context_, this)) {}

ProgramFailureHold::~ProgramFailureHold() {
    internal::ExchangeProgramFailureHold(context_, outer_);
}

void SetShaderBuildDirectory(const std::string& directory) {
    ShaderDirectory() = directory;
}

const std::string& GetShaderBuildDirectory() {
    return ShaderDirectory();
}

ProgramList::~ProgramList() {
    ClearAll();
}

bool ProgramList::AddFromFile(const std::string& name, const ShaderPipeline& pipeline, const Defines& defines) {
    return Add(name, pipeline, defines, true, "qor::ProgramList::AddFromFile");
}

bool ProgramList::AddFromSource(const std::string& name, const ShaderPipeline& pipeline, const Defines& defines) {
    return Add(name, pipeline, defines, false, "qor::ProgramList::AddFromSource");
}

bool ProgramList::Add(const std::string& name, const ShaderPipeline& pipeline, const Defines& defines, bool fromFiles,
                      const std::string& caller) {
    std::string failure;
    const bool built = Build(name, pipeline, defines, fromFiles, failure);
    if (!built) {
        // Counts every failed build, also one whose message is held back below.
        ++lossCount_;
        // A held message does not touch failureReported_, so the same failure is still logged when
        // it comes up later without a hold. Otherwise exchange stores the new text and returns the
        // old one, which is empty for a new name; a changed text is logged again.
        if (ProgramFailureHold* hold = internal::CurrentProgramFailureHold()) {
            hold->messages_.push_back(failure);
        } else if (std::exchange(failureReported_[name], failure) != failure) {
            // Renderers ask for their programs again at every load: the same failure is said once.
            ulog::Fail(failure, caller);
        }
    } else {
        // After a success both memories are wiped, so the next failure or unknown use of this name
        // is reported afresh.
        unknownReported_.erase(name);
        failureReported_.erase(name);
    }
    return built;
}

// Fills failure whenever it returns false. The list of programs is changed only after a successful
// link.
bool ProgramList::Build(const std::string& name, const ShaderPipeline& pipeline, const Defines& defines, bool fromFiles,
                        std::string& failure) {
    if (!internal::HasCurrentContext()) {
        failure = "No OpenGL context is current; program '" + name + "' is not built.";
        return false;
    }
    // Only the vertex stage is required; an empty geometry or fragment stage is skipped in the
    // loop.
    if (pipeline.GetVert().empty()) {
        failure = "Program '" + name + "' has no vertex stage.";
        return false;
    }
    const Stage stages[] = {{GL_VERTEX_SHADER, &pipeline.GetVert()},
                            {GL_GEOMETRY_SHADER, &pipeline.GetGeom()},
                            {GL_FRAGMENT_SHADER, &pipeline.GetFrag()}};
    const char* stageNames[] = {"vertex", "geometry", "fragment"};

    std::vector<GLuint> shaders;
    // Each early return in the loop has to delete the shaders compiled so far, or they would stay
    // in the driver.
    const auto dropShaders = [&shaders] {
        for (GLuint shader : shaders) {
            glDeleteShader(shader);
        }
    };
    for (std::size_t i = 0; i < std::size(stages); ++i) {
        const std::string& given = *stages[i].fileOrSource;
        if (given.empty()) {
            continue;
        }
        std::string label = "the " + std::string(stageNames[i]) + " stage of program '" + name + "'";
        std::string source = given;
        if (fromFiles) {
            const std::string path = (std::filesystem::path(ShaderDirectory()) / given).string();
            std::string reason;
            const auto text = ReadFile(path, &reason);
            if (!text) {
                failure = "Cannot read shader file '" + path + "' for program '" + name + "': " + reason + ".";
                dropShaders();
                return false;
            }
            source = *text;
            label = "shader file '" + path + "'";
        }
        IncludeSplicer includes(label);
        // Source given as text may contain includes too; they are looked up in the shader
        // directory like those of a file.
        const auto spliced = includes.Splice(source);
        if (!spliced) {
            failure = includes.Error() + " Program '" + name + "' is not built.";
            dropShaders();
            return false;
        }
        source = ApplyDefines(*spliced, defines);

        const GLuint shader = glCreateShader(stages[i].type);
        const GLchar* text = source.c_str();
        // With an explicit length the driver does not depend on a closing zero to find the end of
        // the text.
        const auto length = static_cast<GLint>(source.size());
        glShaderSource(shader, 1, &text, &length);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (!compiled) {
            // Without includes there is only source 0, which the label already names, so the list
            // is left out.
            const std::string sources = includes.Included() ? "Source numbers: " + includes.SourceNumbers() + "\n" : "";
            failure = "Compiling " + label + " failed:\n" + sources + InfoLog(shader, false);
            // This shader is not in the list yet, so dropShaders would miss it.
            glDeleteShader(shader);
            dropShaders();
            return false;
        }
        shaders.push_back(shader);
    }

    const GLuint program = glCreateProgram();
    for (GLuint shader : shaders) {
        glAttachShader(program, shader);
    }
    glLinkProgram(program);
    // The linked program no longer needs its shaders. A shader still attached would only be marked
    // by glDeleteShader and stay alive as long as the program.
    for (GLuint shader : shaders) {
        glDetachShader(program, shader);
    }
    dropShaders();
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        failure = "Linking program '" + name + "' failed:\n" + InfoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    internal::UniformTable::Register(program);

    const auto existing = std::find_if(programs_.begin(), programs_.end(), [&](const auto& p) { return p.name == name; });
    // The entry is replaced in place, so the name keeps its position in GetAllProgramNames. The
    // old uniform table entry goes even when the old program itself may not be deleted now.
    if (existing != programs_.end()) {
        internal::UniformTable::Forget(existing->id);
        if (internal::MayDelete(existing->context, "program")) {
            glDeleteProgram(existing->id);
        }
        *existing = {name, program, internal::CurrentShareGroupId()};
    } else {
        // Programs are shared between contexts, so the owner stored with them is the share group,
        // not the single context. ClearAll hands the same id to MayDelete.
        programs_.push_back({name, program, internal::CurrentShareGroupId()});
    }
    return true;
}

bool ProgramList::Exist(const std::string& name) const {
    return std::any_of(programs_.begin(), programs_.end(), [&](const auto& p) { return p.name == name; });
}

// An unknown name is logged once until a program of that name is built. Program 0 is then
// selected, so that later draws do not run with whichever program was used before.
void ProgramList::Use(const std::string& name) const {
    const auto it = std::find_if(programs_.begin(), programs_.end(), [&](const auto& p) { return p.name == name; });
    if (it == programs_.end()) {
        if (unknownReported_.insert(name).second) {
            ulog::Fail("Program '" + name + "' does not exist.", "qor::ProgramList::Use");
        }
        glUseProgram(0);
        return;
    }
    glUseProgram(it->id);
}

std::vector<std::string> ProgramList::GetAllProgramNames() const {
    std::vector<std::string> names;
    names.reserve(programs_.size());
    for (const auto& program : programs_) {
        names.push_back(program.name);
    }
    return names;
}

// Also run by the destructor, so the context or one of its share group should still be current
// then for the programs to be deleted. Names already reported as unknown stay remembered and are
// not logged again.
void ProgramList::ClearAll() {
    for (const Program& program : programs_) {
        internal::UniformTable::Forget(program.id);
        if (internal::MayDelete(program.context, "program")) {
            glDeleteProgram(program.id);
        }
    }
    programs_.clear();
    // A reload follows edited shader files: what fails then is news.
    failureReported_.clear();
    ++lossCount_;
}

}  // namespace qor
