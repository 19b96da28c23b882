#pragma once
// An element that tells subscribers of its own concrete type about changes, and whose condition setters
// chain. Every concrete GUI element derives from it with itself as T.

#include <functional>
#include <utility>
#include <vector>

#include "NEVO/gui/BoolFunc.h"
#include "NEVO/gui/Element.h"

namespace nevo::gui {

template <typename T>
class TElement : public Element {
public:
    using Callback = std::function<void(const T*)>;

    explicit TElement(const CEGUI::Window* widget) : Element(widget) {}
    TElement(const TElement&) = default;
    TElement(TElement&&) = default;
    TElement& operator=(const TElement&) = default;
    TElement& operator=(TElement&&) = default;

    // Appends a callback; callbacks run in subscription order.
    T* Subscribe(Callback callback)
    {
        subscribers_.push_back(std::move(callback));
        return Self();
    }

    // Takes effect at the generator's next test of the conditions.
    T* SetConditionFunc(std::function<bool()> condition)
    {
        SetConditionFuncImpl(std::move(condition));
        return Self();
    }

    // Reads the variable at every test; it must outlive the element.
    T* SetConditionBool(bool* variable, BoolFunc test)
    {
        const bool wanted = test == BoolFunc::IsTrue;
        SetConditionFuncImpl([variable, wanted]() { return *variable == wanted; });
        return Self();
    }

protected:
    // Calls every non-empty subscriber with the element. The list is copied first: a subscriber may
    // subscribe more, or make its owner drop the element (rebuilding a panel), without ending the loop.
    virtual void NotifyChange() const
    {
        const std::vector<Callback> subscribers = subscribers_;
        const T* self = static_cast<const T*>(this);
        for (const Callback& callback : subscribers) {
            if (callback) callback(self);
        }
    }

    T* Self() { return static_cast<T*>(this); }

private:
    std::vector<Callback> subscribers_;
};

}  // namespace nevo::gui
