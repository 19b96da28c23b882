#pragma once
// What the panel tests of the geometry, mesh and texture gadgets share: the toolkit on its null renderer,
// the engine's hub behind the recording link (so gadgets save on a change), an asset directory of the
// test's own, and the rows of a generated panel read back by their captions.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GuiElementTestSupport.h"
#include "NEVO/Engine.h"
#include "NEVO/Gadget.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NevoTestSupport.h"
#include "Recorders.h"

namespace nevo::testing {

class GadgetPanelTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        engine.SetAssetDirectory(assets.Path());
        std::filesystem::create_directory(assets.Path() + "matcaps");
        link.onNotify = [this](NotifierId kind, const ResourceId& id) { engine.Notify(kind, id); };
        panel = MakePanel();
    }

    void AddMatcapFile(const std::string& name) { std::ofstream(assets.Path() + "matcaps/" + name) << "not a png"; }

    // Builds the panel as the sidebar does: rows first, then automatic tests on and one test.
    void Generate(Gadget& gadget, const ResourceId& id)
    {
        generator = std::make_unique<GuiGenerator>(id, panel);
        generator->SetAutoTestConditionsEnabled(false);
        gadget.GenerateGui(*generator);
        generator->SetAutoTestConditionsEnabled(true);
        generator->TestElementConditions();
    }

    static bool IsGeneratedRow(const CEGUI::Window* window)
    {
        return window->getName().find("generated_element_") == 0;
    }

    // The captions of the rows with height, nested panels entered only when they have height; "-" for a
    // separator, "[checkboxes]" for a check-box list.
    static void CollectShown(CEGUI::Window* panel, std::vector<std::string>& captions)
    {
        for (size_t i = 0; i < panel->getChildCount(); ++i) {
            CEGUI::Window* row = panel->getChildAtIdx(i);
            if (!IsGeneratedRow(row) || Height(row) <= 0.0f) continue;
            CEGUI::Window* control = row->getChild("dynamic_control");
            const bool nested = control->getType() == "DarkNevo/ArrayPanel";
            if (nested && control->isChild("button-control-wrapper")) {
                captions.push_back("[checkboxes]");
            } else if (nested) {
                CollectShown(control, captions);
            } else if (control->getType() == "DarkNevo/SeparatorHor") {
                captions.push_back("-");
            } else {
                CEGUI::Window* caption = row->isChild("dynamic_label") ? row->getChild("dynamic_label") : control;
                captions.push_back(caption->getText().c_str());
            }
        }
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> captions;
        CollectShown(panel, captions);
        return captions;
    }

    // The control of the first row (at any depth) with this caption.
    static CEGUI::Window* FindControl(CEGUI::Window* panel, const std::string& caption)
    {
        for (size_t i = 0; i < panel->getChildCount(); ++i) {
            CEGUI::Window* row = panel->getChildAtIdx(i);
            if (!IsGeneratedRow(row)) continue;
            CEGUI::Window* control = row->getChild("dynamic_control");
            CEGUI::Window* label = row->isChild("dynamic_label") ? row->getChild("dynamic_label") : control;
            if (label->getText() == caption) return control;
            if (control->getType() == "DarkNevo/ArrayPanel") {
                if (CEGUI::Window* found = FindControl(control, caption)) return found;
            }
        }
        return nullptr;
    }
    CEGUI::Window* FindControl(const std::string& caption) const { return FindControl(panel, caption); }
    daxo::Combobox* FindCombobox(const std::string& caption) const
    {
        CEGUI::Window* control = FindControl(caption);
        return control ? static_cast<daxo::Combobox*>(control->getChild("combo_element")) : nullptr;
    }
    static std::vector<std::string> ItemTexts(const daxo::Combobox* combobox)
    {
        std::vector<std::string> texts;
        for (size_t i = 0; i < combobox->getItemCount(); ++i) {
            texts.push_back(combobox->getListboxItemFromIndex(i)->getText().c_str());
        }
        return texts;
    }

    // The engine first: it installs its own link, which the recording link then replaces.
    Engine& engine = Engine::GetInstance();
    RecordingEngineLink link;
    test::FreshDirectory assets;
    daxo::ArrayPanel* panel = nullptr;
    std::unique_ptr<GuiGenerator> generator;
};

}  // namespace nevo::testing
