#include "ZOLT/src/io/assimp/AssimpImporter.h"
#include "ZOLT/src/io/assimp/internal/ColladaCheck.h"
#include "ZOLT/src/io/assimp/internal/MappedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Utils/tests/LogTestSupport.h"
#include "ModelCheckTestSupport.h"

// Small COLLADA files that make Assimp's reader crash, abort, loop or read out of bounds, each written as
// one change to a sound file: the check must name the fault, and the importer must refuse the file
// before Assimp sees it. Sound files and Assimp's own samples must pass untouched.
namespace {

namespace fs = std::filesystem;
using utils::testing::ScopedLogCapture;
using zolt_test::ForwardedAssimpLines;
using zolt_test::LoggedRefusal;

const zolt_test::ScratchFolder scratch("zolt_collada_check");

std::string Check(const std::string& name, const std::string& text)
{
    return zolt_test::CheckText(scratch, name, text, ai_utils::CheckCollada);
}

const std::string kMatrix = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

// One triangle, placed by a node with a matrix step.
std::string Sound(const std::string& libraries = "", const std::string& instance = "<instance_geometry url=\"#g\"/>")
{
    return "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\">\n"
           "<library_geometries><geometry id=\"g\"><mesh>\n"
           "<source id=\"pos\"><float_array id=\"pa\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array>\n"
           "<technique_common><accessor source=\"#pa\" count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/>"
           "<param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n"
           "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>\n"
           "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 2</p></triangles>\n"
           "</mesh></geometry></library_geometries>\n" +
           libraries +
           "<library_visual_scenes><visual_scene id=\"s\"><node id=\"n\" name=\"n\"><matrix sid=\"m\">" + kMatrix +
           "</matrix>" + instance +
           "</node></visual_scene></library_visual_scenes>\n"
           "<scene><instance_visual_scene url=\"#s\"/></scene>\n</COLLADA>\n";
}

// The triangle skinned to the node: one weight per vertex.
std::string Skinned()
{
    return Sound("<library_controllers><controller id=\"c\"><skin source=\"#g\">\n"
                 "<source id=\"jn\"><Name_array id=\"jna\" count=\"1\">n</Name_array><technique_common>"
                 "<accessor source=\"#jna\" count=\"1\"><param name=\"JOINT\" type=\"Name\"/></accessor>"
                 "</technique_common></source>\n"
                 "<source id=\"jm\"><float_array id=\"jma\" count=\"16\">" +
                     kMatrix +
                     "</float_array><technique_common><accessor source=\"#jma\" count=\"1\" stride=\"16\">"
                     "<param name=\"TRANSFORM\" type=\"float4x4\"/></accessor></technique_common></source>\n"
                     "<source id=\"w\"><float_array id=\"wa\" count=\"1\">1</float_array><technique_common>"
                     "<accessor source=\"#wa\" count=\"1\"><param name=\"WEIGHT\" type=\"float\"/></accessor>"
                     "</technique_common></source>\n"
                     "<joints><input semantic=\"JOINT\" source=\"#jn\"/><input semantic=\"INV_BIND_MATRIX\" "
                     "source=\"#jm\"/></joints>\n"
                     "<vertex_weights count=\"3\"><input semantic=\"JOINT\" source=\"#jn\" offset=\"0\"/>"
                     "<input semantic=\"WEIGHT\" source=\"#w\" offset=\"1\"/><vcount>1 1 1</vcount>"
                     "<v>0 0 0 0 0 0</v></vertex_weights>\n"
                     "</skin></controller></library_controllers>\n",
                 "<instance_controller url=\"#c\"/>");
}

// The node's matrix keyed at two times.
std::string Animated()
{
    return Sound("<library_animations><animation id=\"a\">\n"
                 "<source id=\"t\"><float_array id=\"ta\" count=\"2\">0 1</float_array><technique_common>"
                 "<accessor source=\"#ta\" count=\"2\"><param name=\"TIME\" type=\"float\"/></accessor>"
                 "</technique_common></source>\n"
                 "<source id=\"o\"><float_array id=\"oa\" count=\"32\">" +
                 kMatrix + " " + kMatrix +
                 "</float_array><technique_common><accessor source=\"#oa\" count=\"2\" stride=\"16\">"
                 "<param name=\"TRANSFORM\" type=\"float4x4\"/></accessor></technique_common></source>\n"
                 "<sampler id=\"sa\"><input semantic=\"INPUT\" source=\"#t\"/><input semantic=\"OUTPUT\" "
                 "source=\"#o\"/></sampler>\n"
                 "<channel source=\"#sa\" target=\"n/m\"/>\n"
                 "</animation></library_animations>\n");
}

// The text with its first `from` replaced, so each case shows its fault.
std::string Changed(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// The node turned twice round Z between its two keys, through a rotate step.
std::string Turning()
{
    std::string text = Changed(Animated(), "target=\"n/m\"", "target=\"n/r.ANGLE\"");
    text = Changed(text, "<matrix sid=\"m\">", "<rotate sid=\"r\">0 0 1 0</rotate><matrix sid=\"m\">");
    text = Changed(text, "count=\"32\">" + kMatrix + " " + kMatrix, "count=\"2\">0 720");
    return Changed(text, "count=\"2\" stride=\"16\"><param name=\"TRANSFORM\" type=\"float4x4\"/>",
                   "count=\"2\"><param name=\"ANGLE\" type=\"float\"/>");
}

std::string Nested(int depth)
{
    std::string nodes;
    for (int i = 0; i < depth; ++i) nodes += "<node>";
    for (int i = 0; i < depth; ++i) nodes += "</node>";
    return Changed(Sound(), "</visual_scene>", nodes + "</visual_scene>");
}

// Sources s1 to s<count>, each inside the one before.
std::string NestedSources(int count)
{
    std::string sources;
    for (int i = 1; i <= count; ++i) sources += "<source id=\"s" + std::to_string(i) + "\">";
    for (int i = 1; i <= count; ++i) sources += "</source>";
    return sources;
}

struct Case {
    std::string name;
    std::string text;
    std::string problem;
};

std::vector<Case> HostileCases()
{
    const std::string sound = Sound();
    const std::string skinned = Skinned();
    const std::string animated = Animated();
    const std::string triangles = "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>";
    return {
        // Assimp reads no values and indexes the empty array (SIGSEGV).
        {"float_array without count", Changed(sound, "id=\"pa\" count=\"9\"", "id=\"pa\""),
         "<float_array> \"pa\" has no count"},
        {"float_array count short", Changed(sound, "id=\"pa\" count=\"9\"", "id=\"pa\" count=\"8\""),
         "<float_array> \"pa\" declares 8 values but holds 9"},
        {"float_array word", Changed(sound, "0 1 0</float_array>", "0 1 zero</float_array>"),
         "<float_array> \"pa\" holds \"zero\", which is not a number"},
        {"Name_array form feed", Changed(skinned, ">n</Name_array>", ">n\fm</Name_array>"),
         "<Name_array> \"jna\" separates its names with a form feed"},
        {"accessor beyond array", Changed(sound, "count=\"3\" stride=\"3\"", "count=\"4\" stride=\"3\""),
         "the accessor of <source> \"pos\" reaches beyond the 9 values of its array"},
        // The animation reads 2 x 16 values from 20 and Assimp's assertion aborts.
        {"animation output short",
         Changed(animated, "count=\"32\">" + kMatrix + " " + kMatrix, "count=\"20\">" + kMatrix + " 1 0 0 0"),
         "the accessor of <source> \"o\" reaches beyond the 20 values of its array"},
        // Assimp never steps over the word and grows its index list without end.
        {"word in <p>", Changed(sound, "<p>0 1 2</p>", "<p>0 1 x</p>"),
         "<p> in <triangles> holds \"x\", which is not a number"},
        {"index beyond source", Changed(sound, "<p>0 1 2</p>", "<p>0 1 3</p>"),
         "<p> of <triangles> names item 3 of a source with 3"},
        {"index count short", Changed(sound, "<p>0 1 2</p>", "<p>0 1</p>"),
         "<p> of <triangles> holds 2 indices where its count needs 3"},
        {"two <p> for one triangle", Changed(sound, "<p>0 1 2</p>", "<p>0 1 2</p><p>0 1 2</p>"),
         "<triangles> declares 1 primitives but its <p> lists hold 2"},
        {"no VERTEX input", Changed(sound, "semantic=\"VERTEX\" source=\"#v\"", "semantic=\"NORMAL\" source=\"#pos\""),
         "<triangles> has no VERTEX input, so Assimp indexes before its index list"},
        {"polylist without vcount",
         Changed(sound, triangles + "<p>0 1 2</p></triangles>",
                 "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 2</p></polylist>"),
         "<polylist> has no <vcount> before its <p>"},
        {"vcount word",
         Changed(sound, triangles + "<p>0 1 2</p></triangles>",
                 "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><vcount>x</vcount>"
                 "<p>0 1 2</p></polylist>"),
         "<vcount> holds \"x\", which is not a whole number"},
        {"colour wider than four",
         Changed(Changed(sound, "<input semantic=\"POSITION\" source=\"#pos\"/>",
                         "<input semantic=\"POSITION\" source=\"#pos\"/><input semantic=\"COLOR\" source=\"#col\"/>"),
                 "<vertices", "<source id=\"col\"><float_array id=\"ca\" count=\"15\">1 1 1 1 1 1 1 1 1 1 1 1 1 1 1</float_array><technique_common><accessor source=\"#ca\" count=\"3\" stride=\"5\">"
                     "<param name=\"R\" type=\"float\"/><param name=\"G\" type=\"float\"/><param name=\"B\" type=\"float\"/>"
                     "<param name=\"A\" type=\"float\"/><param name=\"W\" type=\"float\"/></accessor>"
                     "</technique_common></source><vertices"),
         "the COLOR <input> of <triangles> has 5 values per colour, more than the four Assimp holds"},
        // count="1" with weights for three vertices: Assimp reads past its weight counts.
        {"vertex_weights count short", Changed(skinned, "<vertex_weights count=\"3\">", "<vertex_weights count=\"1\">"),
         "<vertex_weights> of <controller> \"c\" declares 1 vertices but its <vcount> holds 3"},
        // Assimp sizes the weight lists from the count, and looks up each vertex's list there (SIGSEGV).
        {"vertex_weights without count", Changed(skinned, "<vertex_weights count=\"3\">", "<vertex_weights>"),
         "<vertex_weights> of <controller> \"c\" has 0 vertices but its mesh uses position 2"},
        {"vertex_weights fewer than positions",
         Changed(Changed(skinned, "<vertex_weights count=\"3\">", "<vertex_weights count=\"2\">"),
                 "<vcount>1 1 1</vcount><v>0 0 0 0 0 0</v>", "<vcount>1 1</vcount><v>0 0 0 0</v>"),
         "<vertex_weights> of <controller> \"c\" has 2 vertices but its mesh uses position 2"},
        {"v short", Changed(skinned, "<v>0 0 0 0 0 0</v>", "<v>0 0 0 0 0</v>"),
         "<vertex_weights> of <controller> \"c\" has 5 values in <v> where its <vcount> needs 6"},
        {"joint beyond names", Changed(skinned, "<v>0 0 0 0 0 0</v>", "<v>0 0 1 0 0 0</v>"),
         "<vertex_weights> of <controller> \"c\" names joint 1 of 1"},
        {"weight beyond weights", Changed(skinned, "<v>0 0 0 0 0 0</v>", "<v>0 0 0 1 0 0</v>"),
         "<vertex_weights> of <controller> \"c\" names weight 1 of 1"},
        {"v before vcount", Changed(skinned, "<vcount>1 1 1</vcount><v>0 0 0 0 0 0</v>", "<v>0 0 0 0 0 0</v><vcount>1 1 1</vcount>"),
         "<v> of <controller> \"c\" comes before its <vcount>"},
        {"controller loop", Changed(skinned, "<skin source=\"#g\">", "<skin source=\"#c\">"),
         "<controller> \"c\" refers to its mesh through a loop of controllers"},
        {"morph input first",
         Changed(skinned, "<skin source=\"#g\">",
                 "<input semantic=\"MORPH_TARGET\" source=\"#jn\"/><morph source=\"#g\"><targets/></morph><skin source=\"#g\">"),
         "<controller> \"c\" opens with a morph <input>, which Assimp misreads"},
        {"channel with wide keys",
         Changed(Changed(animated, "target=\"n/m\"", "target=\"n/m.ANGLE\""), "<param name=\"TRANSFORM\" type=\"float4x4\"/>",
                 "<param name=\"TRANSFORM\" type=\"float4x4\"/><param name=\"W\" type=\"float\"/>"),
         "the accessor of <source> \"o\" reaches beyond the 32 values of its array"},
        {"channel past its step", Changed(animated, "target=\"n/m\"", "target=\"n/m(1)(0)\""),
         "a channel of <animation> \"a\" writes 16 values from element 1 of a transform step of 16"},
        {"morph-weights step", Changed(animated, "target=\"n/m\"", "target=\"n/morph-weights(0)\""),
         "a channel of <animation> \"a\" targets \"n/morph-weights(0)\", which Assimp applies to no transform step"},
        {"target without step on a bare node",
         Changed(Changed(animated, "target=\"n/m\"", "target=\"n\""), "</visual_scene>", "<node id=\"bare\"/></visual_scene>"),
         "a channel of <animation> \"a\" targets \"n\" without a transform step, and a node has none"},
        {"names read as times",
         Changed(animated, "<float_array id=\"ta\" count=\"2\">0 1</float_array>", "<Name_array id=\"ta\" count=\"2\">a b</Name_array>"),
         "a channel of <animation> \"a\" reads the names of \"ta\" as numbers"},
        // Assimp adds a key every 90 degrees of the jump; a step below a float's precision at this time
        // never moves time on.
        {"angle jump beyond float time",
         Changed(Turning(), "<float_array id=\"ta\" count=\"2\">0 1</float_array>",
                 "<float_array id=\"ta\" count=\"2\">1000000 1000000.1</float_array>"),
         "a rotation channel of <animation> \"a\" turns by 720 degrees between two keys, more in-between keys than "
         "Assimp can make"},
        {"angle jump of a billion degrees", Changed(Turning(), ">0 720</float_array>", ">0 1e9</float_array>"),
         "a rotation channel of <animation> \"a\" turns by 1e+09 degrees between two keys, more in-between keys than "
         "Assimp can make"},
        {"empty init_from", Changed(sound, "<library_geometries>", "<library_images><image id=\"i\"><init_from></init_from></image></library_images><library_geometries>"),
         "<image> \"i\" has an empty <init_from>, which Assimp aborts on"},
        {"hex image",
         Changed(Changed(sound, "version=\"1.4.1\"", "version=\"1.5.0\""), "<library_geometries>",
                 "<library_images><image id=\"i\"><data><hex format=\"png\">89504e47</hex></data></image></library_images><library_geometries>"),
         "<image> \"i\" embeds a hex image, which Assimp decodes past its end"},
        {"skew step", Changed(sound, "<matrix sid=\"m\">", "<skew>45 0 1 0 1 0 0</skew><matrix sid=\"m\">"),
         "<node> \"n\" has a <skew> step, which Assimp aborts on"},
        {"node instancing itself", Changed(sound, "<instance_geometry url=\"#g\"/>", "<instance_node url=\"#n\"/>"),
         "<node> \"n\" is instanced inside itself"},
        // Every source walks all below it again, the nested sources too: chains of them cost Assimp the
        // square of the file's size.
        {"sources nested in sources", Changed(sound, "<vertices id=\"v\">", NestedSources(9) + "<vertices id=\"v\">"),
         "<source> \"s9\" lies inside 9 elements that Assimp reads through whole, more than 8"},
        // 8,000 levels overflow Assimp's recursive reading of nodes.
        {"8000 nested nodes", Nested(8000), "its elements nest deeper than 512 levels"},
    };
}

TEST(ColladaCheckTest, RefusesWhatAssimpMishandles)
{
    const std::vector<Case> cases = HostileCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(Check("hostile" + std::to_string(i) + ".dae", cases[i].text), cases[i].problem);
    }
}


// Through the importer the file is refused before Assimp runs: the process survives to see the log.
TEST(ColladaCheckTest, ImporterRefusesBeforeAssimp)
{
    const std::vector<Case> cases = HostileCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].problem.empty()) continue;
        SCOPED_TRACE(cases[i].name);
        const std::string path = scratch.Write("refused" + std::to_string(i) + ".dae", cases[i].text);
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        EXPECT_FALSE(importer.LoadFile(path));
        EXPECT_TRUE(LoggedRefusal(capture, path, cases[i].problem));
        EXPECT_EQ(importer.GetMeshCount(), 0u);
    }
}

TEST(ColladaCheckTest, SoundFilesPassAndLoad)
{
    const Case cases[] = {
        {"triangle", Sound(), ""},
        {"skinned", Skinned(), ""},
        {"animated", Animated(), ""},
        {"turning twice between keys", Turning(), ""},
        {"deep but within the limit", Nested(400), ""},
    };
    for (const Case& sound : cases) {
        SCOPED_TRACE(sound.name);
        const std::string path = scratch.Write("sound_" + std::to_string(&sound - cases) + ".dae", sound.text);
        const ai_utils::MappedFile file(path);
        EXPECT_EQ(ai_utils::CheckCollada(file), "");
        zolt::AssimpImporter importer;
        EXPECT_TRUE(importer.LoadFile(path));
        EXPECT_EQ(importer.GetMeshCount(), 1u);
    }
}

// Bytes that are no COLLADA document are left to Assimp, which refuses them itself.
TEST(ColladaCheckTest, LeavesNonDocumentsToAssimp)
{
    EXPECT_EQ(Check("empty.dae", ""), "");
    EXPECT_EQ(Check("cut.dae", Sound().substr(0, 200)), "");
    EXPECT_EQ(Check("other.dae", "<?xml version=\"1.0\"?><model/>"), "");
}

// The files Debian ships as Assimp's COLLADA samples pass the check.
TEST(ColladaCheckTest, SampleFilesPass)
{
    const fs::path folder = "/usr/share/assimp/models/Collada";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "the assimp-testmodels package is not installed";
    int seen = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        if (extension != ".dae" && extension != ".DAE") continue;
        SCOPED_TRACE(entry.path().string());
        ++seen;
        const ai_utils::MappedFile file(entry.path().string());
        EXPECT_EQ(ai_utils::CheckCollada(file), "");
    }
    EXPECT_GT(seen, 0);
}

}  // namespace
