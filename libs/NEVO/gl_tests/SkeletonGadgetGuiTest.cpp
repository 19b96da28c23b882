// The skeleton gadget's settings panel in the framework's running GUI (the gadget's renderer needs the
// window's context): the rows, the posing items an action adds, and the time slider that only the manual
// option shows. CEGUI only in this file, no GL header.

#include <memory>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "../tests/Recorders.h"
#include "DAXO/src/Combobox.h"
#include "NEVO/Gadget.h"
#include "NEVO/Nevo.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/internal/PendingSaves.h"
#include "NEVO/modules/SkeletonResource.h"
#include "SkeletonStateBytes.h"

namespace nevo::modules {
namespace {

zolt::SkeletonAction ActionLasting(float seconds)
{
    zolt::SkeletonAction action;
    action.root_position.AddKeyframe(0.0f, glm::vec3(0.0f));
    action.root_position.AddKeyframe(seconds, glm::vec3(1.0f, 0.0f, 0.0f));
    return action;
}

class SkeletonGadgetGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
        ASSERT_TRUE(Initialize());
        skeleton.AddBoneToRoot("spine", glm::vec3(0.0f, 1.0f, 0.0f));
        CEGUI::Window* root = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
        panel = CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/ArrayPanel", "skeleton_test_panel");
        panel->setSize(CEGUI::USize(CEGUI::UDim(0, 300), CEGUI::UDim(0, 10)));
        root->addChild(panel);
    }
    // The panel's elements and the gadget's renderer go while the toolkit and the context still live.
    void TearDown() override
    {
        generator.reset();
        gadget.reset();
        Terminate();
    }

    // The gadget's panel as a styling panel builds it: rows added quietly, then live.
    void Build(SkeletonResource& resource)
    {
        gadget = static_cast<Resource&>(resource).CreateGadget();
        gadget->Initialize();
        generator = std::make_unique<GuiGenerator>(resource.GetId(), panel);
        gadget->GenerateGui(*generator);
        generator->SetAutoTestConditionsEnabled(true);
        generator->TestElementConditions();
    }

    CEGUI::Window* Row(std::size_t index) const
    {
        const std::string name = "generated_element_" + std::to_string(index);
        return panel->isChild(name) ? panel->getChild(name) : nullptr;
    }
    std::string Label(std::size_t index) const
    {
        CEGUI::Window* row = Row(index);
        if (!row) return "<no row>";
        if (row->isChild("dynamic_label")) return row->getChild("dynamic_label")->getText().c_str();
        return row->getChild("dynamic_control")->getText().c_str();
    }
    daxo::Combobox* Combo(std::size_t index) const
    {
        return static_cast<daxo::Combobox*>(Row(index)->getChild("dynamic_control")->getChild("combo_element"));
    }
    static std::vector<std::string> Items(daxo::Combobox* combo)
    {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < combo->getItemCount(); ++i) {
            texts.push_back(combo->getListboxItemFromIndex(i)->getText().c_str());
        }
        return texts;
    }
    // The user accepts the item at this position of the open list.
    static void Choose(daxo::Combobox* combo, std::size_t position)
    {
        CEGUI::ComboDropList* list = combo->getDropList();
        list->clearAllSelections();
        list->setItemSelectState(position, true);
        CEGUI::WindowEventArgs args(list);
        list->fireEvent(CEGUI::ComboDropList::EventListSelectionAccepted, args);
    }
    float Height(std::size_t index) const { return Row(index)->getPixelSize().d_height; }

    test::Recorders recorders;
    test::FreshDirectory state;
    zolt::Skeleton skeleton;
    CEGUI::Window* panel = nullptr;
    std::shared_ptr<Gadget> gadget;
    std::unique_ptr<GuiGenerator> generator;
};

TEST_F(SkeletonGadgetGuiTest, WithoutAnActionOnlyRestPoseAndRealtimeAreOffered)
{
    SkeletonResource resource("walker", skeleton);
    Build(resource);
    const std::vector<std::string> labels = {"Render Mode", "Show Joints", "Enable Lighting", "Show Basis"};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(Label(i), labels[i]) << i;
    }
    EXPECT_EQ(Items(Combo(0)), (std::vector<std::string>{"Octahedron", "Wired Octahedron", "Stickman"}));
    EXPECT_EQ(Label(5), "Posing Options");
    EXPECT_EQ(Items(Combo(5)), (std::vector<std::string>{"Rest Pose", "Realtime"}));
    EXPECT_EQ(Row(6), nullptr) << "no time slider";
}

TEST_F(SkeletonGadgetGuiTest, ManualPosingShowsTheTimeSliderWhichIsStored)
{
    SkeletonResource resource("walker", skeleton, ActionLasting(2.0f));
    Build(resource);
    daxo::Combobox* posing = Combo(5);
    EXPECT_EQ(Items(posing), (std::vector<std::string>{"Rest Pose", "Realtime", "Action Manual", "Action Auto"}));
    EXPECT_EQ(posing->GetValueOfSelected(), 2) << "a skeleton with an action plays it";
    EXPECT_EQ(Label(6), "Animation Time");
    EXPECT_EQ(Height(6), 0.0f) << "hidden while the action plays";

    Choose(posing, 2);
    EXPECT_EQ(posing->GetValueOfSelected(), 1);
    EXPECT_EQ(Height(6), 26.0f);
    auto* slider = static_cast<CEGUI::Slider*>(Row(6)->getChild("dynamic_control"));
    EXPECT_FLOAT_EQ(slider->getMaxValue(), 2.0f) << "0 to the action's duration";
    slider->setCurrentValue(1.5f);
    // The changes are written once they rest; the gesture ends here.
    internal::SaveAllPending();

    // The state file holds the last time and option.
    nevo::testing::SkeletonState expected;
    expected.animationTime = 1.5f;
    expected.posingOption = 1;
    EXPECT_EQ(test::ReadFileBytes(state.Path() + "SkeletonResourceState0.bin"), expected.Bytes());

    Choose(posing, 3);
    EXPECT_EQ(posing->GetValueOfSelected(), 2);
    EXPECT_EQ(Height(6), 0.0f);
}

}  // namespace
}  // namespace nevo::modules
