/*
 * Keeps one renderer and style pair for each kind of shape, built hidden in the constructor and
 * reused by every later draw call. A draw call shows its shape for a time, rewrites the style or
 * segments in place and asks for a redraw; Update lets the times run down. Gadgets read the same
 * state, so a change reaches each view without being passed on.
 */
#include "NEVO/Debugger.h"

#include "NEVO/DebuggerGadget.h"
#include "NEVO/internal/DebuggerState.h"
#include "NEVO_DRAW/src/GeometryRenderer.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/LineFieldRenderer.h"
#include "NEVO_DRAW/src/LineFieldStyle.h"

namespace nevo {
namespace {

// Hidden at first, so nothing appears until a draw call shows it.
std::unique_ptr<internal::DebugObject> MakeWireShape(draw::GeometryName geometry)
{
    auto object = std::make_unique<internal::DebugObject>();
    object->renderer = std::make_shared<draw::GeometryRenderer>(geometry);
    auto style = std::make_shared<draw::GeometryStyle>();
    style->visible = false;
    style->renderMode = draw::GeometryStyle::Wires;
    object->style = style;
    return object;
}

draw::GeometryStyle& GeometryStyleOf(const internal::DebugObject& object)
{
    // The cast is unchecked: it holds for the box and the sphere, whose styles MakeWireShape
    // creates, but not for the lines.
    return static_cast<draw::GeometryStyle&>(*object.style);
}

}  // namespace

Debugger::Debugger(const std::string& name)
    : Resource(name, "Debugger"), state_(std::make_unique<internal::DebuggerState>())
{
    // The order of these insertions must match the BOX, SPHERE and LINES indices, by which the
    // draw calls pick their object and cast it.
    state_->objects.push_back(MakeWireShape(draw::GeometryName::Cube));
    state_->objects.push_back(MakeWireShape(draw::GeometryName::SphereSubdiv2));
    auto lines = std::make_unique<internal::DebugObject>();
    lines->renderer = std::make_shared<draw::LineFieldRenderer>();
    lines->style = std::make_shared<draw::LineFieldStyle>();
    lines->style->visible = false;
    state_->objects.push_back(std::move(lines));
}

Debugger::~Debugger() = default;

void Debugger::DrawBox(const geom::TAabb<3, float>& box, const zolt::Color3f& colour, float seconds)
{
    const internal::DebugObject& object = *state_->objects[internal::DebuggerState::BOX];
    state_->Show(internal::DebuggerState::BOX, seconds, true);
    const glm::vec3 size = box.max - box.min;
    object.style->transform.SetScaling(size);
    // The shape is placed by its middle: a box from (0, 0, 0) to (2, 4, 6) gets scaling (2, 4, 6)
    // and position (1, 2, 3).
    object.style->transform.SetPosition(box.min + size * 0.5f);
    GeometryStyleOf(object).wireColor = colour;
    DrawOnNextUpdate();
}

void Debugger::DrawSphere(const geom::TSphere<3, float>& sphere, const zolt::Color3f& colour, float seconds)
{
    const internal::DebugObject& object = *state_->objects[internal::DebuggerState::SPHERE];
    state_->Show(internal::DebuggerState::SPHERE, seconds, true);
    object.style->transform.SetScaling(glm::vec3(sphere.radius));
    object.style->transform.SetPosition(sphere.center);
    GeometryStyleOf(object).wireColor = colour;
    DrawOnNextUpdate();
}

void Debugger::DrawLines(const std::vector<geom::LineSegment3>& lines, const zolt::Color3f& colour, float seconds)
{
    const internal::DebugObject& object = *state_->objects[internal::DebuggerState::LINES];
    // The line renderer keeps its previous segments when given none: those must not show again.
    state_->Show(internal::DebuggerState::LINES, seconds, !lines.empty());
    static_cast<draw::LineFieldRenderer&>(*object.renderer).SetLines(lines);
    static_cast<draw::LineFieldStyle&>(*object.style).color = colour;
    DrawOnNextUpdate();
}

void Debugger::LogMessage(const std::string& text, float seconds)
{
    // Replaces the previous message and its remaining time, even if that had not run out.
    state_->message = text;
    state_->messageLifetime = seconds;
}

// The gadget keeps a plain pointer to this debugger, which must therefore outlive it.
std::shared_ptr<Gadget> Debugger::CreateGadget() { return std::make_shared<DebuggerGadget>(this); }

void Debugger::Update(float seconds)
{
    // A redraw is requested only when Expire returns true, not on every update.
    if (state_->Expire(seconds)) {
        DrawOnNextUpdate();
    }
}

}  // namespace nevo
