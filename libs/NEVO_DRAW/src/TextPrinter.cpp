/*
 * Prints status lines one below the other through a borrowed text renderer, setting the colour
 * anew for each line.
 */
#include "NEVO_DRAW/src/TextPrinter.h"

#include "NEVO_DRAW/src/TextRenderer.h"
#include "ZOLT/src/ColorPalette.h"

namespace nevo::draw {

TextPrinter::TextPrinter(TextRenderer* renderer) : renderer(renderer) {
    renderer->SetAlignment(TOP_LEFT);
}

void TextPrinter::PrintStr(const std::string& text) {
    renderer->SetColor(zolt::Color4b(zolt::COLOR_GRAY_70));
    renderer->Print(glm::ivec2(GetCurrentLineOrigin()), text);
    NewLine();
}

void TextPrinter::PrintBool(const std::string& label, bool value) {
    renderer->SetColor(zolt::Color4b(value ? zolt::COLOR_LIME : zolt::COLOR_CRIMSON));
    renderer->Print(glm::ivec2(GetCurrentLineOrigin()), label + " : " + (value ? "true" : "false"));
    NewLine();
}

// From the initial 10, lines start at y = 10, 25, 40; nothing moves lineY back, so returning to
// the top takes a new printer.
void TextPrinter::NewLine() {
    lineY += 15.0f;
}

glm::vec2 TextPrinter::GetCurrentLineOrigin() const {
    return {10.0f, lineY};
}

}  // namespace nevo::draw
