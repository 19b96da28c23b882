/*
 * Joins a renderer made at start with a style made in the constructor. Panel controls link
 * straight to that style's fields, and the scene entry shares the style, so an edit needs no call
 * back into this class.
 */
#include "NEVO/modules/GraphGadget.h"

#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/modules/GraphResource.h"
#include "NEVO_DRAW/src/GraphRenderer.h"
#include "NEVO_DRAW/src/GraphStyle.h"

namespace nevo::modules {

GraphGadget::GraphGadget(const GraphResource* resource)
    : Gadget(resource), graphResource_(resource), style_(std::make_shared<draw::GraphStyle>())
{
    // Taken once, at construction.
    style_->title = resource->GetId().name;
}

GraphGadget::~GraphGadget() = default;

void GraphGadget::Initialize()
{
    Gadget::Initialize();
    AddRenderer(std::make_shared<draw::GraphRenderer>(graphResource_->GetData()), style_, 0);
}

void GraphGadget::GenerateGui(GuiGenerator& generator)
{
    Gadget::GenerateGui(generator);
    generator.AddSlidingInt("Line width")->SetMinMax(1, 8)->SetLink(&style_->lineWidth);
    generator.AddNumericInt("Point size")->SetLink(&style_->pointSize);
}

}  // namespace nevo::modules
