// The GUI data module on the toolkit's null renderer: one toolkit per process, and CTest runs every
// test in a process of its own.

#include <memory>
#include <string>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "GuiElementTestSupport.h"
#include "NEVO/Engine.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/modules/GuiGadget.h"
#include "NEVO/modules/GuiResource.h"
#include "NevoTestSupport.h"

namespace nevo::modules {
namespace {

using nevo::testing::Notification;
using nevo::testing::RecordingEngineLink;

// Builds a three-level tree: the named root, then "Inner", then "Button". "Button" is no direct
// child of the root, so finding it by its bare name needs a search of the whole tree. Only the
// root's name varies, which lets a test tell two trees apart while the inner names repeat.
std::string Layout(const std::string& rootName)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<GUILayout version=\"4\">\n"
           "  <Window type=\"DefaultWindow\" name=\"" + rootName + "\">\n"
           "    <Window type=\"DefaultWindow\" name=\"Inner\">\n"
           "      <Window type=\"DefaultWindow\" name=\"Button\" />\n"
           "    </Window>\n"
           "  </Window>\n"
           "</GUILayout>\n";
}

// The fixture's members outlive the locals of a test body, so resources and gadgets made there are
// gone before the link and the registry are destroyed.
class GuiResourceTest : public nevo::testing::GuiTest {
protected:
    void SetUp() override
    {
        // The base's set-up has to come first: root is copied from root_ on the next line and
        // stays null until then.
        GuiTest::SetUp();
        root = root_;
    }

    // The layout loaded and attached to the GUI's root, as a host does it.
    CEGUI::Window* SetUpAttached(GuiResource& resource, const std::string& rootName = "Panel")
    {
        // Setup must precede the attaching, because GetRootWindow is null until a layout is
        // loaded. When a resource is set up again, the old tree is destroyed in this call, and
        // only the new one is attached below.
        resource.Setup(Layout(rootName));
        root->addChild(resource.GetRootWindow());
        return resource.GetRootWindow();
    }

    static bool IsAlive(const CEGUI::Window* window) { return CEGUI::WindowManager::getSingleton().isAlive(window); }

    // Through the base class, as the views make gadgets.
    static std::shared_ptr<Gadget> MakeGadget(GuiResource& resource)
    {
        return static_cast<Resource&>(resource).CreateGadget();
    }

    Engine& engine = Engine::CreateInstance();
    ResourceRegistry registry{false};
    // Takes the registry's address, so it is declared after it and destroyed before it.
    RecordingEngineLink link{&registry};
    CEGUI::Window* root = nullptr;
};

TEST_F(GuiResourceTest, IdCarriesTheModulesTypeName)
{
    const GuiResource resource("tools/panel");
    EXPECT_EQ(resource.GetId().type, "GuiDataUnit");
    // A search that may only start at position 0 is a prefix test: it gives 0 when the text begins
    // with "GuiDataUnit:" and npos otherwise.
    EXPECT_EQ(resource.GetId().ToString().rfind("GuiDataUnit:", 0), 0u);
}

TEST_F(GuiResourceTest, FindsWindowsOfTheTreeByName)
{
    GuiResource resource("panel");
    EXPECT_EQ(resource.GetRootWindow(), nullptr);
    EXPECT_EQ(resource.GetWindow("Panel"), nullptr);

    resource.Setup(Layout("Panel"));
    CEGUI::Window* tree = resource.GetRootWindow();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getParent(), nullptr) << "the framework attaches the tree nowhere";
    struct Case {
        std::string name;
        CEGUI::Window* expected;
    };
    // The expected windows are reached one level at a time from the root, independently of
    // GetWindow. A name that matches nothing and an empty name both have to give null, not an
    // error.
    const Case cases[] = {
        {"Panel", tree},
        {"Inner", tree->getChild("Inner")},
        {"Button", tree->getChild("Inner")->getChild("Button")},
        {"Missing", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resource.GetWindow(c.name), c.expected) << c.name;
    }
    // This is the GUI's own root and not the loaded tree, which is still unattached here.
    EXPECT_EQ(resource.GetMainRootWindow(), root);
}

TEST_F(GuiResourceTest, SecondSetupLeavesOnlyTheSecondTree)
{
    GuiResource resource("panel");
    CEGUI::Window* first = SetUpAttached(resource, "First");
    // Taken before the second Setup, since "Button" exists in both trees and a later lookup would
    // give the new one. Afterwards both old pointers are only handed to IsAlive and never
    // dereferenced.
    CEGUI::Window* firstButton = resource.GetWindow("Button");

    resource.Setup(Layout("Second"));
    EXPECT_FALSE(IsAlive(first));
    EXPECT_FALSE(IsAlive(firstButton));
    EXPECT_FALSE(root->isChild("First")) << "the destroyed tree left the GUI";
    ASSERT_NE(resource.GetRootWindow(), nullptr);
    EXPECT_EQ(resource.GetRootWindow()->getName(), "Second");
    EXPECT_EQ(resource.GetWindow("First"), nullptr);
}

TEST_F(GuiResourceTest, LoaderErrorReachesTheCallerWithNoTreeLeft)
{
    GuiResource resource("panel");
    resource.Setup(Layout("First"));
    CEGUI::Window* first = resource.GetRootWindow();
    // Text that is no layout at all. (A layout naming an unknown window type is refused from inside the
    // XML parser, which then leaks its own buffers; that case is the toolkit's.)
    EXPECT_ANY_THROW(resource.Setup("<GUILayout version=\"4\"><Window type="));
    // A failed Setup does not fall back to the earlier tree: "First" is destroyed and the resource
    // is as empty as before its first Setup.
    EXPECT_EQ(resource.GetRootWindow(), nullptr);
    EXPECT_EQ(resource.GetWindow("First"), nullptr);
    EXPECT_FALSE(IsAlive(first));
}

TEST_F(GuiResourceTest, GadgetClaimsTheTreeAndDetachesItWhenItGoes)
{
    GuiResource resource("panel");
    CEGUI::Window* tree = SetUpAttached(resource);

    std::shared_ptr<Gadget> gadget = MakeGadget(resource);
    gadget->Initialize();
    // The claim is the gadget's address in the tree's user data. A void pointer carries no type,
    // so the expected value is converted to GuiGadget* first; a base pointer to the same object
    // may hold another address.
    EXPECT_EQ(tree->getUserData(), static_cast<void*>(static_cast<GuiGadget*>(gadget.get())));
    gadget.reset();
    EXPECT_EQ(tree->getParent(), nullptr);
    EXPECT_TRUE(IsAlive(tree)) << "detached, not destroyed: the host may attach it again";
    EXPECT_EQ(resource.GetRootWindow(), tree);
}

TEST_F(GuiResourceTest, OnlyTheLastClaimingGadgetDetaches)
{
    GuiResource resource("panel");
    CEGUI::Window* tree = SetUpAttached(resource);

    std::shared_ptr<Gadget> view0 = MakeGadget(resource);
    std::shared_ptr<Gadget> view1 = MakeGadget(resource);
    // The order matters: view1 initializes last and replaces view0's claim on the shared tree.
    // When view0 goes, the tree is no longer its own and stays attached; view1's end then detaches
    // it.
    view0->Initialize();
    view1->Initialize();
    view0.reset();
    EXPECT_EQ(tree->getParent(), root);
    view1.reset();
    EXPECT_EQ(tree->getParent(), nullptr);
}

TEST_F(GuiResourceTest, GadgetMadeBeforeSetupKeepsNoWindow)
{
    GuiResource resource("panel");
    // A gadget takes its window when it is made, not when it is initialized. This one is made
    // while the resource has no tree, so its Initialize claims nothing and its end leaves the tree
    // attached to the root.
    std::shared_ptr<Gadget> early = MakeGadget(resource);
    CEGUI::Window* tree = SetUpAttached(resource);
    early->Initialize();
    EXPECT_EQ(tree->getUserData(), nullptr);
    early.reset();
    EXPECT_EQ(tree->getParent(), root);
}

TEST_F(GuiResourceTest, SetupRebuildsTheGadgetsBeforeTheOldTreeIsDestroyed)
{
    auto resource = std::make_shared<GuiResource>("panel");
    registry.Add(resource);
    CEGUI::Window* first = SetUpAttached(*resource, "First");

    // A gadget that outlives the rebuild (a view still holding it) must not reach the destroyed tree.
    std::shared_ptr<Gadget> gadget = MakeGadget(*resource);
    gadget->Initialize();
    // Drops what the preparation reported, so that the comparison below counts the second Setup
    // alone.
    link.notifications.clear();
    // Starts false, so the test also fails if the notification never comes.
    bool treeAliveWhenTold = false;
    // Runs inside the notification and records whether the old tree still exists at that moment.
    // Listeners may still hold gadgets on it, so it must be destroyed only after they were told.
    link.onNotify = [&](NotifierId, const ResourceId&) { treeAliveWhenTold = IsAlive(first); };

    CEGUI::Window* second = SetUpAttached(*resource, "Second");
    EXPECT_EQ(link.notifications,
              (std::vector<Notification>{{NotifierId::ResourceChanged, resource->GetId()}}));
    EXPECT_TRUE(treeAliveWhenTold);
    EXPECT_FALSE(IsAlive(first));
    gadget.reset();  // touches nothing of the destroyed tree (the sanitizer build watches)

    // Gadgets made by the rebuild hold the new tree.
    std::shared_ptr<Gadget> rebuilt = MakeGadget(*resource);
    rebuilt->Initialize();
    rebuilt.reset();
    // The new tree was attached by SetUpAttached, so its missing parent shows that the rebuilt
    // gadget held this tree and detached it.
    EXPECT_EQ(second->getParent(), nullptr);
}

}  // namespace
}  // namespace nevo::modules
