// A model naming tens of thousands of texture files, as a reader taken over by its file may answer: each
// file is tried once, in the order the materials first name it, however many materials name it and however
// it is spelled; each slot gets its file's picture, or nothing. The first files' errors are logged in that
// order, as far as the bounds of a reader's log go, and one more line counts the rest.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "ScratchFolderTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "WorkerTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/internal/TextureFile.h"
#include "ZOLT/src/io/worker/host/FrameLog.h"

namespace {

using utils::testing::LoggedMessage;
using utils::testing::ScopedLogCapture;

constexpr int MATERIALS = 20000;
constexpr zolt::MaterialTextures SLOTS[] = {zolt::MaterialTextures::Diffuse, zolt::MaterialTextures::NormalMap,
                                            zolt::MaterialTextures::DisplacementMap};

TEST(ManyTextureNamesTest, EachFileIsTriedOnceAndEachSlotGetsItsOwn)
{
    const zolt_test::ScratchFolder folder("many_texture_names");
    const zolt_test::WorkerSetup setup(zolt_test::StandIn());
    const std::string red = zolt_test::WritePicture(folder, "red.png", zolt::Color3b(200, 0, 0));
    const std::string blue = zolt_test::WritePicture(folder, "blue.png", zolt::Color3b(0, 0, 200));
    // Three missing files a material, but for pictures named again far apart, and under two spellings of
    // one path; and a material naming again what the one before it named.
    std::vector<std::vector<std::string>> names(MATERIALS);
    for (int i = 0; i < MATERIALS; ++i) {
        for (const char* slot : {"d", "n", "h"}) names[i].push_back("t" + std::to_string(i) + slot + ".png");
    }
    names[0][0] = "red.png";
    names[MATERIALS - 1][1] = "red.png";
    names[1][2] = "blue.png";
    names[MATERIALS / 2][0] = blue;
    names[5] = names[4];
    std::string text = "name-textures";
    for (const std::vector<std::string>& material : names) {
        text += "\n" + material[0] + "\t" + material[1] + "\t" + material[2];
    }
    const std::string model = folder.Write("m.obj", text);
    const std::string directory = zolt::worker::ModelDirectory(model);
    const std::map<std::string, zolt::Color4b> pictures = {{red, zolt::Color4b(200, 0, 0, 255)},
                                                           {blue, zolt::Color4b(0, 0, 200, 255)}};

    ScopedLogCapture capture;
    zolt::AssimpImporter importer;
    ASSERT_TRUE(importer.LoadFile(model));

    // One error a missing file, in the order of first naming, within the log's bounds; then one error
    // counting the rest.
    std::vector<const LoggedMessage*> errors;
    for (const LoggedMessage& logged : capture.Messages()) {
        if (logged.caller == "zolt::worker::DecodeTextureFiles") errors.push_back(&logged);
    }
    ASSERT_GE(errors.size(), 2u);
    const LoggedMessage& rest = *errors.back();
    errors.pop_back();
    EXPECT_LE(errors.size(), zolt::worker::MAX_LOGGED_FRAMES);
    std::unordered_set<std::string> seen;
    std::size_t missing = 0;
    std::size_t logged_bytes = 0;
    for (const std::vector<std::string>& material : names) {
        for (const std::string& name : material) {
            const std::string path = zolt::worker::TexturePath(directory, name);
            if (pictures.count(path) != 0 || !seen.insert(path).second) continue;
            if (missing < errors.size()) {
                ASSERT_EQ(*errors[missing],
                          (LoggedMessage{ulog::Type::Error,
                                         "Texture file '" + path +
                                             "' named by the model can not be loaded. It cannot be opened: No such "
                                             "file or directory.",
                                         "zolt::worker::DecodeTextureFiles"}));
                logged_bytes += errors[missing]->message.size();
            }
            ++missing;
        }
    }
    EXPECT_LE(logged_bytes, zolt::worker::MAX_LOGGED_BYTES);
    EXPECT_EQ(rest, (LoggedMessage{ulog::Type::Error,
                                   "The model names " + std::to_string(missing - errors.size()) +
                                       " more texture files that are not used; what is wrong with each is not logged.",
                                   "zolt::worker::DecodeTextureFiles"}));

    const ai_utils::ImportedParts& parts = importer.GetImportedParts();
    ASSERT_EQ(parts.materials.size(), names.size());
    for (std::size_t i = 0; i < parts.materials.size(); ++i) {
        const zolt::MaterialModel material = parts.MaterialOf(i);
        for (std::size_t s = 0; s < 3; ++s) {
            const std::string path = zolt::worker::TexturePath(directory, names[i][s]);
            const auto picture = pictures.find(path);
            const std::shared_ptr<const zolt::Image> embedded = material.GetEmbeddedTexture(SLOTS[s]);
            if (picture == pictures.end()) {
                ASSERT_EQ(material.GetTextureFile(SLOTS[s]), "") << i << " " << s;
                ASSERT_EQ(embedded, nullptr) << i << " " << s;
                continue;
            }
            ASSERT_EQ(material.GetTextureFile(SLOTS[s]), path) << i << " " << s;
            ASSERT_NE(embedded, nullptr) << i << " " << s;
            EXPECT_EQ(embedded->GetPixel(0, 0), picture->second) << i << " " << s;
        }
    }
}

}  // namespace
