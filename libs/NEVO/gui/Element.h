#pragma once
// The root of every GUI element: the id of the widget it drives and the condition that decides whether
// its row is shown. The GUI generator keeps its elements as this type and tests their conditions.

#include <cstdint>
#include <functional>

#include "nevo_export.h"

namespace CEGUI {
class Window;
}

namespace nevo::gui {

// Not polymorphic: elements are made with std::make_shared of their concrete class, whose control block
// destroys the concrete object.
class NEVO_EXPORT Element {
public:
    // The id the widget carries at this moment (its window ID); a null widget gives 0.
    explicit Element(const CEGUI::Window* widget);
    Element(const Element&) = default;
    Element(Element&&) = default;
    Element& operator=(const Element&) = default;
    Element& operator=(Element&&) = default;

    unsigned int GetId() const { return id_; }
    // True without a condition (or with an empty one), otherwise the condition's result.
    bool TestCondition() const;

protected:
    void SetConditionFuncImpl(std::function<bool()> condition);

private:
    std::uint32_t id_ = 0;
    std::function<bool()> condition_;
};

}  // namespace nevo::gui
