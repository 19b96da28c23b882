/*
 * Checks how a material keeps its colours, shininess, texture files and embedded images in slots
 * chosen by enumeration values. The tests go from the defaults through setting slots singly or
 * together to copies, which must stay independent whichever side is changed. The last test passes
 * slot values outside the enumerations and compares the complete log, since a refused call shows
 * itself through an error and a fallback value.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZOLT/src/Image.h"
#include "ZOLT/src/MaterialModel.h"
#include "Utils/tests/LogTestSupport.h"

namespace {

// The loops below cover just the slots listed here and in the next table, so a new enumeration
// value is untested until it is added.
const zolt::MaterialColors COLOR_SLOTS[] = {zolt::MaterialColors::Ambient, zolt::MaterialColors::Diffuse,
                                            zolt::MaterialColors::Specular};
const zolt::MaterialTextures TEXTURE_SLOTS[] = {zolt::MaterialTextures::Diffuse, zolt::MaterialTextures::NormalMap,
                                                zolt::MaterialTextures::DisplacementMap};

} // namespace

TEST(MaterialModelTest, DefaultsAreWhiteShininess60AndNoTextures)
{
    const zolt::Material material;
    const zolt::MaterialModel model;
    for (const zolt::MaterialColors slot : COLOR_SLOTS) {
        EXPECT_EQ(zolt::Color4b(255, 255, 255, 255), material.GetColor(slot));
        EXPECT_EQ(zolt::Color4b(255, 255, 255, 255), model.GetMaterialColor(slot));
    }
    EXPECT_EQ(60u, material.shininess);
    EXPECT_EQ(60u, model.GetMaterialShininess());
    for (const zolt::MaterialTextures slot : TEXTURE_SLOTS) {
        EXPECT_EQ("", model.GetTextureFile(slot));
    }

    // One colour given to the constructor fills each colour slot, with its alpha of 128 kept.
    const zolt::Material red({255, 0, 0, 128}, 12);
    for (const zolt::MaterialColors slot : COLOR_SLOTS) {
        EXPECT_EQ(zolt::Color4b(255, 0, 0, 128), red.GetColor(slot));
    }
    EXPECT_EQ(12u, red.shininess);
}

TEST(MaterialModelTest, SlotsAreSetOneByOneOrAllAtOnce)
{
    zolt::MaterialModel model;
    // Fills all colour slots, so it has to come before the single change to Specular, which it
    // would otherwise overwrite.
    model.SetMaterialColors({1, 2, 3, 4});
    model.SetMaterialColor(zolt::MaterialColors::Specular, {9, 8, 7, 6});
    model.SetMaterialShininess(5);
    model.SetTextureFile(zolt::MaterialTextures::NormalMap, "normals.png");

    EXPECT_EQ(zolt::Color4b(1, 2, 3, 4), model.GetMaterialColor(zolt::MaterialColors::Ambient));
    EXPECT_EQ(zolt::Color4b(1, 2, 3, 4), model.GetMaterialColor(zolt::MaterialColors::Diffuse));
    EXPECT_EQ(zolt::Color4b(9, 8, 7, 6), model.GetMaterialColor(zolt::MaterialColors::Specular));
    EXPECT_EQ(5u, model.GetMaterialShininess());
    EXPECT_EQ("", model.GetTextureFile(zolt::MaterialTextures::Diffuse));
    EXPECT_EQ("normals.png", model.GetTextureFile(zolt::MaterialTextures::NormalMap));
    EXPECT_EQ("", model.GetTextureFile(zolt::MaterialTextures::DisplacementMap));

    zolt::MaterialModel copy = model;
    copy.SetTextureFile(zolt::MaterialTextures::NormalMap, "other.png");
    EXPECT_EQ("normals.png", model.GetTextureFile(zolt::MaterialTextures::NormalMap));
}

// Copies share their textures until one changes a slot: a change on either side must stay on that side.
TEST(MaterialModelTest, CopiesKeepTheirTexturesWhicheverSideChanges)
{
    // Two separate objects with the same default content: the checks compare pointers, so they
    // show which image a slot holds, not what is in it.
    const auto picture = std::make_shared<const zolt::Image>();
    const auto other_picture = std::make_shared<const zolt::Image>();
    for (const zolt::MaterialTextures slot : TEXTURE_SLOTS) {
        // The slot is traced as a number so that a failure tells which round of the loop it came
        // from.
        SCOPED_TRACE(static_cast<int>(slot));
        zolt::MaterialModel original;
        original.SetTextureFile(slot, "a.png");
        original.SetEmbeddedTexture(slot, picture);

        zolt::MaterialModel copy = original;
        // First direction: the source changes after the copy was made, and the copy must keep
        // "a.png" and the first image.
        original.SetTextureFile(slot, "b.png");
        original.SetEmbeddedTexture(slot, other_picture);
        EXPECT_EQ("a.png", copy.GetTextureFile(slot));
        EXPECT_EQ(picture, copy.GetEmbeddedTexture(slot));

        // This model has a texture of its own before the assignment, so assigning must replace
        // existing contents and not just fill an empty model.
        zolt::MaterialModel assigned;
        assigned.SetTextureFile(slot, "c.png");
        assigned = copy;
        // Second direction: now the target of the copy changes. Had it written into shared
        // storage, copy would show "d.png" and lose its image.
        assigned.SetTextureFile(slot, "d.png");
        assigned.SetEmbeddedTexture(slot, nullptr);
        EXPECT_EQ("a.png", copy.GetTextureFile(slot));
        EXPECT_EQ(picture, copy.GetEmbeddedTexture(slot));
        // The original is checked again at the end because it must be untouched by changes made
        // two copies away.
        EXPECT_EQ("b.png", original.GetTextureFile(slot));
        EXPECT_EQ(other_picture, original.GetEmbeddedTexture(slot));
        EXPECT_EQ("d.png", assigned.GetTextureFile(slot));
        EXPECT_EQ(nullptr, assigned.GetEmbeddedTexture(slot));
    }
}

class MaterialModelLogTest : public utils::testing::LogCaptureTest {};

TEST_F(MaterialModelLogTest, SlotsOutsideTheEnumerationsAreRefused)
{
    zolt::MaterialModel model;
    // The smallest value past the three colour slots, where a check that is off by one would let
    // it through.
    const auto bad_color = static_cast<zolt::MaterialColors>(3);
    const auto bad_texture = static_cast<zolt::MaterialTextures>(200);
    model.SetMaterialColor(bad_color, {1, 1, 1, 1});
    // The fallback is opaque black, which differs from the white default, so a refused read does
    // not look like an unset slot.
    EXPECT_EQ(zolt::Color4b(0, 0, 0, 255), model.GetMaterialColor(bad_color));
    model.SetTextureFile(bad_texture, "x.png");
    EXPECT_EQ("", model.GetTextureFile(bad_texture));

    // One error for each of the four calls, in call order. The failed colour read is reported
    // under zolt::Material::GetColor, although the test called the model's GetMaterialColor.
    const std::vector<utils::testing::LoggedMessage> expected = {
        {utils::LogEntry::Error, "Material colour slot 3 does not exist.", "zolt::MaterialModel::SetMaterialColor"},
        {utils::LogEntry::Error, "Material colour slot 3 does not exist.", "zolt::Material::GetColor"},
        {utils::LogEntry::Error, "Texture slot 200 does not exist.", "zolt::MaterialModel::SetTextureFile"},
        {utils::LogEntry::Error, "Texture slot 200 does not exist.", "zolt::MaterialModel::GetTextureFile"},
    };
    EXPECT_EQ(expected, Logs());
    // The refused write must not have landed in a valid slot: all of them still hold the default
    // white.
    for (const zolt::MaterialColors slot : COLOR_SLOTS) {
        EXPECT_EQ(zolt::Color4b(255, 255, 255, 255), model.GetMaterialColor(slot));
    }
}
