/*
 * Builds the control panel of an image view and stores its settings. Initialize loads the saved
 * state before it registers the renderer, and the controls made by GenerateGui are linked to the
 * very style object handed to that registration. Reading and writing walk the same items in the
 * same order, so a change to one needs the same change to the other.
 */
#include "NEVO/modules/internal/TextureGadget.h"

#include <string>

#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/internal/RecordStream.h"
#include "NEVO/modules/ImageResource.h"
#include "NEVO/modules/internal/PointCloudTexts.h"
#include "ZOLT/src/Color.h"

namespace nevo::modules {

namespace {

constexpr unsigned STATE_VERSION = 0;

struct Channel {
    const char* text;
    zolt::Color3b stripe;
};

// The position in this table is the channel index: entry i labels style->channels[i],
// colorMultiplier[i] and colorOffset[i]. Reordering the rows would put the labels on the wrong
// channels.
const Channel CHANNELS[] = {
    {"Red", {255, 0, 0}},
    {"Green", {0, 255, 0}},
    {"Blue", {0, 0, 255}},
    {"Alpha", {204, 204, 204}},
};

}  // namespace

TextureGadget::TextureGadget(const ImageResource* resource)
    : Gadget(resource), style(std::make_shared<draw::ImageStyle>()), resource(resource)
{
}

TextureGadget::~TextureGadget() = default;

void TextureGadget::Initialize()
{
    Gadget::Initialize();
    LoadState();
    // LoadState has already run here, so the style carries the restored settings when it is
    // registered.
    AddRenderer(resource->GetObjectPtr(), style, 0);
}

void TextureGadget::GenerateGui(GuiGenerator& generator)
{
    Gadget::GenerateGui(generator);
    // The picture's own size, also where its texture had to be scaled down to fit the driver.
    if (resource->GetObjectPtr()->GetTexture()) {
        generator.AddLabel(internal::ResolutionText(resource->GetObjectPtr()->GetResolution()));
    }
    generator.AddCheckbox("Nearest filtering")->SetLink(&style->nearestFiltering);
    generator.AddCheckbox("Fit to viewport")->SetLink(&style->fitToViewport);
    generator.AddCheckbox("Keep aspect ratio")->SetLink(&style->keepAspectRatio);
    generator.AddCheckbox("Mirror X")->SetLink(&style->mirror.x);
    generator.AddCheckbox("Mirror Y")->SetLink(&style->mirror.y);

    gui::CheckboxList* channels = generator.AddCheckboxList();
    for (std::size_t i = 0; i < std::size(CHANNELS); ++i) {
        channels->AddItem(CHANNELS[i].text, style->channels[static_cast<int>(i)], std::nullopt);
        channels->SetItemColor(i, zolt::Color3f(CHANNELS[i].stripe));
    }
    // The callback captures its own shared pointer instead of this, so the style stays alive for
    // as long as the callback does.
    const std::shared_ptr<draw::ImageStyle> shown = style;
    channels->SubscribeItems([shown](unsigned int channel, bool selected) {
        if (channel < std::size(CHANNELS)) shown->channels[static_cast<int>(channel)] = selected;
    });

    generator.AddSeparator();
    generator.AddCheckbox("Color Transformation")->SetLink(&colorTransformationShown);
    // Without a panel only the visibility condition is left out; the rows below are still added
    // and PanelEnd still runs.
    if (gui::Panel* panel = generator.PanelBegin()) {
        panel->SetConditionBool(&colorTransformationShown, BoolFunc::IsTrue);
    }
    for (int c = 0; c < 4; ++c) {
        const std::string channel = CHANNELS[c].text;
        generator.AddNumericFloat(channel + " Multiplier")
            ->SetMinMax(-1000.0f, 1000.0f)
            ->SetLink(&style->colorMultiplier[c]);
        generator.AddNumericFloat(channel + " Offset")
            ->SetMinMax(-1000.0f, 1000.0f)
            ->SetLink(&style->colorOffset[c]);
    }
    generator.PanelEnd();
}

bool TextureGadget::FocusCamera(glm::vec3& lookAt, glm::vec3& cameraPosition) const
{
    lookAt = glm::vec3(0.0f);
    cameraPosition = glm::vec3(0.0f, 0.0f, 3.0f);
    return true;
}

bool TextureGadget::ReadFromStream(std::istream& stream)
{
    // The && chain stops at the first failure, so the flag is read only after the base state, the
    // style and the version were accepted.
    return Gadget::ReadFromStream(stream) && style->ReadFromStream(stream) &&
           ReadStateVersion(stream, STATE_VERSION) && nevo::internal::ReadFlag(stream, colorTransformationShown);
}

void TextureGadget::WriteToStream(std::ostream& stream) const
{
    Gadget::WriteToStream(stream);
    style->WriteToStream(stream);
    WriteStateVersion(stream, STATE_VERSION);
    nevo::internal::WriteFlag(stream, colorTransformationShown);
}

}  // namespace nevo::modules
