#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <CEGUI/widgets/Scrollbar.h>

#include <gtest/gtest.h>

#include "NEVO/Engine.h"
#include "NEVO/Resource.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/gui/GuiResourceInspector.h"
#include "NevoTestSupport.h"
#include "PanelTestSupport.h"

namespace nevo {
namespace {

class NamedResource : public Resource {
public:
    NamedResource(const std::string& name) : Resource(name, "Mesh") {}
    std::shared_ptr<Gadget> CreateGadget() override { return nullptr; }
};

ResourceId Res(const std::string& name) { return ResourceId(name, "Mesh"); }

// The toolkit on its null renderer, the engine's notification hub and a registry the inspector reads
// at construction; notifications reach the inspector through the engine as in the running system.
class GuiResourceInspectorTest : public testing::PanelGui {
protected:
    void SetUp() override
    {
        PanelGui::SetUp();
        Engine::CreateInstance();
        registry_ = std::make_unique<ResourceRegistry>(false);
        link_ = std::make_unique<testing::RecordingEngineLink>(registry_.get());
        link_->onNotify = [](NotifierId kind, const ResourceId& id) { Engine::CreateInstance().Notify(kind, id); };
    }
    void TearDown() override
    {
        inspector_.reset();
        link_.reset();
        registry_.reset();
        Engine::DestroyInstance();
        PanelGui::TearDown();
    }

    GuiResourceInspector& Inspector()
    {
        if (!inspector_) {
            inspector_ = std::make_unique<GuiResourceInspector>();
            inspector_->SetParent(container_);
        }
        return *inspector_;
    }
    void Add(const std::string& name) { registry_->Add(std::make_shared<NamedResource>(name)); }
    void Remove(const std::string& name) { registry_->Remove(Res(name)); }

    CEGUI::Window* Child(const char* name) { return Inspector().GetContent()->getChildRecursive(name); }
    CEGUI::ItemListbox* List() { return static_cast<CEGUI::ItemListbox*>(Child("ListUnits")); }
    // The listed texts in the list's order, after the frame's update.
    std::vector<std::string> Listed()
    {
        Inspector().Update();
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < List()->getItemCount(); ++i) texts.push_back(List()->getItemFromIndex(i)->getText().c_str());
        return texts;
    }
    CEGUI::ItemEntry* Item(const std::string& text)
    {
        for (std::size_t i = 0; i < List()->getItemCount(); ++i) {
            if (List()->getItemFromIndex(i)->getText() == text) return List()->getItemFromIndex(i);
        }
        return nullptr;
    }
    std::string Location() { return Child("LabLocation")->getText().c_str(); }
    void Clicked(const char* button)
    {
        CEGUI::WindowEventArgs args(Child(button));
        Child(button)->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    }
    // Picks the item as a click does.
    void Pick(const std::string& text)
    {
        CEGUI::ItemEntry* item = Item(text);
        ASSERT_NE(item, nullptr) << text;
        item->setSelected(true);
    }
    void Search(const std::string& text) { Child("EditSearch")->setText(text); }
    std::size_t Blinking() { return CEGUI::AnimationManager::getSingleton().getNumAnimationInstances(); }
    // Near the first dip of the blinks just started; an instance skips the step it was started in.
    static void ToTheFirstDip()
    {
        CEGUI::System::getSingleton().injectTimePulse(0.01f);
        CEGUI::System::getSingleton().injectTimePulse(0.19f);
    }

    std::unique_ptr<ResourceRegistry> registry_;
    std::unique_ptr<testing::RecordingEngineLink> link_;
    std::unique_ptr<GuiResourceInspector> inspector_;
};

TEST_F(GuiResourceInspectorTest, BuildsThePanelAndListsWhatIsRegistered)
{
    Add("mesh");
    Add("scan/left");
    EXPECT_EQ(Inspector().GetWindow()->getChild("panel_header")->getChild("lab_title")->getText(), "Resource Inspector");
    EXPECT_FALSE(Inspector().GetWindow()->getChild("panel_header")->getChild("btn_remove")->isVisible());
    EXPECT_EQ(Inspector().GetWindow()->getHeight(), CEGUI::UDim(0, 274));
    EXPECT_TRUE(CEGUI::AnimationManager::getSingleton().isAnimationPresent("unitsel_blink"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"mesh", "scan/"}));
}

TEST_F(GuiResourceInspectorTest, ListsNumberedResourcesByTheirNumbers)
{
    for (const char* name : {"duck.dae mesh 10", "duck.dae mesh 2", "parts/11", "duck.dae mesh 1", "parts/3"}) Add(name);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"duck.dae mesh 1", "duck.dae mesh 2", "duck.dae mesh 10", "parts/"}));
    Search("s");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"duck.dae mesh 1", "duck.dae mesh 2", "duck.dae mesh 10", "parts/"}));
    Search("parts");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"parts/"}));
    Search("");
    Pick("parts/");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"parts/3", "parts/11"}));
}

TEST_F(GuiResourceInspectorTest, BrowsesFoldersUpAndHome)
{
    for (const char* name : {"scan/left", "scan/right", "mesh", "deep/a/b"}) Add(name);
    Inspector();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"deep/", "mesh", "scan/"}));
    EXPECT_EQ(Location(), "");
    EXPECT_EQ(Item("scan/")->getProperty("TextColour"), "tl:FF797979 tr:FF797979 bl:FF797979 br:FF797979");

    Pick("scan/");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"scan/left", "scan/right"}));
    EXPECT_EQ(Location(), "");  // a folder directly under the root
    Clicked("BtnUp");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"deep/", "mesh", "scan/"}));
    Clicked("BtnUp");  // at the root: nothing to go up to
    EXPECT_EQ(Inspector().GetCurrentFolder(), &Inspector().GetTree().GetRoot());

    Pick("deep/");
    Listed();
    Pick("deep/a/");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"deep/a/b"}));
    EXPECT_EQ(Location(), "deep/");
    Clicked("BtnHome");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"deep/", "mesh", "scan/"}));
}

TEST_F(GuiResourceInspectorTest, SearchesTheWholeTreeIgnoringCase)
{
    for (const char* name : {"scan/left", "scan/right", "mesh", "Scene/disc"}) Add(name);
    Inspector();
    Search("LEFT");
    EXPECT_EQ(Inspector().GetMode(), GuiResourceInspector::Search);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"scan/left"}));
    EXPECT_EQ(Location(), "Search Results");
    Search("sc");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Scene/", "Scene/disc", "scan/"}));

    // Picking a folder among the results opens it; the search text stays.
    Pick("scan/");
    EXPECT_EQ(Inspector().GetMode(), GuiResourceInspector::Browse);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"scan/left", "scan/right"}));
    EXPECT_EQ(Child("EditSearch")->getText(), "sc");

    // Up leaves a search without moving; the clear button empties the box and browses.
    Search("right");
    Clicked("BtnUp");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"scan/left", "scan/right"}));
    Search("right");
    Clicked("BtnSearchClear");
    EXPECT_EQ(Child("EditSearch")->getText(), "");
    EXPECT_EQ(Inspector().GetMode(), GuiResourceInspector::Browse);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"scan/left", "scan/right"}));
}

TEST_F(GuiResourceInspectorTest, RemovalsPruneEmptyFoldersAndReturnToTheRoot)
{
    for (const char* name : {"scan/left", "scan/right", "mesh"}) Add(name);
    Listed();
    Pick("scan/");
    Listed();
    Remove("scan/left");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"mesh", "scan/"}));
    Pick("scan/");
    Remove("scan/right");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"mesh"}));
    // A resource that was never listed still takes the view back to the root.
    Pick("mesh");
    Remove("unknown");
    EXPECT_EQ(Inspector().GetCurrentFolder(), &Inspector().GetTree().GetRoot());
}

TEST_F(GuiResourceInspectorTest, PickingALeafCallsTheSelectionCallbackOnly)
{
    Add("scan/left");
    Add("mesh");
    Inspector();
    Listed();
    Pick("mesh");  // no callback set: only the list's selection changes
    EXPECT_TRUE(Item("mesh")->isSelected());

    std::vector<ResourceId> picked;
    Inspector().onSelect = [&](const ResourceId& id) { picked.push_back(id); };
    Pick("scan/");
    Listed();
    Pick("scan/left");
    EXPECT_EQ(picked, (std::vector<ResourceId>{Res("scan/left")}));
}

TEST_F(GuiResourceInspectorTest, SelectsByTextAndJoinsThePanelBelow)
{
    Add("mesh");
    Add("scan/left");
    std::vector<ResourceId> picked;
    Inspector().onSelect = [&](const ResourceId& id) { picked.push_back(id); };
    Listed();
    const auto bottomMargin = [this]() { return Inspector().GetWindow()->getMargin().d_bottom; };

    Inspector().SelectResource(Res("mesh"));
    EXPECT_TRUE(Item("mesh")->isSelected());
    EXPECT_EQ(bottomMargin(), CEGUI::UDim(0, 0));
    EXPECT_TRUE(picked.empty());  // the inspector's own selecting is not a pick

    // Another resource's item is selected: nothing happens.
    Inspector().DeselectResource(Res("scan/left"));
    EXPECT_TRUE(Item("mesh")->isSelected());
    Inspector().DeselectResource(Res("mesh"));
    EXPECT_FALSE(Item("mesh")->isSelected());
    EXPECT_EQ(bottomMargin(), CEGUI::UDim(0, 7));

    // The selected id survives rebuilds: the item comes back selected.
    Inspector().SelectResource(Res("mesh"));
    Add("other");
    Listed();
    EXPECT_TRUE(Item("mesh")->isSelected());
    EXPECT_TRUE(picked.empty());
}

TEST_F(GuiResourceInspectorTest, HiddenResourcesStayOutWhenChangedOrAddedAgain)
{
    Add("scan/left");
    Add("mesh");
    Inspector().RemoveResource(Res("mesh"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"scan/"}));
    Add("mesh");                              // replaced in the registry: resource changed
    Engine::CreateInstance().Notify(NotifierId::ResourceAdded, Res("mesh"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"scan/"}));
}

TEST_F(GuiResourceInspectorTest, NewAndChangedItemsBlinkOnceAndTheirBlinksGoWithThem)
{
    for (const char* name : {"scan/left", "scan/right", "mesh"}) Add(name);
    Inspector();
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_EQ(Blinking(), 2u);  // both new

    // The next rebuild without changes: the old blinks went with their items, none are new.
    Inspector().SetView(GuiResourceInspector::Browse, nullptr);
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_EQ(Blinking(), 0u);

    // A changed resource blinks with the folder above it.
    Add("scan/left");
    Listed();
    EXPECT_EQ(Blinking(), 1u);  // "scan/" at the root
    Pick("scan/");
    Listed();
    EXPECT_EQ(Blinking(), 0u);  // the marks were cleared when the root was listed

    // Many rebuilds while the items play leave no instance behind, and the clock runs on safely.
    for (int i = 0; i < 20; ++i) {
        Add("scan/left");
        Listed();
        CEGUI::System::getSingleton().injectTimePulse(0.05f);
    }
    EXPECT_EQ(Blinking(), 1u);
    inspector_.reset();
    EXPECT_EQ(Blinking(), 0u);
    CEGUI::System::getSingleton().injectTimePulse(0.5f);
}

TEST_F(GuiResourceInspectorTest, SelectingLetsTheBlinksPlayOn)
{
    Add("mesh");
    Add("scan");
    EXPECT_EQ(Listed().size(), 2u);
    ToTheFirstDip();
    Inspector().SelectResource(Res("mesh"));
    Inspector().DeselectResource(Res("mesh"));
    EXPECT_EQ(Blinking(), 2u);
    EXPECT_LT(Item("scan")->getAlpha(), 0.5f);
}

TEST_F(GuiResourceInspectorTest, StaleItemOfARemovedResourceIsIgnored)
{
    Add("scan/left");
    Add("scan/right");
    Listed();
    Pick("scan/");
    Listed();
    std::vector<ResourceId> picked;
    Inspector().onSelect = [&](const ResourceId& id) { picked.push_back(id); };
    // Removed before the next rebuild: its item is still listed but names nothing.
    Remove("scan/left");
    Pick("scan/left");
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"scan/"}));
}

// The rows show the entries of the last rebuild until the next update, also those whose resources went
// since and whose texts were made from their names: scrolling meanwhile reads them.
TEST_F(GuiResourceInspectorTest, RowsKeepTheTextsOfRemovedResourcesUntilTheNextUpdate)
{
    for (int i = 1; i <= 40; ++i) Add("scan/part " + std::to_string(i));
    Add("scan/part 3/detail");
    Listed();
    Pick("scan/");
    const std::vector<std::string> before = Listed();
    ASSERT_GE(before.size(), 4u);
    ASSERT_EQ(before[2], "scan/part 3/");
    const auto rows = [&] {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < List()->getItemCount(); ++i) texts.push_back(List()->getItemFromIndex(i)->getText().c_str());
        return texts;
    };
    auto* scrollbar = static_cast<CEGUI::Scrollbar*>(Child("ScrollUnits"));
    const float rowHeight = List()->getItemFromIndex(0)->getItemPixelSize().d_height;

    Remove("scan/part 2");
    Remove("scan/part 3/detail");
    Remove("scan/part 5");
    scrollbar->setScrollPosition(rowHeight);
    EXPECT_EQ(rows().front(), "scan/part 2");
    scrollbar->setScrollPosition(0.0f);
    EXPECT_EQ(rows(), before);

    // Removals return to the root, where the scan folder lists without them.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"scan/"}));
    Pick("scan/");
    const std::vector<std::string> after = Listed();
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 3),
              (std::vector<std::string>{"scan/part 1", "scan/part 3", "scan/part 4"}));
}

TEST_F(GuiResourceInspectorTest, FewEntriesNeedNoScrollBar)
{
    for (const char* name : {"scan/left", "mesh 2", "mesh 10"}) Add(name);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"mesh 2", "mesh 10", "scan/"}));
    auto* scrollBar = static_cast<CEGUI::Scrollbar*>(Child("ScrollUnits"));
    ASSERT_NE(scrollBar, nullptr);
    EXPECT_FALSE(scrollBar->isVisible());
    EXPECT_FALSE(List()->isVertScrollbarAlwaysShown());  // the rows keep the list's full width
}

TEST_F(GuiResourceInspectorTest, ANameWiderThanTheListBringsItsHorizontalBar)
{
    Add("mesh");
    EXPECT_EQ(Listed().size(), 1u);
    EXPECT_FALSE(List()->getHorzScrollbar()->isVisible());
    Add("scan of a part whose file name runs far past the edge of the list.dae mesh 1");
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_TRUE(List()->getHorzScrollbar()->isVisible());
}

// As a file of thousands of parts registers them: "part 1" to "part 2000", added last first.
class GuiResourceInspectorManyTest : public GuiResourceInspectorTest {
protected:
    static constexpr int PARTS = 2000;

    void SetUp() override
    {
        GuiResourceInspectorTest::SetUp();
        for (int i = PARTS; i >= 1; --i) Add(Part(i));
    }

    static std::string Part(int i) { return "part " + std::to_string(i); }
    static std::vector<std::string> Parts(int first, int last)
    {
        std::vector<std::string> parts;
        for (int i = first; i <= last; ++i) parts.push_back(Part(i));
        return parts;
    }

    // The inspector's own scroll bar over everything listed; the list holds only the rows in sight.
    CEGUI::Scrollbar* ScrollBar() { return static_cast<CEGUI::Scrollbar*>(Child("ScrollUnits")); }
    float RowHeight() { return List()->getItemFromIndex(0)->getItemPixelSize().d_height; }
    // Whole rows that fit in the list's height, plus one that may show in part.
    std::size_t MostRowsInSight()
    {
        return static_cast<std::size_t>(List()->getItemRenderArea().getHeight() / RowHeight()) + 1;
    }
    std::vector<std::string> ScrolledTo(float position)
    {
        ScrollBar()->setScrollPosition(position);
        return Listed();
    }
    // Every listed text, read row by row while scrolling from the top to the end.
    std::vector<std::string> ReadByScrolling()
    {
        std::vector<std::string> texts;
        for (float position = 0.0f;; position += RowHeight()) {
            const std::vector<std::string> rows = ScrolledTo(position);
            if (position >= ScrollBar()->getDocumentSize() - ScrollBar()->getPageSize()) {
                texts.erase(std::find(texts.begin(), texts.end(), rows.front()), texts.end());
                texts.insert(texts.end(), rows.begin(), rows.end());
                return texts;
            }
            texts.push_back(rows.front());
        }
    }
    bool InSight(const CEGUI::Window* row)
    {
        const CEGUI::Rectf list = List()->getUnclippedInnerRect().get();
        const CEGUI::Rectf area = row->getUnclippedOuterRect().get();
        return area.top() >= list.top() && area.bottom() <= list.bottom();
    }
    void WheelOver(const CEGUI::Window* window, float change)
    {
        const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
        context_->injectMousePosition(area.left() + area.getWidth() / 2, area.top() + area.getHeight() / 2);
        context_->injectMouseWheelChange(change);
    }
};

TEST_F(GuiResourceInspectorManyTest, ListsOnlyTheRowsInSightWithAScrollBarOverAll)
{
    const std::vector<std::string> rows = Listed();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_LE(rows.size(), MostRowsInSight());
    EXPECT_GE(rows.size() + 1, MostRowsInSight());  // and the list is full
    EXPECT_EQ(rows, Parts(1, static_cast<int>(rows.size())));
    EXPECT_EQ(Blinking(), rows.size());  // all are new; those out of sight need no blink

    ASSERT_NE(ScrollBar(), nullptr);
    EXPECT_TRUE(ScrollBar()->isVisible());
    EXPECT_FLOAT_EQ(ScrollBar()->getDocumentSize(), PARTS * RowHeight());
    EXPECT_FLOAT_EQ(ScrollBar()->getPageSize(), List()->getItemRenderArea().getHeight());
    EXPECT_FLOAT_EQ(ScrollBar()->getStepSize(), RowHeight());
    EXPECT_FLOAT_EQ(ScrollBar()->getScrollPosition(), 0.0f);
}

TEST_F(GuiResourceInspectorManyTest, ScrollingShowsTheEntriesAtThePosition)
{
    // `rowsDown` moves the scroll bar; `wheel` turns the wheel over the list's second row instead.
    // A `first` of 0 is the end, where the last part shows in the last row.
    struct Case {
        const char* what;
        float rowsDown;
        float wheel;
        int first;
    };
    const Case cases[] = {
        {"to row 10", 10, 0, 11},
        {"to the middle", 1000, 0, 1001},
        {"past the end", 2 * PARTS, 0, 0},
        {"wheel three notches down", 0, -3, 4},
        {"wheel up at the top", 0, 1, 1},
        {"back to the top", 0, 0, 1},
    };
    const std::size_t rowCount = Listed().size();
    ASSERT_NE(ScrollBar(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollBar()->setScrollPosition(c.rowsDown * RowHeight());
        if (c.wheel != 0) WheelOver(List()->getItemFromIndex(1), c.wheel);
        const int first = c.first != 0 ? c.first : PARTS + 1 - static_cast<int>(rowCount);
        EXPECT_EQ(Listed(), Parts(first, first + static_cast<int>(rowCount) - 1));
    }

    // Rows start at the list's top, and at the end the last part sits wholly in sight at the bottom, also
    // after the wheel, which the list's own pane would follow by pixels.
    ScrollBar()->setScrollPosition(0.0f);
    WheelOver(List()->getItemFromIndex(1), -1);
    EXPECT_EQ(Listed().front(), Part(2));
    EXPECT_TRUE(InSight(List()->getItemFromIndex(0)));
    ScrollBar()->setScrollPosition(ScrollBar()->getDocumentSize());
    ASSERT_NE(Item(Part(PARTS)), nullptr);
    EXPECT_TRUE(InSight(Item(Part(PARTS))));
    WheelOver(List()->getItemFromIndex(1), -1);
    EXPECT_TRUE(InSight(Item(Part(PARTS))));
}

TEST_F(GuiResourceInspectorManyTest, PickingARowAfterScrollingPicksItsResource)
{
    std::vector<ResourceId> picked;
    Inspector().onSelect = [&](const ResourceId& id) { picked.push_back(id); };
    Listed();
    ASSERT_NE(ScrollBar(), nullptr);
    ScrolledTo(1000 * RowHeight());
    ASSERT_NE(Item("part 1002"), nullptr);
    Click(Item("part 1002"));
    EXPECT_EQ(picked, (std::vector<ResourceId>{Res("part 1002")}));

    // The row scrolled away shows another part, unselected; back in sight the pick shows again.
    ScrolledTo(0);
    for (std::size_t i = 0; i < List()->getItemCount(); ++i) EXPECT_FALSE(List()->getItemFromIndex(i)->isSelected());
    ScrolledTo(995 * RowHeight());
    ASSERT_NE(Item("part 1002"), nullptr);
    EXPECT_TRUE(Item("part 1002")->isSelected());
    EXPECT_EQ(picked.size(), 1u);
}

TEST_F(GuiResourceInspectorManyTest, SelectingAFarEntryScrollsItIntoSight)
{
    Listed();
    Inspector().SelectResource(Res("part 1700"));
    CEGUI::ItemEntry* row = Item("part 1700");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isSelected());
    EXPECT_TRUE(InSight(row));
    ASSERT_NE(Item("part 1701"), nullptr);
    EXPECT_FALSE(InSight(Item("part 1701")));  // the least move: it comes in at the bottom

    ASSERT_NE(ScrollBar(), nullptr);
    ScrolledTo(0);
    Inspector().DeselectResource(Res("part 1"));  // another resource's entry is the selected one
    ScrolledTo(1698 * RowHeight());
    ASSERT_NE(Item("part 1700"), nullptr);
    EXPECT_TRUE(Item("part 1700")->isSelected());
    Inspector().DeselectResource(Res("part 1700"));
    EXPECT_FALSE(Item("part 1700")->isSelected());

    // Back above: the entry comes in at the top.
    Inspector().SelectResource(Res("part 5"));
    EXPECT_EQ(Listed().front(), "part 5");
    EXPECT_TRUE(Item("part 5")->isSelected());
}

TEST_F(GuiResourceInspectorManyTest, SelectingBeforeTheListIsUpToDateScrollsWhenItIs)
{
    // As when a file's parts are registered and one of them is selected in the same frame.
    Inspector().SelectResource(Res("part 1500"));
    Listed();
    ASSERT_NE(Item("part 1500"), nullptr);
    EXPECT_TRUE(Item("part 1500")->isSelected());
    EXPECT_TRUE(InSight(Item("part 1500")));

    // Later rebuilds keep the place the user scrolled to.
    ASSERT_NE(ScrollBar(), nullptr);
    ScrolledTo(0);
    Add("part 2001");
    EXPECT_EQ(Listed().front(), "part 1");
}

TEST_F(GuiResourceInspectorManyTest, SearchResultsScrollInNaturalOrder)
{
    std::vector<std::string> expected;
    for (int i = 1; i <= PARTS; ++i) {
        if (Part(i).find('7') != std::string::npos) expected.push_back(Part(i));
    }
    Listed();
    ASSERT_NE(ScrollBar(), nullptr);
    ScrolledTo(500 * RowHeight());
    Search("7");
    EXPECT_EQ(Listed().front(), "part 7");  // a new search starts at its top
    EXPECT_EQ(Location(), "Search Results");
    EXPECT_EQ(ReadByScrolling(), expected);
}

TEST_F(GuiResourceInspectorManyTest, RecycledRowsTakeTheLookOfTheirEntries)
{
    for (int i = 1; i <= 30; ++i) Add("zone " + std::to_string(i) + "/scan");  // folders after the parts
    Listed();
    ASSERT_NE(ScrollBar(), nullptr);
    const std::string folderColour = "tl:FF797979 tr:FF797979 bl:FF797979 br:FF797979";
    EXPECT_EQ(ScrolledTo(ScrollBar()->getDocumentSize()).back(), "zone 30/");
    EXPECT_EQ(Item("zone 30/")->getProperty("TextColour"), folderColour);
    ScrolledTo(0);
    EXPECT_NE(Item("part 1")->getProperty("TextColour"), folderColour);

    // A blink cut short by scrolling leaves no row faded.
    Add("part 3");
    Listed();
    EXPECT_EQ(Blinking(), 1u);
    ToTheFirstDip();
    ASSERT_LT(Item("part 3")->getAlpha(), 0.5f);
    ScrolledTo(RowHeight());
    EXPECT_EQ(Blinking(), 0u);
    for (std::size_t i = 0; i < List()->getItemCount(); ++i) EXPECT_FLOAT_EQ(List()->getItemFromIndex(i)->getAlpha(), 1.0f);

    // Opening a folder at the end starts at its top, with the scroll bar gone.
    ScrolledTo(ScrollBar()->getDocumentSize());
    Pick("zone 30/");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"zone 30/scan"}));
    EXPECT_FALSE(ScrollBar()->isVisible());
}

TEST_F(GuiResourceInspectorManyTest, TheHorizontalBarComesWithAWideTextInSight)
{
    const std::string wide = "part 1999 of a file whose name runs far past the edge of the list.dae";
    Add(wide);
    Listed();
    ASSERT_NE(ScrollBar(), nullptr);
    EXPECT_FALSE(List()->getHorzScrollbar()->isVisible());

    // At the end the last part sits wholly in sight above the horizontal bar.
    ScrolledTo(ScrollBar()->getDocumentSize() + 100);
    ASSERT_NE(Item(wide), nullptr);
    EXPECT_TRUE(List()->getHorzScrollbar()->isVisible());
    ScrolledTo(ScrollBar()->getDocumentSize());
    ASSERT_NE(Item(Part(PARTS)), nullptr);
    EXPECT_TRUE(InSight(Item(Part(PARTS))));

    ScrolledTo(0);
    EXPECT_FALSE(List()->getHorzScrollbar()->isVisible());
    EXPECT_TRUE(InSight(List()->getItemFromIndex(0)));
}

TEST_F(GuiResourceInspectorManyTest, RemovalWhileScrolledKeepsThePlace)
{
    std::vector<ResourceId> picked;
    Inspector().onSelect = [&](const ResourceId& id) { picked.push_back(id); };
    const std::size_t rowCount = Listed().size();
    ASSERT_NE(ScrollBar(), nullptr);
    ScrolledTo(ScrollBar()->getDocumentSize());

    // Removed before the next rebuild: its row still shows it but names nothing.
    Remove("part 2000");
    Pick("part 2000");
    EXPECT_TRUE(picked.empty());

    const int first = PARTS - static_cast<int>(rowCount);
    EXPECT_EQ(Listed(), Parts(first, PARTS - 1));
    Remove(Part(first + 1));
    std::vector<std::string> expected = Parts(first - 1, PARTS - 1);
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(Listed(), expected);
    EXPECT_EQ(ReadByScrolling().size(), static_cast<std::size_t>(PARTS - 2));
}

TEST_F(GuiResourceInspectorTest, UnsubscribesWhenDestroyed)
{
    Inspector();
    inspector_.reset();
    Add("mesh");  // reaches no inspector
    Remove("mesh");
    SUCCEED();
}

}  // namespace
}  // namespace nevo
