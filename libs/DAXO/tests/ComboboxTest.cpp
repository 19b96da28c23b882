/*
 * Checks the library's combo box and its list items against the real skin, on a renderer that puts
 * nothing on a screen. The fixture hands out boxes with names of their own, and the tests fill
 * them, open them or move the mouse over them, then read values, colours and geometry back through
 * the toolkit's getters. The last two tests work on items directly, one to count the vertices an
 * item emits and one to compare copies. The layout figures depend on the 800 x 600 display that
 * the base fixture announces.
 */
#include <string>
#include <utility>
#include <vector>

#include <CEGUI/widgets/ComboDropList.h>
#include <gtest/gtest.h>

#include "DAXO/src/Combobox.h"
#include "DAXO/src/ListboxTextItem.h"
#include "HeadlessGui.h"

namespace daxo::testing {
namespace {

class ComboboxTest : public HeadlessGui {
protected:
    // The counter keeps the names apart, because the toolkit refuses a second child of the same
    // name under one parent and some tests make several boxes. The cast is unchecked and relies on
    // the skin type being registered to make the library's class.
    Combobox* MakeCombobox(float y = 10.0f) {
        return static_cast<Combobox*>(Add("DarkNevo/Combobox", "combo" + std::to_string(count_++), 10, y, 150, 24));
    }
    // Reads the values in list order. A value is kept as the item's ID, which is unsigned in the
    // toolkit, so the cast back to int is what makes -5 come out as -5.
    static std::vector<int> Values(const Combobox& combo) {
        std::vector<int> values;
        for (size_t i = 0; i < combo.getItemCount(); ++i) {
            values.push_back(static_cast<int>(combo.getListboxItemFromIndex(i)->getID()));
        }
        return values;
    }

    int count_ = 0;
};

TEST_F(ComboboxTest, ItemsCarryTheirValuesAndSelectByTextOrValue) {
    Combobox* combo = MakeCombobox();
    EXPECT_EQ(combo->GetTextOfSelected(), "");
    EXPECT_EQ(combo->GetValueOfSelected(), -1);

    // An item added without a value gets its position at that moment: Orbit is 0, Plane YZ and
    // Plane ZX are 2 and 3 behind the explicit 7, and Last is 6 because six items come before it.
    combo->AddItem("Orbit");
    combo->AddValueItem("Plane XY", 7);
    combo->AddItems({"Plane YZ", "Plane ZX"});
    combo->AddValueItems({{"Below", -5}, {"Größe", 40}});
    combo->AddItem("Last");
    EXPECT_EQ(Values(*combo), (std::vector<int>{0, 7, 2, 3, -5, 40, 6}));

    struct Case {
        const char* byText;  // null: select by value
        int byValue;
        std::string text;
        int value;
    };
    // The order of the rows matters, since a row starts from the selection the one before it left.
    // Value 7 is selected last before the three misses, which try a different case, a mere prefix
    // and an unknown value, so these must still report Plane XY and 7.
    const Case cases[] = {
        {nullptr, -5, "Below", -5},
        {"Plane YZ", 0, "Plane YZ", 2},
        {"Größe", 0, "Größe", 40},
        {nullptr, 7, "Plane XY", 7},
        // No match: the selection stays.
        {"plane xy", 0, "Plane XY", 7},
        {"Plane", 0, "Plane XY", 7},
        {nullptr, 99, "Plane XY", 7},
    };
    for (const Case& c : cases) {
        if (c.byText) {
            combo->SetSelectedByText(c.byText);
        } else {
            combo->SetSelectedByValue(c.byValue);
        }
        EXPECT_EQ(combo->GetTextOfSelected(), c.text) << (c.byText ? c.byText : std::to_string(c.byValue));
        EXPECT_EQ(combo->GetValueOfSelected(), c.value);
        // The text in the edit part has to follow the selected item. Reading through the selection
        // is possible because the first row already selects something.
        EXPECT_EQ(combo->getText(), combo->getSelectedItem()->getText());
    }

    // Clearing also drops the selection and the shown text. Numbering starts over with it, so a
    // and b get 0 and 1.
    combo->ClearItems();
    EXPECT_EQ(combo->getItemCount(), 0u);
    EXPECT_EQ(combo->getText(), "");
    EXPECT_EQ(combo->GetValueOfSelected(), -1);
    combo->AddItems({"a", "b"});
    EXPECT_EQ(Values(*combo), (std::vector<int>{0, 1}));
}

TEST_F(ComboboxTest, ItemsArePaddedSelfDeletingTextItemsWithTheSelectionColour) {
    Combobox* combo = MakeCombobox();
    combo->AddValueItem("Rainbow", 3);
    auto* item = dynamic_cast<ListboxTextItem*>(combo->getListboxItemFromIndex(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetVertPadding(), 5.0f);
    // Auto-deletion hands the item's lifetime to the list that holds it, so code that keeps a
    // pointer to it must neither delete it nor use it after it was removed.
    EXPECT_TRUE(item->isAutoDeleted());
    EXPECT_FALSE(item->isDisabled());
    EXPECT_EQ(item->getUserData(), nullptr);
    const CEGUI::ColourRect selection = item->getSelectionColours();
    EXPECT_EQ(selection.d_top_left.getARGB(), 0xFF435B72u);
    EXPECT_EQ(selection.d_bottom_right.getARGB(), 0xFF435B72u);

    // The padding adds to the toolkit item's height at both ends and leaves the width alone.
    const CEGUI::Sizef padded = item->getPixelSize();
    // The qualified call goes past the override and gives the size without padding for the same
    // text and font. With a padding of 5 at the top and at the bottom the difference is 10.
    const CEGUI::Sizef plain = item->CEGUI::ListboxTextItem::getPixelSize();
    EXPECT_GT(plain.d_height, 0.0f);
    EXPECT_EQ(padded.d_height, plain.d_height + 10.0f);
    EXPECT_EQ(padded.d_width, plain.d_width);
}

TEST_F(ComboboxTest, EditTextColoursFollowTheEnabledState) {
    Combobox* combo = MakeCombobox();
    CEGUI::Window* edit = combo->getChild(CEGUI::Combobox::EditboxName);
    const auto colour = [edit](const char* property) { return ColourOf(edit, property); };
    EXPECT_EQ(colour("NormalTextColour"), 0xFFBEBEBEu);  // the skin's
    edit->setProperty("NormalTextColour", "FF123456");  // not set at construction: left alone until a change
    // A change other than enabling or disabling must not touch the colours, so the one set by hand
    // is still there afterwards.
    combo->setProperty("ReadOnly", "true");
    EXPECT_EQ(colour("NormalTextColour"), 0xFF123456u);

    // Both states write fixed colours and nothing is remembered: after enabling, the normal colour
    // is FFBEBEBE and not the FF123456 that was there before the box was disabled.
    combo->disable();
    EXPECT_EQ(colour("NormalTextColour"), 0xFF828282u);
    EXPECT_EQ(colour("SelectedTextColour"), 0xFF828282u);
    combo->enable();
    EXPECT_EQ(colour("NormalTextColour"), 0xFFBEBEBEu);
    EXPECT_EQ(colour("SelectedTextColour"), 0xFFF0F0F0u);
}

TEST_F(ComboboxTest, DropListFitsItsItemsAndTheScreen) {
    // The root (the screen) is 800 x 600; the list opens 22 pixels below the box's top and is 8
    // pixels higher than its items together. The toolkit aligns the list to whole pixels.
    Combobox* probe = MakeCombobox();
    probe->AddItem("probe");
    // The item height depends on the font, so it is measured on a box of its own and not written
    // down. More than 10 means there is text height beyond the padding.
    const float itemHeight = probe->getListboxItemFromIndex(0)->getPixelSize().d_height;
    ASSERT_GT(itemHeight, 10.0f);
    struct Case {
        float boxY;
        int items;
        float expectedHeight;
        float expectedTop;
    };
    const float two = 8 + 2 * itemHeight;
    // A box at 10 opens its list at 10 + 22 = 32. At 560 the list would start at 582 and pass 600,
    // so its top becomes 600 less its height. A hundred items need more than 1000 pixels, so the
    // height is cut to 600 and the top goes to 0. Without items only the fixed 8 pixels remain, at
    // 300 + 22 = 322.
    const Case cases[] = {
        {10, 2, two, 32},
        {600 - 22 - two, 2, two, 600 - two},            // ends exactly at the bottom
        {560, 2, two, 600 - two},                        // would pass the bottom: moved up
        {10, 100, 600, 0},                               // higher than the screen
        {300, 0, 8, 322},
    };
    for (const Case& c : cases) {
        Combobox* combo = MakeCombobox(c.boxY);
        for (int i = 0; i < c.items; ++i) {
            combo->AddItem("item " + std::to_string(i));
        }
        combo->showDropList();
        const CEGUI::ComboDropList* list = combo->getDropList();
        EXPECT_NEAR(list->getPixelSize().d_height, c.expectedHeight, 0.5f) << "box at " << c.boxY;
        EXPECT_NEAR(list->getPixelPosition().d_y, c.expectedTop, 0.5f) << "box at " << c.boxY;
        // A scale part of zero means the height is given in pixels alone and does not change with
        // the size of the parent.
        EXPECT_EQ(list->getSize().d_height.d_scale, 0.0f);
        combo->hideDropList();
    }

    // Opened again after the box moved, the list is placed again.
    Combobox* combo = MakeCombobox(560);
    combo->AddItems({"a", "b"});
    combo->showDropList();
    combo->hideDropList();
    // At 560 the list had to be moved up. From 100 there is room below, so it must open at 100 +
    // 22 = 122 with nothing left of the earlier shift.
    combo->setYPosition(CEGUI::UDim(0, 100));
    combo->showDropList();
    EXPECT_NEAR(combo->getDropList()->getPixelPosition().d_y, 122, 0.5f);
}

// The items' text colour follows the mouse, so every move over the open list redraws the box.
TEST_F(ComboboxTest, MouseMovingOverTheOpenListRedraws) {
    Combobox* combo = MakeCombobox(10);
    combo->AddItems({"Rainbow", "Thermal", "Gray-scale"});
    Add("DarkNevo/Panel", "elsewhere", 300, 300, 100, 100);
    // Drawing resets the context's dirty flag, so what is reported after the move was caused by
    // that move alone.
    const auto movedDirties = [&](float x, float y) {
        context_->draw();
        context_->injectMousePosition(x, y);
        return context_->isDirty();
    };
    for (int shown = 0; shown < 2; ++shown) {  // subscribed once, however often the list opens
        combo->showDropList();
        const float top = combo->getDropList()->getPixelPosition().d_y;
        // The result of the first move is ignored, because entering the list may cause a redraw by
        // itself. Only the moves within the list are judged.
        movedDirties(40, top + 10);
        EXPECT_TRUE(movedDirties(42, top + 11));
        EXPECT_TRUE(movedDirties(44, top + 30));
        combo->hideDropList();
    }
    // The first move leaves the box behind and may still redraw something. The second stays within
    // the other window and must leave the flag unset, which ties the redraws to the open list.
    movedDirties(320, 320);
    EXPECT_FALSE(movedDirties(330, 330));
}

TEST_F(ComboboxTest, ItemDrawsTextOnlyWithAFontAndTheBrushOnlyWhenSelected) {
    CEGUI::Renderer& renderer = *CEGUI::System::getSingleton().getRenderer();
    CEGUI::GeometryBuffer& buffer = renderer.createGeometryBuffer();
    // The buffer is emptied before drawing, so the counts of successive calls do not add up.
    const auto verticesDrawn = [&](const ListboxTextItem& item) {
        buffer.reset();
        item.draw(buffer, CEGUI::Rectf(0, 0, 100, 30), 1.0f, nullptr);
        return buffer.getVertexCount();
    };
    ListboxTextItem item("Rainbow", 0);
    item.SetVertPadding(5);
    EXPECT_EQ(verticesDrawn(item), 0u);  // no font of its own and no owner to take one from
    // A brush alone adds nothing while the item is unselected. Selecting it then adds one quad,
    // made of two triangles with 6 vertices.
    item.setSelectionBrushImage(&CEGUI::ImageManager::getSingleton().get("DarkNevoImg/White"));
    EXPECT_EQ(verticesDrawn(item), 0u);
    item.setSelected(true);
    EXPECT_EQ(verticesDrawn(item), 6u);  // the brush's quad
    // A font, and the owner list the toolkit draws text for.
    item.setFont("InriaSans-9-Normal");
    // The item stays on the stack and is never added to a list; setting the owner only gives it a
    // window to draw text for.
    item.setOwnerWindow(root_);
    // Rainbow has seven letters, so a selected item gives 6 + 42 = 48 vertices and an unselected
    // one 42. The padding does not change the count.
    EXPECT_EQ(verticesDrawn(item), 6u + 6u * 7u);  // and one quad per letter
    // Unselected, only the letters.
    item.SetVertPadding(0);
    item.setSelected(false);
    EXPECT_EQ(verticesDrawn(item), 6u * 7u);
    renderer.destroyGeometryBuffer(buffer);
}

TEST(ListboxTextItem, CopiesKeepTheirOwnStateAndPadding) {
    // The original lives on the heap so that it can be destroyed before the others are examined.
    // Anything still shared with it would then be read after it was freed.
    auto original = std::make_unique<ListboxTextItem>("Thermal", 12);
    original->SetVertPadding(3);
    original->setSelectionColours(CEGUI::Colour(0xFF435B72));
    original->setSelected(true);
    original->setTooltipText("colour map");

    ListboxTextItem copy(*original);
    ListboxTextItem assigned("other", 1);
    assigned = *original;
    // The move comes last because it may leave the original without its text, which the copy and
    // the assignment have to read first.
    ListboxTextItem moved(std::move(*original));
    original.reset();  // nothing of the copies refers to the original
    for (const ListboxTextItem* item : {&copy, &assigned, &moved}) {
        EXPECT_EQ(item->getText(), "Thermal");
        EXPECT_EQ(item->getID(), 12u);
        EXPECT_EQ(item->GetVertPadding(), 3.0f);
        EXPECT_TRUE(item->isSelected());
        EXPECT_TRUE(item->isAutoDeleted());
        EXPECT_EQ(item->getTooltipText(), "colour map");
        EXPECT_EQ(item->getSelectionColours().d_top_left.getARGB(), 0xFF435B72u);
    }
    copy.setText("changed");
    EXPECT_EQ(assigned.getText(), "Thermal");
}

}  // namespace
}  // namespace daxo::testing
