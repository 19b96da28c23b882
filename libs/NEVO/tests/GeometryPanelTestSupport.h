#pragma once
// What the panel tests of the geometry, mesh and texture gadgets share: the toolkit on its null renderer,
// the engine's hub behind the recording link (so gadgets save on a change), an asset directory of the
// test's own, and the rows of its generated panel read back by their captions.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GadgetPanelRows.h"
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

    std::vector<std::string> Shown() const { return rows::Shown(panel); }
    CEGUI::Window* FindControl(const std::string& caption) const { return rows::FindControl(panel, caption); }
    daxo::Combobox* FindCombobox(const std::string& caption) const { return rows::FindCombobox(panel, caption); }

    // The engine first: it installs its own link, which the recording link then replaces.
    Engine& engine = Engine::CreateInstance();
    RecordingEngineLink link;
    test::FreshDirectory assets;
    daxo::ArrayPanel* panel = nullptr;
    std::unique_ptr<GuiGenerator> generator;
};

}  // namespace nevo::testing
