/*
 * Stores one string per shader stage and hands it back unchanged; whether it is a file name or
 * GLSL text is decided by the ProgramList call that reads it.
 */
#include "QOR/ShaderPipeline.h"

namespace qor {

void ShaderPipeline::SetVert(const std::string& fileOrSource) {
    vert_ = fileOrSource;
}

void ShaderPipeline::SetGeom(const std::string& fileOrSource) {
    geom_ = fileOrSource;
}

void ShaderPipeline::SetFrag(const std::string& fileOrSource) {
    frag_ = fileOrSource;
}

const std::string& ShaderPipeline::GetVert() const {
    return vert_;
}

const std::string& ShaderPipeline::GetGeom() const {
    return geom_;
}

const std::string& ShaderPipeline::GetFrag() const {
    return frag_;
}

}  // namespace qor
