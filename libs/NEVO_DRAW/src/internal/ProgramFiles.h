#pragma once
// Adding a renderer's program from its shader files, once per program list: renderers share a
// program by name, so the first renderer that needs it builds it.

#include <string>

#include "QOR/ProgramList.h"
#include "QOR/ShaderPipeline.h"

namespace nevo::draw::internal {

// An empty geometry file leaves that stage out; the defines replace their keys in the sources. The file
// names stay plain text until the program is built: every new part asks for programs that exist already.
inline void AddProgramFromFiles(qor::ProgramList* programs, const std::string& name, const char* vertexFile,
                                const char* geometryFile, const char* fragmentFile,
                                const qor::ProgramList::Defines& defines = {})
{
    if (programs->Exist(name)) {
        return;
    }
    qor::ShaderPipeline pipeline;
    pipeline.SetVert(vertexFile);
    pipeline.SetGeom(geometryFile);
    pipeline.SetFrag(fragmentFile);
    programs->AddFromFile(name, pipeline, defines);
}

}  // namespace nevo::draw::internal
