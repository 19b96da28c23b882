/*
 * Keeps a cloud's style and its colour choice in step, and stores both as the view's state.
 * Coloring holds what the user picked, and OnColorSourceChange translates it into the style's
 * colour source and, for per-point colours, an array sent to the resource's renderer. Panel
 * changes and state reading both go through that method. Initialize settles the choice first and
 * adds the renderer with the style last. Because the renderer belongs to the resource, gadgets of
 * one cloud share its colours while each normally has its own style.
 */
#include "NEVO/modules/PointCloudGadget.h"

#include <utility>

#include "NEVO/gui/GuiControls.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/modules/PointCloudResource.h"
#include "NEVO/modules/internal/ModuleSupport.h"
#include "NEVO/modules/internal/PointCloudState.h"
#include "NEVO/modules/internal/PointCloudTexts.h"
#include "NEVO_DRAW/src/ColorSource.h"
#include "NEVO_DRAW/src/PointCloudRenderer.h"
#include "NEVO_DRAW/src/PointCloudStyle.h"

namespace nevo::modules {

namespace {

// Both COLORS and DATA_MAPPING draw as PerVertex, so the style alone cannot give the choice back;
// the number is kept in Coloring and written to the state.
enum ColorSource : std::int32_t { MATERIAL = 0, NORMALS = 1, COLORS = 2, DATA_MAPPING = 3 };

constexpr float NORMAL_LENGTH = 0.005f;
const zolt::Color3f NORMAL_COLOR{zolt::Color3b{0, 245, 255}};

// Makes a new object on each call, so gadgets built with the public constructor do not share a
// style.
std::shared_ptr<draw::PointCloudStyle> MakeDefaultStyle()
{
    auto style = std::make_shared<draw::PointCloudStyle>();
    style->points.pointSize = 1.0f;
    style->points.material.useLighting = false;
    return style;
}

// A negative index is treated as 0, like one past the end of its list.
unsigned IndexOrFirst(std::int32_t index) { return index >= 0 ? static_cast<unsigned>(index) : 0u; }

}  // namespace

PointCloudGadget::PointCloudGadget(const PointCloudResource* resource)
    : PointCloudGadget(resource, MakeDefaultStyle())
{
}

// The style must not be null. It is reached through style_, since the parameter has been moved
// from by the time the body runs.
PointCloudGadget::PointCloudGadget(const PointCloudResource* resource, std::shared_ptr<draw::PointCloudStyle> style)
    : Gadget(resource), resource_(resource), style_(std::move(style))
{
    style_->normals.length = NORMAL_LENGTH;
    style_->normals.color = NORMAL_COLOR;
}

PointCloudGadget::~PointCloudGadget() = default;

void PointCloudGadget::Initialize()
{
    // A cloud that brings its own colours shows them until the view stores another choice, which the
    // state read below puts in place of this one.
    if (resource_->IsColoringAvailable()) coloring_.colorSource = COLORS;
    LoadState();
    // Reading a state with COLORS has already set PerVertex and sent the colours, so this runs
    // when the choice above has not yet reached the style.
    if (coloring_.colorSource == COLORS && style_->points.colorSource != draw::color_source::PerVertex) {
        OnColorSourceChange();
    }
    Gadget::Initialize();
    // Comes after the state is read, so the renderer is added with the style already settled.
    AddRenderer(resource_->GetRenderer(), style_, 0);
}

void PointCloudGadget::GenerateGui(GuiGenerator& generator)
{
    Gadget::GenerateGui(generator);
    AddGuiHeader(generator);
    generator.AddSeparator();
    generator.AddNumericFloat("Point size")
        ->SetMinMax(1.0f, 20.0f)
        ->SetStep(1.0f)
        ->SetLink(&style_->points.pointSize);
    generator.AddCheckbox("Back-face culling")->SetLink(&style_->points.cullBackFacing);
    // Material options appear just for clouds with normals; ReadFromStream turns lighting off for
    // the others.
    if (resource_->HasNormals()) {
        generator.AddSeparator();
        AddGuiMaterial(generator, style_->points.material, false);
    }
    AddGuiColorSource(generator);

    if (resource_->IsColoringAvailable()) {
        // The panel is built whenever colours exist, and its condition shows it only while they
        // are the chosen source.
        generator.PanelBegin()->SetConditionFunc([this]() { return coloring_.colorSource == COLORS; });
        generator.AddDroplist("Coloring Option")
            ->AddItemsIndexed(resource_->GetColoringOptionNames())
            ->SetLink(&coloring_.coloringOption)
            ->Subscribe([this](const gui::Droplist*) { UpdateColors(); });
        generator.PanelEnd();
    }
    if (resource_->HasFloatData()) {
        // The generic parameter lets one handler serve both drop-downs and the slider, whose
        // callbacks receive different control types.
        const auto remap = [this](const auto*) { UpdateDataMapping(); };
        generator.PanelBegin()->SetConditionFunc([this]() { return coloring_.colorSource == DATA_MAPPING; });
        generator.AddDroplist("Data")
            ->AddItemsIndexed(resource_->GetFDataOptionNames())
            ->SetLink(&coloring_.dataOption)
            ->Subscribe(remap);
        AddGuiColorMap(generator)->SetLink(&coloring_.colorMap)->Subscribe(remap);
        generator.AddSlidingFloat("Correction")
            ->SetMinMax(1.0f, 10.0f)
            ->SetStep(1.0f)
            ->SetLink(&coloring_.correction)
            ->Subscribe(remap);
        generator.PanelEnd();
    }
    AddGuiDisplayNormals(generator);
}

void PointCloudGadget::AddGuiHeader(GuiGenerator& generator)
{
    generator.AddLabel(internal::PointCountText(resource_->GetPointCount()));
    generator.AddLabel(internal::PointSpaceText(resource_->GetSpace()));
    generator.AddLabel(internal::ApproxSizeText(resource_->GetApproxRadius(), resource_->GetSpace()));
}

void PointCloudGadget::AddGuiColorSource(GuiGenerator& generator)
{
    generator.AddSeparator();
    // Entries carry explicit values, so a cloud with float data but no colours offers 0, 1 and 3,
    // still matching the cases in OnColorSourceChange.
    gui::Droplist* source =
        generator.AddDroplist("Color source")->AddItems({{"Material", MATERIAL}, {"Normals", NORMALS}});
    if (resource_->IsColoringAvailable()) source->AddItem("Colors", COLORS);
    if (resource_->HasFloatData()) source->AddItem("Data Mapping", DATA_MAPPING);
    source->SetLink(&coloring_.colorSource)->Subscribe([this](const gui::Droplist*) { OnColorSourceChange(); });

    // The single colour matters only when the points draw with the material, so it is hidden for
    // the other sources.
    generator.PanelBegin()->SetConditionFunc([this]() { return coloring_.colorSource == MATERIAL; });
    AddGuiColor(generator, style_->points.material.color);
    generator.PanelEnd();
}

void PointCloudGadget::AddGuiDisplayNormals(GuiGenerator& generator)
{
    if (!resource_->HasNormals()) return;
    generator.AddSeparator();
    generator.AddCheckbox("Display normals")->SetLink(&style_->showNormals);
    // Linked to the same flag as the checkbox, so the length shows only while normals are
    // displayed.
    generator.PanelBegin()->SetConditionBool(&style_->showNormals, BoolFunc::IsTrue);
    generator.AddNumericFloat("Length")
        ->SetMinMax(0.00001f, 1000000.0f)
        ->SetStep(1.0f)
        ->SetLink(&style_->normals.length);
    generator.PanelEnd();
}

// Returns false for a cloud without a framing sphere.
bool PointCloudGadget::FocusCamera(glm::vec3& target, glm::vec3& position) const
{
    const std::optional<BoundingSphere>& sphere = resource_->GetFramingSphere();
    return sphere && FrameSphere(*sphere, target, position);
}

// Reads the base class's part and then this class's, the order in which WriteToStream writes them.
// If either fails, the steps below are skipped and false is returned.
bool PointCloudGadget::ReadFromStream(std::istream& stream)
{
    if (!Gadget::ReadFromStream(stream) || !internal::ReadPointCloudLevel(stream, *style_, coloring_)) return false;
    // Checks the choice against this cloud's channel counts, and must come before
    // OnColorSourceChange, which uses it to pick a channel.
    internal::RepairColoring(coloring_, resource_->GetColoringOptionNames().size(),
                             resource_->GetFDataOptionNames().size());
    OnColorSourceChange();
    // The panel offers neither lighting nor normals for such a cloud, so a stored setting could
    // not be switched off there.
    if (!resource_->HasNormals()) {
        style_->points.material.useLighting = false;
        style_->showNormals = false;
    }
    return true;
}

// Any change to the order or content here needs the same change in ReadFromStream.
void PointCloudGadget::WriteToStream(std::ostream& stream) const
{
    Gadget::WriteToStream(stream);
    internal::WritePointCloudLevel(stream, *style_, coloring_);
}

void PointCloudGadget::OnColorSourceChange()
{
    switch (coloring_.colorSource) {
    case MATERIAL:
        style_->points.colorSource = draw::color_source::Material;
        break;
    case NORMALS:
        style_->points.colorSource = draw::color_source::Normals;
        break;
    case COLORS:
        style_->points.colorSource = draw::color_source::PerVertex;
        UpdateColors();
        break;
    case DATA_MAPPING:
        style_->points.colorSource = draw::color_source::PerVertex;
        UpdateDataMapping();
        break;
    // An unknown number leaves the style's colour source and the renderer's colours alone.
    default:
        break;
    }
}

// An index past the list gives null and falls back to the first channel: with 2 channels, option 4
// shows channel 0. The early return ensures that a first channel exists before the pointer is
// dereferenced.
void PointCloudGadget::UpdateColors() const
{
    if (!resource_->IsColoringAvailable()) return;
    const std::vector<zolt::Color3f>* colors = resource_->GetColoringOption(IndexOrFirst(coloring_.coloringOption));
    if (!colors) colors = resource_->GetColoringOption(0);
    resource_->GetRenderer()->SetColors(*colors);
}

// Picks the record with the same fallback as UpdateColors, then maps its values to colours with
// the record's minimum and maximum and the user's correction and colour map. Each call replaces
// the colours the renderer held.
void PointCloudGadget::UpdateDataMapping() const
{
    if (!resource_->HasFloatData()) return;
    const PointCloudResource::DataRecord* record = resource_->GetFDataOption(IndexOrFirst(coloring_.dataOption));
    if (!record) record = resource_->GetFDataOption(0);
    resource_->GetRenderer()->SetColors(
        internal::MapFloatChannel(record->values, record->min, record->max, coloring_.correction, coloring_.colorMap));
}

}  // namespace nevo::modules
