/*
 * Gives the tests a style whose stream form is the base Style part, then a version, then its own
 * two fields, and a renderer that counts compatibility questions and, when given a counter, its
 * own destruction. Reading and writing have to keep the same order, or bytes would land in the
 * wrong fields.
 */
#pragma once
// A style with one level of its own and a renderer that accepts only it, for the scene and stream tests.

#include <cstdint>
#include <memory>

#include "NEVO_DRAW/src/RawStream.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "NEVO_DRAW/src/Style.h"

namespace nevo::draw::testing {

struct WidthStyle : Style {
    static constexpr std::uint32_t VERSION = 3;
    float width = 1.0f;
    std::uint8_t mode = 0;

    bool ReadFromStream(std::istream& stream) override
    {
        // A failed base or version check returns before width and mode are read, so both keep
        // their former values.
        if (!Style::ReadFromStream(stream)) return false;
        if (!ReadVersion(stream, VERSION)) return false;
        std_ext::Read(stream, width);
        std_ext::Read(stream, mode);
        return true;
    }
    void WriteToStream(std::ostream& stream) override
    {
        Style::WriteToStream(stream);
        std_ext::Write(stream, VERSION);
        std_ext::Write(stream, width);
        std_ext::Write(stream, mode);
    }
};

struct OtherStyle : Style {};

class WidthRenderer : public Renderer {
public:
    explicit WidthRenderer(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~WidthRenderer() override
    {
        if (destroyed_) ++*destroyed_;
    }
    bool IsCompatibileWithStyle(const Style* candidate) override
    {
        ++compatibility_questions;
        return dynamic_cast<const WidthStyle*>(candidate) != nullptr;
    }
    int compatibility_questions = 0;

private:
    // Not owned: the counter must outlive the renderer, whose destructor writes to it.
    int* destroyed_;
};

}  // namespace nevo::draw::testing
