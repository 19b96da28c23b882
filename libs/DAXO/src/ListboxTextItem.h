#pragma once
// A text item of the toolkit's list boxes with a vertical padding and the skin's text colours (light
// grey, brighter under the mouse). The library's combo boxes fill their lists with these.

#include <string>

#include <CEGUI/widgets/ListboxTextItem.h>

#include "daxo_export.h"

namespace daxo {

class DAXO_EXPORT ListboxTextItem : public CEGUI::ListboxTextItem {
public:
    // Enabled, without user data and deleted by the list that holds it.
    ListboxTextItem(const std::string& text, unsigned int ID);
    ~ListboxTextItem() override;
    // Copies hold their own toolkit state and the padding.
    ListboxTextItem(const ListboxTextItem& other);
    ListboxTextItem(ListboxTextItem&& other);
    ListboxTextItem& operator=(const ListboxTextItem& other);
    ListboxTextItem& operator=(ListboxTextItem&& other);

    // Pixels added above and below the text.
    void SetVertPadding(float padding);
    float GetVertPadding() const;

    // The toolkit item's size with the padding added to the height.
    CEGUI::Sizef getPixelSize() const override;
    // The text, in the hover colour while the GUI's mouse cursor is over the target rectangle. A
    // selection brush set from outside is drawn under the text of a selected item.
    void draw(CEGUI::GeometryBuffer& buffer, const CEGUI::Rectf& targetRect, float alpha,
              const CEGUI::Rectf* clipper) const override;

private:
    void CopyToolkitState(const ListboxTextItem& other);

    float vertPadding_ = 0.0f;
};

}  // namespace daxo
