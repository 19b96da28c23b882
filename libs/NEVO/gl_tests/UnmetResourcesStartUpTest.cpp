// Start-up with a stored view layout and a look that names resources the stored view never met (a file
// that gained parts, or one opened under another name): those take the look's role, while the user's
// choices for the resources the stored view knows stay. A layout stored by an earlier version, which
// named the shown resources only, keeps every choice it holds. Each case runs in a process of its own.

#include <cstdint>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "ModuleFrameSupport.h"
#include "NEVO/Camera.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/ResourceLook.h"
#include "NEVO/Sidebar.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/modules/MeshResource.h"

namespace nevo::modules {
namespace {

ResourceLook Role(const std::string& name, std::uint8_t mode) {
    ResourceLook look;
    look.id = ResourceId(name, "MeshResource");
    look.displayMode = mode;
    return look;
}

struct StoredCase {
    const char* name;
    // A version 3 record names the hidden resource "b" without a role; version 2 leaves it out.
    bool namesHiddenResources;
    std::set<std::string> shown;
};

void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

// The earlier run showed a and c from its look, hid b, pinned p and picked d (neither in its look). The
// look now also names n, shown and picked as the viewer's look picks its first part.
const StoredCase CASES[] = {
    {"CurrentLayoutShowsTheNewResource", true, {"a", "c", "p", "d", "n"}},
    {"EarlierVersionKeepsItsChoices", false, {"a", "c", "p", "d"}},
};

class UnmetResourcesStartUpTest : public testing::ModuleFrameTest, public ::testing::WithParamInterface<StoredCase> {
protected:
    void StoreLayout(const StoredCase& c) {
        ViewareaLook view;
        view.sidebarEnabled = false;
        view.axesVisible = false;
        view.camera.pose.position = STORED_EYE;
        view.resourceLooks = {Role("a", ResourceLook::PERMANENT), Role("c", ResourceLook::PERMANENT),
                              Role("p", ResourceLook::PERMANENT), Role("d", ResourceLook::AUTO_SELECT)};
        if (c.namesHiddenResources) view.resourceLooks.push_back(Role("b", ResourceLook::NO_ROLE));
        view.namesHiddenResources = c.namesHiddenResources;
        std::ostringstream layout;
        const std::uint64_t count = 1;
        layout.write(reinterpret_cast<const char*>(&count), sizeof(count));
        view.Export(layout);
        test::WriteFileBytes(state.Path() + "viewareas.bin", layout.str());
    }
    void StartWithLook() {
        std::string units;
        for (const char* name : {"a", "b", "c", "n"}) {
            units += std::string(units.empty() ? "" : ", ") + "{\"id\": \"MeshResource:" + name + "\", \"permanent\": true}";
        }
        units += ", {\"id\": \"MeshResource:n\", \"auto-select\": true}";
        const std::string path = state.Path() + "look.json";
        std::ofstream(path) << "{\"nevo\": {\"version\": \"1.0\", \"width\": " << WIDTH << ", \"height\": " << HEIGHT
                            << ", \"views\": [{\"position\": \"0,0;0,0\", \"size\": \"1,0;1,0\", \"sidebar-enabled\": "
                               "false, \"axes\": false, \"units\": ["
                            << units << "]}]}}";
        ASSERT_TRUE(Initialize(path));
    }

    const glm::vec3 STORED_EYE{4.0f, 3.0f, 5.0f};
};

TEST_P(UnmetResourcesStartUpTest, UnmetResourcesTakeTheLooksRoleAndKnownOnesKeepTheUsersChoice) {
    const StoredCase& c = GetParam();
    StoreLayout(c);
    ASSERT_NO_FATAL_FAILURE(StartWithLook());
    ASSERT_TRUE(Engine::GetInstance()->IsViewLayoutRestored());
    for (const char* name : {"a", "b", "c", "d", "p", "n"}) AddMesh(name, testing::MakeCube());

    const std::shared_ptr<Viewarea> view = Engine::GetInstance()->GetViewControl()->GetViewarea(0);
    ASSERT_NE(view, nullptr);
    for (const char* name : {"a", "b", "c", "d", "p", "n"}) {
        EXPECT_EQ(view->GetGadgetManager()->HasGadget(ResourceId(name, "MeshResource")), c.shown.count(name) != 0)
            << name;
    }
    EXPECT_EQ(view->GetSidebar()->GetActiveResource(), ResourceId("d", "MeshResource")) << "the user's pick";
    EXPECT_TRUE(Engine::GetInstance()->IsViewCameraRestored(0));
    EXPECT_EQ(view->GetCamera()->GetPose().position, STORED_EYE);

    // Written back, the layout names the hidden b without a role, in either case: the next start keeps it
    // hidden and knows every other resource.
    view->MarkLayoutChanged();
    Engine::GetInstance()->GetViewControl()->SaveViewLayout();
    const std::vector<ViewareaLook> saved = ViewControl::LoadViewLayout();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].namesHiddenResources);
    std::set<std::string> named, hidden;
    for (const ResourceLook& look : saved[0].resourceLooks) {
        if (look.id.type != "MeshResource") continue;
        named.insert(look.id.name);
        if (look.displayMode == ResourceLook::NO_ROLE) hidden.insert(look.id.name);
    }
    EXPECT_EQ(named, (std::set<std::string>{"a", "b", "c", "d", "p", "n"}));
    std::set<std::string> expectedHidden;
    for (const char* name : {"a", "b", "c", "d", "p", "n"}) {
        if (c.shown.count(name) == 0) expectedHidden.insert(name);
    }
    EXPECT_EQ(hidden, expectedHidden);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnmetResourcesStartUpTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<StoredCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nevo::modules
