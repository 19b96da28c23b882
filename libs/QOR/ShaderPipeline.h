#pragma once
// The stages of one shader program: a file name per stage for ProgramList::AddFromFile, or the GLSL
// text per stage for ProgramList::AddFromSource. Renderers fill one before adding their programs.

#include <string>

#include "qor_export.h"

namespace qor {

class QOR_EXPORT ShaderPipeline {
public:
    // The vertex stage is required; an empty geometry or fragment stage is left out of the program.
    void SetVert(const std::string& fileOrSource);
    void SetGeom(const std::string& fileOrSource);
    void SetFrag(const std::string& fileOrSource);

    const std::string& GetVert() const;
    const std::string& GetGeom() const;
    const std::string& GetFrag() const;

private:
    std::string vert_;
    std::string geom_;
    std::string frag_;
};

}  // namespace qor
