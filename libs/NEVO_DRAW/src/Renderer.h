#pragma once
// Base of every renderer: owns the GPU data of one drawable and draws it for the programs it knows.
// Scenes pair a renderer with a style per view; the render system sets style and scene, then calls a slot.

#include <string>
#include <vector>

#include "nevo_draw_export.h"

namespace qor {
class ProgramList;
}

namespace nevo::draw {

class Scene;
struct Style;
class TextRenderer;

class NEVO_DRAW_EXPORT Renderer {
public:
    // Leaves style and scene unset; the first draw call gives them their values.
    Renderer() = default;
    Renderer(const Renderer&) = default;
    Renderer(Renderer&&) = default;
    Renderer& operator=(const Renderer&) = default;
    Renderer& operator=(Renderer&&) = default;
    // Virtual so that a renderer held through a base pointer is destroyed whole.
    virtual ~Renderer() = default;

    // True exactly when the style's dynamic type is this renderer's style type or derived from it;
    // false for a null style. Asked by Scene::AddInstance before it pairs the two.
    virtual bool IsCompatibileWithStyle(const Style* style) = 0;

protected:
    // Adds the programs this renderer needs that the list does not hold yet.
    virtual void LoadRequiredShaderPrograms(qor::ProgramList* programs);
    // Whether the instance, under the style just set, may draw anything in the 3D pass of the program
    // (the plain colour program included), or in its 2D pass: the render system sets an instance's
    // matrices and calls its slot only then. True unless the renderer knows better; a file of
    // thousands of parts would otherwise pay for every program each part never draws with.
    virtual bool MayDraw(const std::string& programName) const;
    virtual bool MayDraw2D(const std::string& programName) const;
    // Whether this instance, under the style just set, draws with the program exactly as `previous`
    // (the instance drawn before it) does under its own: the render system then draws the run of such
    // instances in one call through the first one's RenderAlike. False unless the renderer knows.
    virtual bool DrawsAlike(const Renderer& previous, const std::string& programName) const;
    // Draws this instance and the ones that draw alike with it, in order, in one call; by default one
    // after the other.
    virtual void RenderAlike(const std::string& programName, const std::vector<Renderer*>& alike);
    // 3D pass: called once per program in use; draws only for its own program names.
    virtual void Render(const std::string& programName);
    // 3D pass with the plain colour program.
    virtual void OnRenderSimple();
    virtual void Render2D(const std::string& programName);
    virtual void OnRenderSimple2D();
    // 2D pass, after Render2D: queues the screen texts this renderer shows.
    virtual void FillTextRenderer(TextRenderer* textRenderer);

    const Scene* GetScene() const { return scene; }

    // Valid only inside the draw calls; between frames they keep the last call's values.
    const Style* style = nullptr;
    const Scene* scene = nullptr;

private:
    // The render system sets style and scene and calls the protected slots.
    friend class RenderSystem;
};

}  // namespace nevo::draw
