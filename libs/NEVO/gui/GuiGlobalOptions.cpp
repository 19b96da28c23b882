/*
 * Fills a sidebar panel with rows bound to the general options. Both constructors pass a pointer
 * to Build, which makes the content window, puts a generator over it and adds one row per option
 * or command. Each handler captures the options pointer by value, so changes go from the control
 * to the options without passing through the panel object.
 */
#include "NEVO/gui/GuiGlobalOptions.h"

#include <string>
#include <utility>
#include <vector>

#include "NEVO/Engine.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/gui/GuiGenerator.h"
#include "Utils/Log.h"

namespace nevo {
namespace {

// The render system's anti-aliasing methods by their value.
const std::vector<std::pair<std::string, int>> ANTI_ALIASING_ITEMS = {
    {"Off", 0}, {"MSAA 2x", 1}, {"MSAA 4x", 2}, {"MSAA 8x", 3}, {"MSAA 16x", 4}, {"FXAA", 5},
};

}  // namespace

GuiGlobalOptions::GuiGlobalOptions() {
    const Engine* engine = Engine::GetInstance();
    Build(engine ? engine->GetGeneralOptions() : nullptr);
}

GuiGlobalOptions::GuiGlobalOptions(GeneralOptions& options) {
    Build(&options);
}

GuiGlobalOptions::~GuiGlobalOptions() {
    // Build creates the generator even when there are no options, so no null test is needed. Root
    // layout goes off before the members and then the base class's windows are destroyed.
    generator_->SetAutoTestConditionsEnabled(false);
}

// Every control shows its option before its handler is subscribed, so filling the panel writes nothing.
// The backslash keeps the toolkit's markup from reading the bracketed key names as tags.
void GuiGlobalOptions::Build(GeneralOptions* options) {
    SetTitle("Global Options");
    // Empty text makes the base class create an array panel, the type the generator requires; any
    // other content would make its constructor throw.
    SetContent(std::string());
    generator_ = std::make_unique<GuiGenerator>(GetContent());
    if (options == nullptr) {
        ulog::Warn("No general options to show", "nevo::GuiGlobalOptions::GuiGlobalOptions");
        generator_->SetAutoTestConditionsEnabled(true);
        return;
    }

    generator_->AddCheckbox("White background")
        ->Set(options->IsWhiteBackground())
        ->Subscribe([options](const gui::Checkbox* box) { options->SetWhiteBackground(box->Get()); });
    generator_->AddSlidingFloat("Mouse sensitivity")
        ->Set(options->GetMouseSensitivity())
        ->Subscribe([options](const gui::SlidingFloat* slider) { options->SetMouseSensitivity(slider->Get()); });
    generator_->AddCheckbox("Optimized rendering")
        ->Set(options->IsOptimizedRendering())
        ->Subscribe([options](const gui::Checkbox* box) { options->SetOptimizedRendering(box->Get()); });
    generator_->AddCheckbox("Enable Shortcuts")
        ->Set(options->AreShortcutsEnabled())
        ->Subscribe([options](const gui::Checkbox* box) { options->SetShortcutsEnabled(box->Get()); });
    generator_->AddDroplist("Anti-aliasing")
        ->AddItems(ANTI_ALIASING_ITEMS)
        ->Set(options->GetAntiAliasing())
        ->Subscribe([options](const gui::Droplist* list) {
            // The listed values run from 0 to 5, so the narrowing keeps them: "MSAA 4x" is stored
            // as 2.
            options->SetAntiAliasing(static_cast<std::uint8_t>(list->Get()));
        });
    generator_->AddButton("Select layout \\[Tab]")->Subscribe([options](const gui::Button*) {
        options->ShowLayoutChooser();
    });
    generator_->AddButton("Reload shaders \\[R]")->Subscribe([options](const gui::Button*) {
        options->RequestShaderReload();
    });

    // Comes last so that the rows are laid out once together. This generator has no resource, so
    // later changes neither notify nor re-test conditions.
    generator_->SetAutoTestConditionsEnabled(true);
}

}  // namespace nevo
