/*
 * Draws a list row's text in one of two fixed greys, chosen by whether the mouse is over the row.
 * The padding enters both the reported size and the drawing position, so the two must change
 * together. Copies and moves all end in one routine that rebuilds the toolkit's state through
 * setters.
 */
#include "DAXO/src/ListboxTextItem.h"

#include <CEGUI/CoordConverter.h>
#include <CEGUI/Font.h>
#include <CEGUI/GUIContext.h>
#include <CEGUI/Image.h>
#include <CEGUI/MouseCursor.h>
#include <CEGUI/System.h>
#include <CEGUI/Window.h>

#include "DAXO/src/internal/Text.h"

namespace daxo {

namespace {
const CEGUI::Colour TEXT_COLOUR(0xFFBEBEBE);
const CEGUI::Colour HOVER_TEXT_COLOUR(0xFFF0F0F0);
const CEGUI::Colour SELECTION_BRUSH_COLOUR(0xFF11B252);

// The GUI's mouse cursor in the coordinates of the owner window's geometry.
CEGUI::Vector2f CursorOverOwner(const CEGUI::Window* owner) {
    const CEGUI::System* system = CEGUI::System::getSingletonPtr();
    // Without a running toolkit the point lies outside a rectangle that starts at zero or above,
    // so the row is not hovered.
    if (system == nullptr) {
        return CEGUI::Vector2f(-1.0f, -1.0f);
    }
    CEGUI::Vector2f cursor = system->getDefaultGUIContext().getMouseCursor().getPosition();
    // Row rectangles count from the owner's corner, the cursor from the screen's: with the owner
    // at x 100, a cursor at 130 becomes 30.
    if (owner != nullptr) {
        cursor -= owner->getPixelPosition();
    }
    return cursor;
}
}  // namespace

ListboxTextItem::ListboxTextItem(const std::string& text, unsigned int ID)
    : CEGUI::ListboxTextItem(internal::ToToolkitString(text), ID, nullptr, false, true) {}

ListboxTextItem::~ListboxTextItem() = default;

// The toolkit's list item owns a helper object by plain pointer, so its own copy would share it; a
// copy starts from the toolkit's constructor and takes the other item's state through its setters.
ListboxTextItem::ListboxTextItem(const ListboxTextItem& other)
    : CEGUI::ListboxTextItem(other.getText(), other.getID(), other.getUserData(), other.isDisabled(),
                             other.isAutoDeleted()),
      vertPadding_(other.vertPadding_) {
    CopyToolkitState(other);
}

ListboxTextItem::ListboxTextItem(ListboxTextItem&& other) : ListboxTextItem(static_cast<const ListboxTextItem&>(other)) {}

ListboxTextItem& ListboxTextItem::operator=(const ListboxTextItem& other) {
    if (this != &other) {
        setText(other.getText());
        setID(other.getID());
        setUserData(other.getUserData());
        setDisabled(other.isDisabled());
        setAutoDeleted(other.isAutoDeleted());
        CopyToolkitState(other);
        vertPadding_ = other.vertPadding_;
    }
    return *this;
}

ListboxTextItem& ListboxTextItem::operator=(ListboxTextItem&& other) {
    return *this = static_cast<const ListboxTextItem&>(other);
}

// Takes over what the constructor arguments leave out; the padding is left to the callers. The
// owner window pointer is shared, without the copy joining that window's list.
void ListboxTextItem::CopyToolkitState(const ListboxTextItem& other) {
    setTooltipText(other.getTooltipText());
    setSelected(other.isSelected());
    setOwnerWindow(other.getOwnerWindow());
    setSelectionColours(other.getSelectionColours());
    setSelectionBrushImage(other.getSelectionBrushImage());
    setTextColours(other.getTextColours());
    // The raw field, since getFont() falls back to the owner's or the default font and would fix
    // that choice in the copy.
    setFont(other.d_font);
    setTextParsingEnabled(other.isTextParsingEnabled());
}

void ListboxTextItem::SetVertPadding(float padding) {
    vertPadding_ = padding;
}

float ListboxTextItem::GetVertPadding() const {
    return vertPadding_;
}

CEGUI::Sizef ListboxTextItem::getPixelSize() const {
    CEGUI::Sizef size = CEGUI::ListboxTextItem::getPixelSize();
    size.d_height += 2.0f * vertPadding_;
    return size;
}

void ListboxTextItem::draw(CEGUI::GeometryBuffer& buffer, const CEGUI::Rectf& targetRect, float alpha,
                           const CEGUI::Rectf* clipper) const {
    // The brush goes first so that the text lies over it, and takes the fixed colour, not the
    // item's selection colours.
    if (isSelected() && getSelectionBrushImage() != nullptr) {
        getSelectionBrushImage()->render(buffer, targetRect, clipper,
                                         getModulateAlphaColourRect(CEGUI::ColourRect(SELECTION_BRUSH_COLOUR), alpha));
    }
    const CEGUI::Font* font = getFont();
    if (font == nullptr) {
        return;
    }
    CEGUI::Vector2f position = targetRect.getPosition();
    position.d_x += vertPadding_;
    // Centres the font in its line and snaps to whole pixels: spacing 20, font height 16 and
    // padding 3 move the text down by 4 * 0.5 + 3 = 5.
    position.d_y += CEGUI::CoordConverter::alignToPixels(
        (font->getLineSpacing() - font->getFontHeight()) * 0.5f + vertPadding_);
    // Parsing waits until it is needed; without it the loop below would draw the lines of an
    // earlier text.
    if (!d_renderedStringValid) {
        parseTextString();
    }
    // Hover is judged only while drawing, so a mouse move shows once the list is drawn again.
    const bool hovered = targetRect.isPointInRect(CursorOverOwner(d_owner));
    const CEGUI::ColourRect colours =
        getModulateAlphaColourRect(CEGUI::ColourRect(hovered ? HOVER_TEXT_COLOUR : TEXT_COLOUR), alpha);
    for (size_t line = 0; line < d_renderedString.getLineCount(); ++line) {
        d_renderedString.draw(d_owner, line, buffer, position, &colours, clipper, 0.0f);
        position.d_y += d_renderedString.getPixelSize(d_owner, line).d_height;
    }
}

}  // namespace daxo
