#include "NEVO/modules/GeometryGadget.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "NEVO/Engine.h"
#include "NEVO/internal/SettingsFile.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/gui/GuiControls.h"
#include "NEVO/internal/RecordStream.h"
#include "NEVO/modules/internal/MatcapListing.h"
#include "NEVO/modules/internal/SharedTextures.h"
#include "NEVO_DRAW/src/ColorSource.h"
#include "QOR/OpenGlInfo.h"
#include "Utils/Log.h"

namespace nevo::modules {

namespace {

using Mode = draw::GeometryStyle::RenderMode;

constexpr unsigned STATE_VERSION = 1;

// The style keeps the normal source as an enumeration over an unsigned 32-bit word; the drop-down edits
// the word.
unsigned int* AsUnsigned(draw::FacesStyle::NormalSource& source)
{
    static_assert(sizeof(source) == sizeof(unsigned int), "the normal source is one unsigned word");
    return reinterpret_cast<unsigned int*>(&source);
}

bool ShowsFaces(const draw::GeometryStyle& style)
{
    return style.renderMode == Mode::Solid || style.renderMode == Mode::SolidAndWires;
}

bool ShowsWires(const draw::GeometryStyle& style)
{
    return style.renderMode == Mode::Wires || style.renderMode == Mode::PointsAndWires ||
           style.renderMode == Mode::SolidAndWires;
}

bool ShowsPoints(const draw::GeometryStyle& style)
{
    return style.renderMode == Mode::Points || style.renderMode == Mode::PointsAndWires;
}

const std::string& AssetDirectory()
{
    static const std::string none;
    const Engine* engine = Engine::GetInstance();
    return engine ? engine->GetAssetDirectory() : none;
}

std::string MatcapDirectory() { return AssetDirectory() + "matcaps/"; }

// What the last gadget started with: the gadgets of a file of thousands of parts start one after another
// with the same listing and matcap, and building the paths and finding both again for each would cost
// more than the rest of their start. Host thread, as the listing and the shared textures.
struct LastMatcap {
    // The listing of the asset directory's matcaps as it was in this disk tick.
    std::string assets;
    std::uint64_t tick = 0;
    std::shared_ptr<const std::vector<std::string>> files;
    // The texture of one of its files in one context, while anything draws with it.
    std::int32_t index = -1;
    std::uint64_t shareGroup = 0;
    std::weak_ptr<qor::Texture2D> texture;
};

LastMatcap& Last()
{
    static LastMatcap last;
    return last;
}

}  // namespace

GeometryGadget::GeometryGadget(const Resource* resource, const std::shared_ptr<draw::GeometryRenderer>& renderer)
    : GeometryGadget(resource, renderer, std::make_shared<draw::GeometryStyle>())
{
}

GeometryGadget::GeometryGadget(const Resource* resource, const std::shared_ptr<draw::GeometryRenderer>& renderer,
                               const std::shared_ptr<draw::GeometryStyle>& style)
    : Gadget(resource), renderer(renderer), style(style)
{
}

GeometryGadget::~GeometryGadget() = default;

void GeometryGadget::Initialize()
{
    LoadState();
    Gadget::Initialize();
    // Loaded here, not with the panel: a gadget whose panel is not built yet, or that has none, still
    // draws the matcap it stored.
    LoadMatcapSampler();
    AddRenderer(renderer, style, 0);
}

void GeometryGadget::GenerateGui(GuiGenerator& generator)
{
    AddGuiRenderMode(generator);
    AddGuiMaterialOptions(generator);
    generator.AddSeparator();
    AddGuiCullBackFacning(generator);
    AddGuiColorSource(generator);
    generator.AddSeparator();
    AddGuiDisplayNormals(generator);
}

bool GeometryGadget::ReadFromStream(std::istream& stream)
{
    return Gadget::ReadFromStream(stream) && style->ReadFromStream(stream) &&
           ReadStateVersion(stream, STATE_VERSION) && nevo::internal::ReadField(stream, matcapIndex);
}

void GeometryGadget::WriteToStream(std::ostream& stream) const
{
    Gadget::WriteToStream(stream);
    style->WriteToStream(stream);
    WriteStateVersion(stream, STATE_VERSION);
    nevo::internal::WriteField(stream, matcapIndex);
}

void GeometryGadget::AddGuiRenderMode(GuiGenerator& generator)
{
    const std::shared_ptr<draw::GeometryStyle> shown = style;
    generator.AddDroplist("Render mode")
        ->AddItems({{"Points", Mode::Points},
                    {"Wires", Mode::Wires},
                    {"Points & Wires", Mode::PointsAndWires},
                    {"Solid", Mode::Solid},
                    {"Solid & Wires", Mode::SolidAndWires}})
        ->SetLink(&style->renderMode);

    std::vector<std::pair<std::string, int>> normalSources = {{"Flat normals", draw::FacesStyle::FlatNormals},
                                                              {"Point normals", draw::FacesStyle::PointNormals}};
    if (style->normalMap) normalSources.emplace_back("Normal map", draw::FacesStyle::NormalMap);
    generator.AddDroplist("Normals")
        ->AddItems(normalSources)
        ->SetLink(AsUnsigned(style->normalSource))
        ->SetConditionFunc([shown] { return ShowsFaces(*shown); });

    generator.AddNumericFloat("Point size")
        ->SetMinMax(1.0f, 100.0f)
        ->SetStep(1.0f)
        ->SetLink(&style->pointSize)
        ->SetConditionFunc([shown] { return shown->renderMode == Mode::Points; });

    AddGuiWireParameters(generator);
}

void GeometryGadget::AddGuiWireParameters(GuiGenerator& generator)
{
    const std::shared_ptr<draw::GeometryStyle> shown = style;
    gui::Panel* panel = generator.PanelBegin();
    if (panel) panel->SetConditionFunc([shown] { return ShowsWires(*shown); });
    generator.AddLabel("Wire parameters");
    generator.AddNumericFloat("Thickness")->SetMinMax(0.001f, 10.0f)->SetLink(&style->wireThickness);
    AddGuiColor(generator, style->wireColor);
    generator.PanelEnd();
}

void GeometryGadget::AddGuiMaterialOptions(GuiGenerator& generator)
{
    const std::shared_ptr<draw::GeometryStyle> shown = style;
    useMatcapCheckbox = generator.AddCheckbox("Use matcap")
                            ->SetLink(&style->useMatcap)
                            ->SetConditionFunc([shown] { return ShowsFaces(*shown); });

    if (gui::Panel* panel = generator.PanelBegin()) {
        panel->SetConditionFunc([shown] { return shown->useMatcap && ShowsFaces(*shown); });
    }
    AddGuiMatcapSelector(generator);
    generator.PanelEnd();

    if (gui::Panel* panel = generator.PanelBegin()) {
        panel->SetConditionFunc([shown] { return ShowsPoints(*shown); });
    }
    generator.AddLabel("Point Material");
    AddGuiMaterial(generator, style->surfaceMaterial, true);
    generator.PanelEnd();

    // Points and faces share one material: both groups edit it.
    generator.AddLabel("Face Material");
    AddGuiMaterial(generator, style->surfaceMaterial, true);
}

void GeometryGadget::AddGuiCullBackFacning(GuiGenerator& generator)
{
    generator.AddCheckbox("Cull back-facing")->SetLink(&style->cullBackFacing);
}

void GeometryGadget::AddGuiColorSource(GuiGenerator& generator)
{
    generator.AddDroplist("Color source")
        ->AddItems({{"Material", draw::color_source::Material},
                   {"Normals", draw::color_source::Normals},
                   {"Checker", draw::color_source::Checker},
                   {"Texture", draw::color_source::Texture}})
        ->SetLink(&style->colorSource);
}

void GeometryGadget::AddGuiDisplayNormals(GuiGenerator& generator)
{
    generator.AddCheckbox("Show normals")->SetLink(&style->showNormals);
    if (gui::Panel* panel = generator.PanelBegin()) panel->SetConditionBool(&style->showNormals, BoolFunc::IsTrue);
    generator.AddLabel("Normal parameters");
    generator.AddNumericFloat("Length")->SetStep(0.1f)->SetLink(&style->normalsLength);
    AddGuiColor(generator, style->normalsColor);
    generator.PanelEnd();
}

void GeometryGadget::AddGuiMatcapSelector(GuiGenerator& generator)
{
    matcapSelector = generator.AddDroplist("Matcap sampler");
    const std::vector<std::string>& files = MatcapFiles();
    matcapSelector->AddItemsIndexed(internal::MatcapItems(files));
    if (KeepMatcapIndexIn(files.size())) {
        // A gadget that never started has not loaded its matcap yet: load what the selector shows.
        LoadMatcapSampler();
    }
    matcapSelector->Subscribe([this](const gui::Droplist*) { OnMatcapChosen(); });
    matcapSelector->Set(matcapIndex);
    // What a save stores is what the selector shows (nothing, -1, when no matcap is found).
    matcapIndex = matcapSelector->Get();
}

// A stored index outside the list (a damaged state file, or matcaps removed since) would name no file.
bool GeometryGadget::KeepMatcapIndexIn(std::size_t count)
{
    const auto limit = static_cast<std::int32_t>(std::min<std::size_t>(count, INT32_MAX));
    if (limit == 0 || (matcapIndex >= 0 && matcapIndex < limit)) return false;
    const std::int32_t fallback = DEFAULT_MATCAP_INDEX < limit ? DEFAULT_MATCAP_INDEX : 0;
    // The default itself may lie beyond a short list; only a stored index is worth a line.
    if (matcapIndex != DEFAULT_MATCAP_INDEX) {
        ulog::Warn(GetStateFileName() + ": matcap index " + std::to_string(matcapIndex) + " is outside the " +
                       std::to_string(count) + " matcaps; " + std::to_string(fallback) + " is used.",
                   "nevo::modules::GeometryGadget::LoadMatcapSampler");
    }
    matcapIndex = fallback;
    return true;
}

const std::vector<std::string>& GeometryGadget::MatcapFiles()
{
    if (matcapFiles) return *matcapFiles;
    // The shared listing is the same all through a disk tick.
    LastMatcap& last = Last();
    const std::uint64_t tick = nevo::internal::CurrentDiskTick();
    if (!last.files || last.tick != tick || last.assets != AssetDirectory()) {
        last.files = internal::SharedMatcapFiles(MatcapDirectory());
        last.assets = AssetDirectory();
        last.tick = tick;
        last.texture.reset();
    }
    matcapFiles = last.files;
    return *matcapFiles;
}

// Every gadget of a context shares the texture of one matcap file.
void GeometryGadget::LoadMatcapSampler()
{
    const std::vector<std::string>& files = MatcapFiles();
    KeepMatcapIndexIn(files.size());
    if (files.empty()) {
        style->matcapTexture = nullptr;
        return;
    }
    // The shared texture of the file is the one the last gadget got while that one is alive; without a
    // context every load makes its own.
    LastMatcap& last = Last();
    const std::uint64_t shareGroup = qor::CurrentShareGroupId();
    if (shareGroup != 0 && last.files == matcapFiles && last.index == matcapIndex && last.shareGroup == shareGroup &&
        last.assets == AssetDirectory()) {
        if (std::shared_ptr<qor::Texture2D> texture = last.texture.lock()) {
            style->matcapTexture = std::move(texture);
            return;
        }
    }
    style->matcapTexture =
        internal::LoadSharedTexture(MatcapDirectory() + files[static_cast<std::size_t>(matcapIndex)], false);
    if (shareGroup != 0 && last.files == matcapFiles && last.assets == AssetDirectory()) {
        last.index = matcapIndex;
        last.shareGroup = shareGroup;
        last.texture = style->matcapTexture;
    }
}

void GeometryGadget::OnMatcapChosen()
{
    matcapIndex = matcapSelector->Get();
    LoadMatcapSampler();
    // The panel's change notification saved the state before this subscriber ran; store the new choice.
    SaveState();
}

}  // namespace nevo::modules
