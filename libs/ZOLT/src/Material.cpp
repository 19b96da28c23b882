/*
 * Sets a material's three colour slots alike at construction and reads them back with a bounds
 * check.
 */
#include "ZOLT/src/Material.h"

#include <string>

#include "Utils/Log.h"

namespace zolt {

namespace {

constexpr std::uint32_t DEFAULT_SHININESS = 60;
constexpr Color4b WHITE(255, 255, 255, 255);

} // namespace

Material::Material() : Material(WHITE, DEFAULT_SHININESS) {}

Material::Material(const Color4b& color, std::uint32_t shininess_) : shininess(shininess_)
{
    SetAllColors(color);
}

Color4b Material::GetColor(const MaterialColors& slot) const
{
    // An enum class value can be cast from a number without an enumerator; index 3, say, would
    // read past the array.
    const auto index = static_cast<std::size_t>(slot);
    if (index >= colors.size()) {
        ulog::Fail("Material colour slot " + std::to_string(index) + " does not exist.", "zolt::Material::GetColor");
        return Color4b();
    }
    return colors[index];
}

void Material::SetAllColors(const Color4b& color)
{
    colors.fill(color);
}

} // namespace zolt
