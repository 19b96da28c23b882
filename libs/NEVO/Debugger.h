#pragma once
// The built-in resource with which a host marks things in every view for a few seconds while it
// develops: one wire box, one wire sphere, one set of lines and one line of text. Reached by nevo::Debug.

#include <memory>
#include <string>
#include <vector>

#include "GEOM/Geometry.h"
#include "NEVO/Resource.h"
#include "ZOLT/src/Color.h"
#include "nevo_export.h"

namespace nevo {

namespace internal {
struct DebuggerState;
}

class NEVO_EXPORT Debugger : public Resource {
public:
    // Builds the shapes' renderers: the context must be current.
    explicit Debugger(const std::string& name);
    ~Debugger() override;
    // The shapes are shared with every view's scene: a debugger is not copied.
    Debugger(const Debugger&) = delete;
    Debugger& operator=(const Debugger&) = delete;

    // Each call replaces the shape of its kind and shows it for the seconds given (at least the current
    // frame; a negative time until the next update).
    void DrawBox(const geom::TAabb<3, float>& box, const zolt::Color3f& colour, float seconds);
    void DrawSphere(const geom::TSphere<3, float>& sphere, const zolt::Color3f& colour, float seconds);
    // An empty list shows no lines but still runs its time.
    void DrawLines(const std::vector<geom::LineSegment3>& lines, const zolt::Color3f& colour, float seconds);
    // Printed at the bottom left of every view from the next drawn frame on; asks for no redraw.
    void LogMessage(const std::string& text, float seconds);

    std::shared_ptr<Gadget> CreateGadget() override;
    // Hides what ran out and counts down the rest.
    void Update(float seconds) override;

    // The shapes in index order (box, sphere, lines) and the message, for the debugger's gadgets.
    const internal::DebuggerState& GetState() const { return *state_; }

private:
    std::unique_ptr<internal::DebuggerState> state_;
};

}  // namespace nevo
