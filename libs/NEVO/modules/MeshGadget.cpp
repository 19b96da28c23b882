/*
 * Connects a mesh's data to a per-view drawing style and to the panel that edits it. The colour
 * choice lives in two places: the style's colour source, which decides what is drawn, and the
 * number colorSource, which the drop-down is linked to. Construction fills the style from the
 * mesh's material and channels; Initialize then derives the number from the style, while later
 * panel changes run the other way, from number to style. Per-vertex choices also push a colour
 * array into the resource's renderer, which the mesh's gadgets share.
 */
#include "NEVO/modules/MeshGadget.h"

#include <string>

#include "NEVO/gui/GuiControls.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/modules/internal/ModuleSupport.h"
#include "NEVO/modules/internal/SharedTextures.h"
#include "NEVO_DRAW/src/ColorSource.h"
#include "QOR/Texture2D.h"

namespace nevo::modules {

namespace {

// The entries of the mesh gadget's "Color source" drop-down.
enum MeshColorSource : int {
    Material = 0,
    Normals = 1,
    VertexColors = 2,
    // Draws as PerVertex in the style, just like VertexColors; this number is what tells the two
    // apart.
    FloatDataMapping = 3,
    Checker = 4,
    AlbedoTexture = 5,
};

// A picture embedded in the model wins over a file name. Null comes back without a material or
// when the slot names neither, and the constructor then leaves the style's texture as it was.
std::shared_ptr<qor::Texture2D> LoadMaterialTexture(const zolt::MaterialModel* material, zolt::MaterialTextures slot)
{
    if (!material) return nullptr;
    // The parts of one model file often share a picture: each is loaded once.
    if (auto embedded = material->GetEmbeddedTexture(slot)) return internal::LoadSharedTexture(embedded);
    const std::string file = material->GetTextureFile(slot);
    return file.empty() ? nullptr : internal::LoadSharedTexture(file, false);
}

// The sign is tested before the cast, as -1 would become a huge unsigned number. With size 3,
// indices 0 to 2 pass and 3 fails; with size 0 nothing passes.
bool IsValidIndex(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

// The resource must not be null, as it is dereferenced for the base class before this class's own
// fields exist. The gadget keeps the bare pointer, so the resource has to outlive it.
MeshGadget::MeshGadget(const MeshResource* resource)
    : GeometryGadget(resource, resource->GetRenderer()), resource(resource)
{
    const std::shared_ptr<draw::GeometryStyle> style = GetStyle();
    const zolt::MaterialModel* material = resource->GetMaterial();
    if (auto albedo = LoadMaterialTexture(material, zolt::MaterialTextures::Diffuse)) style->colorTexture = albedo;
    if (auto normals = LoadMaterialTexture(material, zolt::MaterialTextures::NormalMap)) style->normalMap = normals;
    // Must follow the texture loading above, because it tests style->colorTexture to pick the
    // colour source.
    ChooseFirstColors();
}

MeshGadget::~MeshGadget() = default;

void MeshGadget::Initialize()
{
    GeometryGadget::Initialize();
    // Needs the style in its final state, so it runs after the base class's start.
    RestoreColorSource();
}

// Places the base class's sections one by one instead of calling its GenerateGui, so that the
// mesh's own colour source can sit between culling and normals.
void MeshGadget::GenerateGui(GuiGenerator& generator)
{
    generator.AddLabel("Points: " + std::to_string(resource->GetPointCount()));
    generator.AddLabel("Faces: " + std::to_string(resource->GetFaceCount()));
    generator.AddLabel("Space: " + resource->GetSpaceId());
    generator.AddSeparator();
    AddGuiRenderMode(generator);
    AddGuiMaterialOptions(generator);
    generator.AddSeparator();
    AddGuiCullBackFacning(generator);
    AddGuiMeshSolorSource(generator);
    generator.AddSeparator();
    AddGuiDisplayNormals(generator);
}

// Returns false when the mesh has no framing sphere, before FrameSphere is asked for anything.
bool MeshGadget::FocusCamera(glm::vec3& lookAt, glm::vec3& cameraPosition) const
{
    const std::optional<BoundingSphere>& sphere = resource->GetFramingSphere();
    return sphere && FrameSphere(*sphere, lookAt, cameraPosition);
}

void MeshGadget::AddGuiMeshSolorSource(GuiGenerator& generator)
{
    gui::Droplist* source = generator.AddDroplist("Color source");
    // Each entry carries its enum value, so leaving one out does not renumber the rest: a mesh
    // with float data but no colours offers 0, 1 and 3.
    source->AddItems({{"Material", Material}, {"Normals", Normals}});
    if (resource->IsColoringAvailable()) {
        source->AddItem("Vertex colors", VertexColors);
        AddGuiPanelColoring(generator);
    }
    if (resource->IsFDataAvailable()) {
        source->AddItem("Float data mapping", FloatDataMapping);
        AddGuiPanelFloatMapping(generator);
    }
    if (resource->IsUvMappingAvailable()) source->AddItem("Checker", Checker);
    if (GetStyle()->colorTexture) source->AddItem("Albedo texture", AlbedoTexture);
    // The handler ignores the control it is given and reads colorSource, the field linked here.
    source->SetLink(&colorSource)->Subscribe([this](const gui::Droplist*) { OnColorSourceChange(); });
}

void MeshGadget::AddGuiPanelColoring(GuiGenerator& generator)
{
    if (gui::Panel* panel = generator.PanelBegin()) {
        // Evaluated against the current choice, so the panel follows the drop-down without being
        // rebuilt.
        panel->SetConditionFunc([this] { return colorSource == VertexColors; });
    }
    generator.AddDroplist("Coloring Option")
        ->AddItemsIndexed(resource->GetColoringOptionNames())
        ->SetLink(&coloringOption)
        ->Subscribe([this](const gui::Droplist*) { UpdateColors(); });
    generator.PanelEnd();
}

void MeshGadget::AddGuiPanelFloatMapping(GuiGenerator& generator)
{
    if (gui::Panel* panel = generator.PanelBegin()) {
        panel->SetConditionFunc([this] { return colorSource == FloatDataMapping; });
    }
    generator.AddDroplist("Data")
        ->AddItemsIndexed(resource->GetFDataOptionNames())
        ->SetLink(&dataOption)
        ->Subscribe([this](const gui::Droplist*) { UpdateDataMapping(); });
    // The data, colour map and range controls all lead to the same remapping, since the colours
    // depend on the three together.
    AddGuiColorMap(generator)->SetLink(&colorMap)->Subscribe([this](const gui::Droplist*) { UpdateDataMapping(); });
    generator.AddSlidingFloat("Range Correction")
        ->SetMinMax(1.0f, 10.0f)
        ->SetLink(&rangeCorrection)
        ->Subscribe([this](const gui::SlidingFloat*) { UpdateDataMapping(); });
    generator.PanelEnd();
}

void MeshGadget::OnColorSourceChange()
{
    const std::shared_ptr<draw::GeometryStyle> style = GetStyle();
    switch (colorSource) {
        case Material: style->colorSource = draw::color_source::Material; break;
        case Normals: style->colorSource = draw::color_source::Normals; break;
        case VertexColors:
            style->colorSource = draw::color_source::PerVertex;
            // PerVertex draws whatever array the renderer holds, so the chosen channel has to be
            // sent along with the switch.
            UpdateColors();
            break;
        case FloatDataMapping:
            style->colorSource = draw::color_source::PerVertex;
            UpdateDataMapping();
            break;
        case Checker: style->colorSource = draw::color_source::Checker; break;
        case AlbedoTexture: style->colorSource = draw::color_source::Texture; break;
        // An unknown number changes nothing and is not saved.
        default: return;
    }
    // The panel's change notification saved the state before this subscriber ran; store the style as
    // it draws now.
    SaveState();
}

// Does nothing for an index outside the list, as GetColoringOption would throw on it. The renderer
// belongs to the resource, so the array reaches other views that draw this mesh with per-vertex
// colours.
void MeshGadget::UpdateColors() const
{
    if (!resource->IsColoringAvailable() ||
        !IsValidIndex(coloringOption, resource->GetColoringOptionNames().size())) {
        return;
    }
    resource->GetRenderer()->SetCustomColors(resource->GetColoringOption(static_cast<std::size_t>(coloringOption)));
}

// Turns the chosen float channel into one colour array, using the record's own minimum and
// maximum, and replaces the renderer's custom colours with it. An index outside the list leaves
// the old colours.
void MeshGadget::UpdateDataMapping() const
{
    if (!resource->IsFDataAvailable() || !IsValidIndex(dataOption, resource->GetFDataOptionNames().size())) return;
    const MeshResource::DataRecord& record = resource->GetFDataOption(static_cast<std::size_t>(dataOption));
    resource->GetRenderer()->SetCustomColors(
        internal::MapFloatChannel(record.values, record.min, record.max, rangeCorrection, colorMap));
}

void MeshGadget::ChooseFirstColors()
{
    // The mesh opens in the colours its file gives it: the material's diffuse colour, and over it the
    // albedo texture or else the vertex colours. A stored style read at start replaces all of this.
    const std::shared_ptr<draw::GeometryStyle> style = GetStyle();
    // A material left at its defaults names no colour: the style's own grey stays.
    const zolt::MaterialModel* material = resource->GetMaterial();
    // Taken from a default-constructed material, so the comparison follows that class's defaults
    // instead of repeating them here.
    static const zolt::Color4b unset = zolt::MaterialModel().GetMaterialColor(zolt::MaterialColors::Diffuse);
    if (material && material->GetMaterialColor(zolt::MaterialColors::Diffuse) != unset) {
        const zolt::Color4f diffuse(material->GetMaterialColor(zolt::MaterialColors::Diffuse));
        // Alpha is dropped: the surface colour takes red, green and blue.
        style->surfaceMaterial.color = zolt::Color3f(diffuse.r, diffuse.g, diffuse.b);
    }
    if (style->colorTexture) {
        style->colorSource = draw::color_source::Texture;
    } else if (resource->IsColoringAvailable()) {
        // Sets the style alone; the colour array itself is sent when Initialize reaches
        // RestoreColorSource.
        style->colorSource = draw::color_source::PerVertex;
    }
}

void MeshGadget::RestoreColorSource()
{
    // The state file is shared by every mesh of a view and keeps only the style: a source that this
    // mesh cannot serve (no colour channel, no texture coordinates, no albedo texture) would draw from
    // an unset buffer or texture, so it falls back to the material colour.
    const std::shared_ptr<draw::GeometryStyle> style = GetStyle();
    // Starts from the fallback, so a case below whose condition fails needs no code of its own.
    colorSource = Material;
    switch (style->colorSource) {
        case draw::color_source::Normals: colorSource = Normals; break;
        case draw::color_source::Checker:
            if (resource->IsUvMappingAvailable()) colorSource = Checker;
            break;
        case draw::color_source::Texture:
            if (style->colorTexture) colorSource = AlbedoTexture;
            break;
        case draw::color_source::PerVertex:
            // The style cannot say which of the two per-vertex entries was meant, so vertex
            // colours are preferred and float data serves meshes without them.
            if (resource->IsColoringAvailable()) {
                colorSource = VertexColors;
                UpdateColors();
            } else if (resource->IsFDataAvailable()) {
                colorSource = FloatDataMapping;
                UpdateDataMapping();
            }
            break;
        default: break;
    }
    // Writes the fallback back into the style, so that the drawing and the drop-down agree.
    if (colorSource == Material) style->colorSource = draw::color_source::Material;
}

}  // namespace nevo::modules
