#pragma once
// An element whose value can be linked to a variable of its owner (a gadget or style field): the variable
// is written with every change before any subscriber runs. Check boxes, number fields and drop lists.

#include <algorithm>
#include <climits>

#include "NEVO/gui/TElement.h"

namespace nevo::gui {

// V is bool, int or float.
template <typename V, typename T>
class LinkedElement : public TElement<T> {
public:
    explicit LinkedElement(const CEGUI::Window* widget) : TElement<T>(widget) {}
    LinkedElement(const LinkedElement&) = default;
    LinkedElement(LinkedElement&&) = default;
    LinkedElement& operator=(const LinkedElement&) = default;
    LinkedElement& operator=(LinkedElement&&) = default;

    // Shows the variable's value at once (the widget then reports the value it shows, which is written
    // back); null removes the link. The variable must outlive the element.
    T* SetLink(V* variable)
    {
        link_ = variable;
        if (link_) Set(*link_);
        return this->Self();
    }

    virtual T* Set(V value) = 0;
    virtual V Get() const = 0;

protected:
    // The linked variable first, so that every subscriber already reads the new value there.
    void NotifyChange() const override
    {
        if (link_) *link_ = Get();
        TElement<T>::NotifyChange();
    }

    V* GetLink() const { return link_; }

    // Links an unsigned field through its int view (V is int); a value above INT_MAX shows as INT_MAX.
    // The caller keeps the range at 0 or above, so no value the element writes can wrap.
    void LinkUnsigned(unsigned int* variable)
    {
        link_ = reinterpret_cast<V*>(variable);
        if (variable) Set(static_cast<V>(std::min<unsigned int>(*variable, INT_MAX)));
    }

private:
    V* link_ = nullptr;
};

}  // namespace nevo::gui
