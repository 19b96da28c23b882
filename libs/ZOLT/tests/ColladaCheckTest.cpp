#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>

#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/assimp/internal/ColladaCheck.h"
#include "ZOLT/src/io/internal/MappedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ModelCheckTestSupport.h"
#include "Utils/tests/LogTestSupport.h"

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

// Takes of the node's matrix, one animation each with the given key counts, all with the same source and
// array ids, as Assimp's own exporter writes a file of several takes. The matrices keyed are given by
// `matrices` (key count when 0).
std::string Takes(const std::vector<int>& keys, int last_matrices = 0)
{
    std::string animations;
    for (std::size_t take = 0; take < keys.size(); ++take) {
        const int count = keys[take];
        const int matrices = take + 1 == keys.size() && last_matrices > 0 ? last_matrices : count;
        std::string times;
        std::string values;
        for (int k = 0; k < count; ++k) times += std::to_string(k) + " ";
        for (int k = 0; k < matrices; ++k) values += kMatrix + " ";
        const std::string n = std::to_string(take);
        animations += "<animation id=\"take" + n + "\" name=\"take" + n + "\">\n"
                      "<source id=\"t\"><float_array id=\"ta\" count=\"" + std::to_string(count) + "\">" + times +
                      "</float_array><technique_common><accessor source=\"#ta\" count=\"" + std::to_string(count) +
                      "\"><param name=\"TIME\" type=\"float\"/></accessor></technique_common></source>\n"
                      "<source id=\"o\"><float_array id=\"oa\" count=\"" + std::to_string(16 * matrices) + "\">" + values +
                      "</float_array><technique_common><accessor source=\"#oa\" count=\"" + std::to_string(count) +
                      "\" stride=\"16\"><param name=\"TRANSFORM\" type=\"float4x4\"/></accessor></technique_common></source>\n"
                      "<sampler id=\"sa\"><input semantic=\"INPUT\" source=\"#t\"/><input semantic=\"OUTPUT\" "
                      "source=\"#o\"/></sampler>\n<channel source=\"#sa\" target=\"n/m\"/>\n</animation>\n";
    }
    return Sound("<library_animations>" + animations + "</library_animations>\n");
}

// The triangle's position source defined again after its mesh, in an animation of no channels, with an
// accessor of `count` positions over an array of `values`.
std::string PositionsAgain(int count, int values)
{
    std::string numbers;
    for (int i = 0; i < values; ++i) numbers += "0 ";
    return Sound("<library_animations><animation id=\"later\"><source id=\"pos\"><float_array id=\"pa\" count=\"" +
                 std::to_string(values) + "\">" + numbers + "</float_array><technique_common><accessor source=\"#pa\" count=\"" +
                 std::to_string(count) + "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
                 "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source></animation></library_animations>\n");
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

// Library nodes c0 to c<count - 1>, each instancing the next `fan` times, the last the triangle; the scene's
// node instances c0.
std::string InstancedChain(int count, int fan = 1)
{
    std::string nodes = "<library_nodes>";
    for (int i = 0; i < count; ++i) {
        nodes += "<node id=\"c" + std::to_string(i) + "\">";
        for (int j = 0; j < fan; ++j) {
            nodes += i + 1 < count ? "<instance_node url=\"#c" + std::to_string(i + 1) + "\"/>" : "<instance_geometry url=\"#g\"/>";
            if (i + 1 == count) break;
        }
        nodes += "</node>";
    }
    return Sound(nodes + "</library_nodes>\n", "<instance_node url=\"#c0\"/>");
}

// An effect whose diffuse colour is the texture `texture`, after the given <newparam> elements, bound to
// the triangle's node.
std::string Textured(const std::string& texture, const std::string& params = "")
{
    return Sound("<library_effects><effect id=\"e\"><profile_COMMON>" + params +
                 "<technique sid=\"c\"><phong><diffuse><texture texture=\"" + texture +
                 "\" texcoord=\"uv\"/></diffuse></phong></technique></profile_COMMON></effect></library_effects>\n"
                 "<library_materials><material id=\"m\"><instance_effect url=\"#e\"/></material></library_materials>\n");
}

std::string Surface(const std::string& sid, const std::string& image)
{
    return "<newparam sid=\"" + sid + "\"><surface type=\"2D\"><init_from>" + image + "</init_from></surface></newparam>";
}

// Rotation channels of two keys each, on nodes r0 to r<count - 1>, turning by `degrees` from time 0 to 1.
std::string Turns(int count, const std::string& degrees)
{
    std::string animations = "<library_animations>";
    std::string nodes;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        animations += "<animation id=\"a" + n + "\"><source id=\"t" + n + "\"><float_array id=\"ta" + n +
                      "\" count=\"2\">0 1</float_array><technique_common><accessor source=\"#ta" + n +
                      "\" count=\"2\"><param name=\"TIME\" type=\"float\"/></accessor></technique_common></source>"
                      "<source id=\"o" + n + "\"><float_array id=\"oa" + n + "\" count=\"2\">0 " + degrees +
                      "</float_array><technique_common><accessor source=\"#oa" + n +
                      "\" count=\"2\"><param name=\"ANGLE\" type=\"float\"/></accessor></technique_common></source>"
                      "<sampler id=\"sa" + n + "\"><input semantic=\"INPUT\" source=\"#t" + n +
                      "\"/><input semantic=\"OUTPUT\" source=\"#o" + n + "\"/></sampler><channel source=\"#sa" + n +
                      "\" target=\"r" + n + "/r.ANGLE\"/></animation>";
        nodes += "<node id=\"r" + n + "\"><rotate sid=\"r\">0 0 1 0</rotate></node>";
    }
    return Changed(Sound(animations + "</library_animations>\n"), "</visual_scene>", nodes + "</visual_scene>");
}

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
        // Numbers are counted as Assimp steps over them, whatever their form.
        {"float_array numbers of every form",
         Changed(sound, ">0 0 0 1 0 0 0 1 0<", ">-0 +0 0. 1.5e2 0,25 -.5 0E-3 9999999999999999999 1e+1<"), ""},
        // Trimmed of the C locale's whitespace first, vertical tabs and form feeds included.
        {"float_array framed by every space", Changed(sound, ">0 0 0 1 0 0 0 1 0<", ">\v\f 0 0 0 1 0 0 0 1 0 \f\v<"), ""},
        {"float_array numbers run together", Changed(sound, ">0 0 0 1 0 0 0 1 0<", ">0 0 0 1.5.5 0 0 1 0 0<"),
         "<float_array> \"pa\" declares 9 values but holds 10"},
        {"float_array exponent without digits", Changed(sound, "0 1 0</float_array>", "0 1 1e</float_array>"),
         "<float_array> \"pa\" holds \"1e\", which is not a number"},
        {"float_array of 20 digits", Changed(sound, "0 1 0</float_array>", "0 1 99999999999999999999</float_array>"),
         "<float_array> \"pa\" holds \"99999999999999999999\", more digits than Assimp reads"},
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
        // Read as an int, -1 is the largest size_t: the accessor's end wraps past zero.
        {"accessor count -1", Changed(sound, "count=\"3\" stride=\"3\"", "count=\"-1\" stride=\"1\""),
         "the accessor of <source> \"pos\" reaches beyond the 9 values of its array"},
        // A visual scene without a name is called "Scene", and an instance finds it by that name through
        // the tree; "#" finds the first node without an id. Either recurses without end.
        {"instance of the scene's default name", Changed(sound, "<instance_geometry url=\"#g\"/>", "<instance_node url=\"#Scene\"/>"),
         "<visual_scene> \"s\" is instanced inside itself"},
        {"instance of the empty name",
         Changed(sound, "</visual_scene>", "<node name=\"a\"><matrix>" + kMatrix + "</matrix><instance_node url=\"#\"/></node></visual_scene>"),
         "<node> is instanced inside itself"},
        // 2^30 copies of the triangle's node (3.9 GB in Assimp).
        {"instances doubling 30 times", InstancedChain(31, 2),
         "<node> \"c11\" expands through <instance_node> to more than 1000033 nodes"},
        {"instances 1025 deep", InstancedChain(1025), "<node> \"c0\" nests nodes through <instance_node> deeper than 1024 levels"},
        // The second list reads "pos" through an accessor that the new definition left without data (SIGSEGV).
        // Assimp looks the sources of a channel up once the file is read, and finds their last definitions.
        {"last take's accessor beyond its array", Takes({117, 2}, 1),
         "the accessor of <source> \"o\" reaches beyond the 16 values of its array"},
        // The mesh reads its positions while it is read, before the definition that would fit.
        {"mesh's accessor fixed only after the mesh", Changed(PositionsAgain(4, 12), "count=\"3\" stride=\"3\"", "count=\"4\" stride=\"3\""),
         "the accessor of <source> \"pos\" reaches beyond the 9 values of its array"},
        {"source defined between lists",
         Changed(sound, "</triangles>\n", "</triangles>\n<source id=\"pos\"><float_array id=\"pb\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array>"
                                         "<technique_common><accessor source=\"#pb\" count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/>"
                                         "<param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common></source>" +
                                             triangles + "<p>0 1 2</p></triangles>\n"),
         "<source> \"pos\" is defined again after a primitive list read it, before <triangles>"},
        // Positions per index in the first list only: the second submesh is copied from past the positions.
        {"positions in one list only",
         Changed(Changed(sound, "<input semantic=\"POSITION\" source=\"#pos\"/>", ""), "</triangles>\n",
                 "</triangles>\n" + triangles + "<input semantic=\"POSITION\" source=\"#pos\" offset=\"0\"/><p>0 1 2</p></triangles>\n"),
         "<triangles> of <geometry> \"g\" gives its corners no positions while another list of the mesh does"},
        {"positions twice per corner",
         Changed(sound, "offset=\"0\"/><p>", "offset=\"0\"/><input semantic=\"POSITION\" source=\"#pos\" offset=\"0\"/><p>"),
         "<triangles> gives each corner 2 positions, which Assimp reads one after the other"},
        // Assimp counts a strip's triangles as its vertices less two.
        {"tristrip of one vertex",
         Changed(sound, triangles + "<p>0 1 2</p></triangles>",
                 "<tristrips count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0</p></tristrips>"),
         "<p> of <tristrips> holds 1 vertices, so Assimp reads its strip as endless"},
        // The name with ".jpg" added does not fit Assimp's string, which is left empty (assertion).
        {"unknown texture of 1020 bytes", Textured(std::string(1020, 't')),
         "<effect> \"e\" names a texture of 1020 bytes that no image defines, which Assimp aborts on"},
        {"newparam loop", Textured("a", Surface("a", "b") + Surface("b", "a")),
         "<effect> \"e\" refers to texture \"a\" through a loop of <newparam> references"},
        // Each jump adds 100,000 keys (one per 90 degrees); 101 of them are more than Assimp may make.
        {"angle keys in several channels", Turns(150, "9000000"),
         "a rotation channel of <animation> \"a100\" turns by 9e+06 degrees between two keys, more in-between keys than "
         "Assimp can make"},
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


// The node's translation keyed `keys` times along X.
std::string Keyed(int keys)
{
    std::string times;
    for (int i = 0; i < keys; ++i) times += std::to_string(i) + " ";
    std::string text = Changed(Animated(), "count=\"2\">0 1</float_array>", "count=\"" + std::to_string(keys) + "\">" + times + "</float_array>");
    text = Changed(text, "count=\"32\">" + kMatrix + " " + kMatrix, "count=\"" + std::to_string(keys) + "\">" + times);
    text = Changed(text, "count=\"2\"><param name=\"TIME\"", "count=\"" + std::to_string(keys) + "\"><param name=\"TIME\"");
    text = Changed(text, "count=\"2\" stride=\"16\"><param name=\"TRANSFORM\" type=\"float4x4\"/>",
                   "count=\"" + std::to_string(keys) + "\"><param name=\"X\" type=\"float\"/>");
    text = Changed(text, "target=\"n/m\"", "target=\"n/t.X\"");
    return Changed(text, "<matrix sid=\"m\">", "<translate sid=\"t\">0 0 0</translate><matrix sid=\"m\">");
}

// The animated node beside `count` nodes without ids, each of which the animation looks up through the
// whole tree.
std::string BesideUnnamedNodes(int count)
{
    std::string nodes;
    for (int i = 0; i < count; ++i) nodes += "<node/>";
    return Changed(Animated(), "</visual_scene>", nodes + "</visual_scene>");
}

// A mesh of `triangles` triangles instanced by `copies` nodes, each binding it to another material.
std::string BoundToMaterials(int triangles, int copies)
{
    std::string indices;
    for (int i = 0; i < triangles; ++i) indices += "0 1 2 ";
    std::string materials = "<library_effects><effect id=\"e\"><profile_COMMON><technique sid=\"c\"><phong/></technique>"
                            "</profile_COMMON></effect></library_effects><library_materials>";
    std::string nodes;
    for (int i = 0; i < copies; ++i) {
        const std::string n = std::to_string(i);
        materials += "<material id=\"m" + n + "\"><instance_effect url=\"#e\"/></material>";
        nodes += "<node id=\"c" + n + "\"><instance_geometry url=\"#g\"><bind_material><technique_common><instance_material "
                 "symbol=\"s\" target=\"#m" + n + "\"/></technique_common></bind_material></instance_geometry></node>";
    }
    std::string text = Sound(materials + "</library_materials>\n");
    text = Changed(text, "<triangles count=\"1\">", "<triangles count=\"" + std::to_string(triangles) + "\" material=\"s\">");
    text = Changed(text, "<p>0 1 2</p>", "<p>" + indices + "</p>");
    return Changed(text, "</visual_scene>", nodes + "</visual_scene>");
}

// The triangle in two lists, "a" and "b", instanced by two nodes: the scene's binds a to m1 and b to m2,
// the second a to `a` and b to `b`.
std::string TwoMaterialInstances(const std::string& a, const std::string& b)
{
    const auto bound = [](const std::string& first, const std::string& second) {
        return "<instance_geometry url=\"#g\"><bind_material><technique_common><instance_material symbol=\"a\" target=\"#" + first +
               "\"/><instance_material symbol=\"b\" target=\"#" + second + "\"/></technique_common></bind_material></instance_geometry>";
    };
    std::string text = Changed(Sound(), "<triangles count=\"1\">", "<triangles count=\"1\" material=\"a\">");
    text = Changed(text, "</triangles>\n", "</triangles>\n<triangles count=\"1\" material=\"b\"><input semantic=\"VERTEX\" "
                                          "source=\"#v\" offset=\"0\"/><p>0 1 2</p></triangles>\n");
    text = Changed(text, "<instance_geometry url=\"#g\"/>", bound("m1", "m2"));
    return Changed(text, "</visual_scene>", "<node id=\"n2\"><matrix>" + kMatrix + "</matrix>" + bound(a, b) + "</node></visual_scene>");
}

// Assimp makes a mesh per submesh and material, and reuses one made before; but it finds where a new one's
// faces start by counting only those it made for this instance.
TEST(ColladaCheckTest, RefusesMaterialBindingsThatShiftSubmeshes)
{
    const Case cases[] = {
        {"first submesh reused, second new", TwoMaterialInstances("m1", "m3"),
         "<node> \"n2\" binds materials to \"g\" so that Assimp reads one of its submeshes from the faces of another"},
        {"both new", TwoMaterialInstances("m3", "m4"), ""},
        {"both reused", TwoMaterialInstances("m1", "m2"), ""},
        {"first new, second reused", TwoMaterialInstances("m3", "m2"), ""},
    };
    for (const Case& binding : cases) {
        SCOPED_TRACE(binding.name);
        EXPECT_EQ(Check("bindings.dae", binding.text), binding.problem);
    }
}

// A clip library with `count` <instance_animation> elements right below it: Assimp stores a clip for each,
// holding all read before it.
std::string Clips(int count)
{
    std::string clips = "<library_animation_clips>";
    for (int i = 0; i < count; ++i) clips += "<instance_animation url=\"#a\"/>";
    return Sound(clips + "</library_animation_clips>\n");
}

// The node's matrix keyed by `joints` joints below it, `frames` keys each, one animation per joint.
std::string LongTake(int joints, int frames)
{
    std::string times;
    std::string matrices;
    for (int k = 0; k < frames; ++k) {
        times += std::to_string(k) + " ";
        matrices += kMatrix + " ";
    }
    std::string animations;
    std::string nodes;
    for (int j = 0; j < joints; ++j) {
        const std::string n = std::to_string(j);
        animations += "<animation id=\"a" + n + "\"><source id=\"t" + n + "\"><float_array id=\"ta" + n + "\" count=\"" +
                      std::to_string(frames) + "\">" + times + "</float_array><technique_common><accessor source=\"#ta" + n +
                      "\" count=\"" + std::to_string(frames) + "\"><param name=\"TIME\" type=\"float\"/></accessor>"
                      "</technique_common></source><source id=\"o" + n + "\"><float_array id=\"oa" + n + "\" count=\"" +
                      std::to_string(16 * frames) + "\">" + matrices + "</float_array><technique_common><accessor source=\"#oa" +
                      n + "\" count=\"" + std::to_string(frames) + "\" stride=\"16\"><param name=\"TRANSFORM\" "
                      "type=\"float4x4\"/></accessor></technique_common></source><sampler id=\"s" + n + "\"><input "
                      "semantic=\"INPUT\" source=\"#t" + n + "\"/><input semantic=\"OUTPUT\" source=\"#o" + n +
                      "\"/></sampler><channel source=\"#s" + n + "\" target=\"j" + n + "/m\"/></animation>\n";
        nodes += "<node id=\"j" + n + "\" name=\"j" + n + "\" type=\"JOINT\"><matrix sid=\"m\">" + kMatrix + "</matrix>";
    }
    for (int j = 0; j < joints; ++j) nodes += "</node>";
    return Changed(Sound("<library_animations>" + animations + "</library_animations>\n"), "</visual_scene>",
                   nodes + "</visual_scene>");
}

// How a split take gives its channels their times.
enum class SplitTimes {
    OnePerJoint,         // one time source that the joint's channels share
    OnePerChannel,       // a source of equal times for each channel, as many exporters write them
    InterleavedChannels  // a source for each channel, each channel keyed between the keys of the one before
};

// A take of `joints` joints in a chain, each turned by rotateX, rotateY and rotateZ channels (the first
// `axes` of them) of `frames` keys.
std::string SplitTake(int joints, int frames, SplitTimes layout, int axes = 3)
{
    const auto times = [&](int channel) {
        std::string text;
        for (int k = 0; k < frames; ++k) {
            text += std::to_string(layout == SplitTimes::InterleavedChannels ? k * axes + channel : k) + " ";
        }
        return text;
    };
    const auto source = [&](const std::string& id, const std::string& values, const char* param) {
        return "<source id=\"" + id + "\"><float_array id=\"" + id + "a\" count=\"" + std::to_string(frames) + "\">" +
               values + "</float_array><technique_common><accessor source=\"#" + id + "a\" count=\"" +
               std::to_string(frames) + "\"><param name=\"" + param + "\" type=\"float\"/></accessor></technique_common>"
               "</source>";
    };
    std::string angles;
    for (int k = 0; k < frames; ++k) angles += std::to_string(k % 90) + " ";
    std::string animations;
    std::string nodes;
    for (int j = 0; j < joints; ++j) {
        const std::string n = std::to_string(j);
        animations += "<animation id=\"a" + n + "\">";
        if (layout == SplitTimes::OnePerJoint) animations += source("t" + n, times(0), "TIME");
        nodes += "<node id=\"j" + n + "\" name=\"j" + n + "\" type=\"JOINT\">";
        for (int axis = 0; axis < 3; ++axis) {
            const std::string name = std::string(1, "XYZ"[axis]);
            nodes += "<rotate sid=\"r" + name + "\">" + (axis == 0 ? "1 0 0" : axis == 1 ? "0 1 0" : "0 0 1") + " 0</rotate>";
            if (axis >= axes) continue;
            const std::string channel = n + name;
            const std::string time_source = layout == SplitTimes::OnePerJoint ? "t" + n : "t" + channel;
            if (layout != SplitTimes::OnePerJoint) animations += source(time_source, times(axis), "TIME");
            animations += source("o" + channel, angles, "ANGLE") + "<sampler id=\"s" + channel + "\"><input semantic=\"INPUT\" "
                          "source=\"#" + time_source + "\"/><input semantic=\"OUTPUT\" source=\"#o" + channel + "\"/></sampler>"
                          "<channel source=\"#s" + channel + "\" target=\"j" + n + "/r" + name + ".ANGLE\"/>";
        }
        animations += "</animation>\n";
    }
    for (int j = 0; j < joints; ++j) nodes += "</node>";
    return Changed(Sound("<library_animations>" + animations + "</library_animations>\n"), "</visual_scene>",
                   nodes + "</visual_scene>");
}

// Work that grows with the product of two counts is bounded; files a little below each bound pass.
TEST(ColladaCheckTest, BoundsWorkOfProducts)
{
    const Case cases[] = {
        // One channel's keys squared: 200,001 keys are 4.00004 x 10^10 reads (over a minute in Assimp).
        {"200,001 keys", Keyed(200001),
         "its animation keys make Assimp scan 40000400001 keys (all of a node's keys once per key time), more than 40000000000"},
        {"200,000 keys", Keyed(200000), ""},
        // A long take: 8 joints of 40,000 matrix keys each (half a minute in Assimp).
        {"8 joints x 40,000 frames", LongTake(8, 40000), ""},
        // Split rotations step once through their shared times: 8 x 40,000 x 120,000 reads (about a minute).
        {"8 joints x 40,000 frames of split rotations", SplitTake(8, 40000, SplitTimes::OnePerJoint), ""},
        {"8 joints x 40,000 frames of split rotations with times of their own", SplitTake(8, 40000, SplitTimes::OnePerChannel), ""},
        {"8 joints x 41,000 frames of split rotations", SplitTake(8, 41000, SplitTimes::OnePerJoint),
         "its animation keys make Assimp scan 40344000000 keys (all of a node's keys once per key time), more than 40000000000"},
        // Times between the other channel's step twice as often: 8 x 80,000 x 80,000 reads.
        {"8 joints x 40,000 frames of two rotations keyed in turn", SplitTake(8, 40000, SplitTimes::InterleavedChannels, 2),
         "its animation keys make Assimp scan 51200000000 keys (all of a node's keys once per key time), more than 40000000000"},
        {"8 joints x 35,000 frames of two rotations keyed in turn", SplitTake(8, 35000, SplitTimes::InterleavedChannels, 2), ""},
        // Every node is looked up through the tree once per animation; nodes without id are never found.
        {"39,000 nodes with an animation", BesideUnnamedNodes(39000),
         "its instances, bones and animations make Assimp search its node tree (39002 nodes) and match channels "
         "1521078014 times, more than 1500000000"},
        {"38,000 nodes with an animation", BesideUnnamedNodes(38000), ""},
        // Copies beyond the first: 2,100 x 30,000 corners (the scene node binds none).
        {"a mesh bound to 2,100 materials", BoundToMaterials(10000, 2100),
         "its material bindings make Assimp copy meshes of 63000000 corners in all, more than 60000000"},
        {"a mesh bound to 2,000 materials", BoundToMaterials(10000, 2000), ""},
        // Each clip copies the names of all before it: 40,000 clips copy 8 x 10^8 (tens of GB in Assimp).
        {"40,000 clips", Clips(40000),
         "its animation clips make Assimp copy 800020000 animation names and channels (each clip those of all before "
         "it), more than 12000000"},
        {"5,000 clips", Clips(5000),
         "its animation clips make Assimp copy 12502500 animation names and channels (each clip those of all before "
         "it), more than 12000000"},
        {"4,800 clips", Clips(4800), ""},
    };
    for (const Case& bounded : cases) {
        SCOPED_TRACE(bounded.name);
        EXPECT_EQ(Check("bounded.dae", bounded.text), bounded.problem);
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
        {"600 nodes instanced in a chain", InstancedChain(600), ""},
        {"texture of an image named at length", Changed(Textured(std::string(1100, 't')), "<library_effects>",
                                                        "<library_images><image id=\"" + std::string(1100, 't') +
                                                            "\"><init_from>t.png</init_from></image></library_images><library_effects>"), ""},
        {"unknown texture of 1019 bytes", Textured(std::string(1019, 't')), ""},
        // A loop no texture reaches is never followed.
        {"texture through newparam", Textured("smp", Surface("s", "img") + "<newparam sid=\"smp\"><sampler2D><source>s</source>"
                                                                           "</sampler2D></newparam>" + Surface("j", "j")), ""},
        {"one turn of 9,000,000 degrees", Turns(1, "9000000"), ""},
        // Each take's accessor fits its own array; the first reaches beyond the second's, which Assimp never
        // pairs with it.
        {"ids repeated across takes", Takes({117, 2}), ""},
        // The mesh has read its positions before they are defined again, smaller.
        {"mesh's source defined again after the mesh", PositionsAgain(1, 3), ""},
        {"ids repeated across three takes", Takes({2, 117, 5}), ""},
    };
    for (const Case& sound : cases) {
        SCOPED_TRACE(sound.name);
        const std::string path = scratch.Write("sound_" + std::to_string(&sound - cases) + ".dae", sound.text);
        const zolt::io::MappedFile file(path);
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
        const zolt::io::MappedFile file(entry.path().string());
        EXPECT_EQ(ai_utils::CheckCollada(file), "");
    }
    EXPECT_GT(seen, 0);
}

// Assimp's own COLLADA writer, given the sample models it reads, writes files the check passes, but for
// those Assimp cannot read back itself.
TEST(ColladaCheckTest, AssimpExportsOfTheSamplesPass)
{
    const fs::path models = "/usr/share/assimp/models";
    if (!fs::is_directory(models)) GTEST_SKIP() << "the assimp-testmodels package is not installed";
    int exported = 0;
    for (const char* folder : {"Collada", "OBJ", "X"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(models / folder)) {
            if (!entry.is_regular_file() || entry.file_size() > 1000000) continue;
            Assimp::Importer importer;
            const aiScene* scene = importer.ReadFile(entry.path().string(), 0);
            if (scene == nullptr) continue;
            const std::string path = (scratch.Folder() / ("export_" + entry.path().filename().string() + ".dae")).string();
            if (Assimp::Exporter().Export(scene, "collada", path) != AI_SUCCESS) continue;
            SCOPED_TRACE(entry.path().string());
            ++exported;
            const zolt::io::MappedFile file(path);
            const std::string problem = ai_utils::CheckCollada(file);
            if (!problem.empty()) {
                EXPECT_EQ(Assimp::Importer().ReadFile(path, 0), nullptr) << problem;
            }
        }
    }
    EXPECT_GT(exported, 20);
}

}  // namespace
