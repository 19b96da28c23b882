#pragma once
// An element whose value can be linked to a variable of its owner (a gadget or style field): the variable
// is written with every change before any subscriber runs. Check boxes, number fields and drop lists.

#include <algorithm>
#include <climits>
#include <type_traits>
#include <utility>

#include "NEVO/gui/TElement.h"

namespace nevo::gui {

namespace detail {
// Whether an element has a range of its own (SetMinMax), as the number fields have.
template <typename E, typename = void>
struct HasRange : std::false_type {};
template <typename E>
struct HasRange<E, std::void_t<decltype(std::declval<E&>().SetMinMax(0, 0))>> : std::true_type {};
}  // namespace detail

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
        unsignedLink_ = false;
        link_ = variable;
        if (link_) Set(*link_);
        return this->Self();
    }

    // An unsigned field on a whole-number element. A number field's range is raised to start at 0 at
    // least and stays there while the link lasts, so no value it shows wraps around in the field; a
    // value above INT_MAX shows as INT_MAX.
    template <typename U = V, std::enable_if_t<std::is_same_v<U, int>, int> = 0>
    T* SetLink(unsigned int* variable)
    {
        unsignedLink_ = variable != nullptr;
        if constexpr (detail::HasRange<T>::value) {
            if (unsignedLink_) this->Self()->SetMinMax(this->Self()->GetMin(), this->Self()->GetMax());
        }
        link_ = reinterpret_cast<V*>(variable);
        if (variable) Set(static_cast<V>(std::min<unsigned int>(*variable, INT_MAX)));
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

    // A range bound as the link allows it: not below 0 while an unsigned field is linked.
    V LowestAllowed(V bound) const { return unsignedLink_ && bound < V(0) ? V(0) : bound; }

private:
    V* link_ = nullptr;
    bool unsignedLink_ = false;
};

}  // namespace nevo::gui
