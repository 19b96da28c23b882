#include <memory>
#include <string>
#include <vector>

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
