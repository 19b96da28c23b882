#include "QOR/ProgramList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "QOR/internal/Gl.h"
#include "QOR/internal/UniformTable.h"
#include "Utils/Log.h"

using namespace gl;

namespace qor {

namespace {

std::string& ShaderDirectory() {
    static std::string directory;
    return directory;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ApplyDefines(std::string source, const ProgramList::Defines& defines) {
    for (const auto& [key, value] : defines) {
        // An empty key would match everywhere and never finish.
        if (key.empty()) {
            continue;
        }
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
    std::vector<GLchar> text(static_cast<std::size_t>(std::max(length, 1)));
    GLsizei written = 0;
    if (isProgram) {
        glGetProgramInfoLog(object, static_cast<GLsizei>(text.size()), &written, text.data());
    } else {
        glGetShaderInfoLog(object, static_cast<GLsizei>(text.size()), &written, text.data());
    }
    return std::string(text.data(), static_cast<std::size_t>(std::max(written, 0)));
}

struct Stage {
    GLenum type;
    const std::string* fileOrSource;
};

}  // namespace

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
    if (!internal::HasCurrentContext()) {
        ulog::Fail("No OpenGL context is current; program '" + name + "' is not built.", caller);
        return false;
    }
    if (pipeline.GetVert().empty()) {
        ulog::Fail("Program '" + name + "' has no vertex stage.", caller);
        return false;
    }
    const Stage stages[] = {{GL_VERTEX_SHADER, &pipeline.GetVert()},
                            {GL_GEOMETRY_SHADER, &pipeline.GetGeom()},
                            {GL_FRAGMENT_SHADER, &pipeline.GetFrag()}};
    const char* stageNames[] = {"vertex", "geometry", "fragment"};

    std::vector<GLuint> shaders;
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
            const auto text = ReadFile(path);
            if (!text) {
                ulog::Fail("Cannot read shader file '" + path + "' for program '" + name + "'.", caller);
                dropShaders();
                return false;
            }
            source = *text;
            label = "shader file '" + path + "'";
        }
        source = ApplyDefines(std::move(source), defines);

        const GLuint shader = glCreateShader(stages[i].type);
        const GLchar* text = source.c_str();
        const auto length = static_cast<GLint>(source.size());
        glShaderSource(shader, 1, &text, &length);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (!compiled) {
            ulog::Fail("Compiling " + label + " failed:\n" + InfoLog(shader, false), caller);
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
    for (GLuint shader : shaders) {
        glDetachShader(program, shader);
    }
    dropShaders();
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        ulog::Fail("Linking program '" + name + "' failed:\n" + InfoLog(program, true), caller);
        glDeleteProgram(program);
        return false;
    }
    internal::UniformTable::Register(program);

    const auto existing = std::find_if(programs_.begin(), programs_.end(), [&](const auto& p) { return p.name == name; });
    if (existing != programs_.end()) {
        internal::UniformTable::Forget(existing->id);
        if (internal::MayDelete(existing->context, "program")) {
            glDeleteProgram(existing->id);
        }
        *existing = {name, program, internal::CurrentContextId()};
    } else {
        programs_.push_back({name, program, internal::CurrentContextId()});
    }
    return true;
}

bool ProgramList::Exist(const std::string& name) const {
    return std::any_of(programs_.begin(), programs_.end(), [&](const auto& p) { return p.name == name; });
}

void ProgramList::Use(const std::string& name) const {
    const auto it = std::find_if(programs_.begin(), programs_.end(), [&](const auto& p) { return p.name == name; });
    if (it == programs_.end()) {
        ulog::Fail("Program '" + name + "' does not exist.", "qor::ProgramList::Use");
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

void ProgramList::ClearAll() {
    for (const Program& program : programs_) {
        internal::UniformTable::Forget(program.id);
        if (internal::MayDelete(program.context, "program")) {
            glDeleteProgram(program.id);
        }
    }
    programs_.clear();
}

}  // namespace qor
