/*
 * Builds model files as strings in memory, with positions, normals, colours and motion computed
 * from closed formulas and a fixed noise sequence, so equal arguments give equal text. The meshes
 * start from a Grid: GridOf chooses its size, ForEachVertex fixes the vertex numbering, and
 * ForEachTriangle hands out indices that rely on that numbering. ColladaText joins parts into one
 * document whose geometry and node sections refer to each other by ids made from the part names,
 * while PlyMesh writes the same surface as plain rows. Bvh takes the joint list from Body, prints
 * it as a nested hierarchy and then adds one line of channel values per frame. The generators only
 * append to strings; WriteFile puts a finished text on disk.
 */
#pragma once
// Large model files in text, written the way the tools that make them write them: a rolling height field
// as a COLLADA or PLY mesh, a PLY scan cloud, a full-body BVH capture. Used by the benchmarks that compare
// the import with Assimp's own reading (model_check_bench, whole_import_bench).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

constexpr double MB = 1024.0 * 1024.0;

// The program's scratch folder for the files it writes, named by `prefix` and the process; removed with
// everything in it when the program ends. A program takes one.
inline const std::filesystem::path& ScratchFolder(const std::string& prefix)
{
    // Ties the folder's lifetime to an object: the constructor creates it and the destructor
    // deletes it. The process id in the name keeps programs running at the same time apart, so a
    // prefix "bench_" in process 4711 gives "bench_4711".
    struct Owned {
        std::filesystem::path path;
        explicit Owned(const std::string& name)
            : path(std::filesystem::temp_directory_path() / (name + std::to_string(getpid())))
        {
            std::filesystem::create_directories(path);
        }
        // Runs during normal program exit because the one instance is static; an abort skips it
        // and leaves the folder behind.
        ~Owned() { std::filesystem::remove_all(path); }
    };
    // Initialised on the first call only, so a later call with another prefix still returns the
    // first folder.
    static const Owned folder(prefix);
    return folder.path;
}

// ---- Text ----

inline void Append(std::string& out, double value, int decimals)
{
    // Room for a sign, a point and 46 digits, far more than the coordinates and angles written
    // here need. to_chars ignores the locale, so the decimal separator is a point on every
    // machine.
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    out.append(text, end);
}

// The overload is picked by the number of arguments: without a decimals argument, the value is
// written as a whole number. The largest 64-bit value has 20 digits, so 24 characters are enough.
inline void Append(std::string& out, std::uint64_t value)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// Binary mode keeps each '\n' as one byte, so the file is as long as the string. The temporary
// stream is flushed and closed at the end of the statement, and a file already at the path is
// replaced.
inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// ---- Surfaces ----

// A rolling height field sampled on a grid of cells, two triangles each: a smooth scanned surface.
struct Grid {
    std::uint64_t columns = 1;
    std::uint64_t rows = 1;
    double spacing = 0.1;

    // There is one more point than cells in each direction: 250 x 200 cells have 251 * 201 = 50451
    // vertices and 100000 triangles.
    std::uint64_t Vertices() const { return (columns + 1) * (rows + 1); }
    std::uint64_t Triangles() const { return 2 * columns * rows; }
};

// The grid of `triangles` triangles (rounded to an even count), as square as a divisor near the square root
// of the cells allows.
inline Grid GridOf(std::uint64_t triangles)
{
    // At least one cell, so that a request for 0 or 1 triangles still gives a valid mesh and the
    // writers have a last separator to overwrite.
    const std::uint64_t cells = std::max<std::uint64_t>(1, triangles / 2);
    const auto root = static_cast<std::uint64_t>(std::ceil(std::sqrt(static_cast<double>(cells))));
    // Takes the first divisor at or above the square root, which is the squarest exact split with
    // at least as many columns as rows. For 100000 triangles there are 50000 cells, the root
    // rounds up to 224, and the first divisor is 250, giving 250 x 200.
    for (std::uint64_t columns = root; columns <= 2 * root; ++columns) {
        if (cells % columns == 0) return {columns, cells / columns};
    }
    // With no divisor in range the remainder is dropped: 14 triangles are 7 cells, root 3, and the
    // grid becomes 3 x 2 with 12 triangles. Counts in file headers must therefore come from the
    // Grid and not from the number asked for.
    return {root, cells / root};
}

// Stays between -2 and 2. AppendNormal holds the derivatives of this formula and PlyCloud's
// colours depend on its range, so all three have to change together.
inline double Height(double x, double y) { return 2.0 * std::sin(0.3 * x) * std::cos(0.2 * y); }

inline void AppendPosition(std::string& out, double x, double y, const char* separator)
{
    Append(out, x, 4);
    out += ' ';
    Append(out, y, 4);
    out += ' ';
    Append(out, Height(x, y), 4);
    out += separator;
}

// The normal of a height field is (-dh/dx, -dh/dy, 1) scaled to unit length, with the slopes taken
// from Height analytically. At the origin dx is 0.6 and dy is 0, the length is the root of 1.36,
// and the normal comes out as about (-0.5145, 0, 0.8575). The z part is always positive, matching
// the winding of ForEachTriangle.
inline void AppendNormal(std::string& out, double x, double y, const char* separator)
{
    const double dx = 0.6 * std::cos(0.3 * x) * std::cos(0.2 * y);
    const double dy = -0.4 * std::sin(0.3 * x) * std::sin(0.2 * y);
    const double length = std::sqrt(dx * dx + dy * dy + 1.0);
    Append(out, -dx / length, 5);
    out += ' ';
    Append(out, -dy / length, 5);
    out += ' ';
    Append(out, 1.0 / length, 5);
    out += separator;
}

// Visits row by row with x running fastest, so the vertex at column i and row j is number j *
// (columns + 1) + i. ForEachTriangle computes its indices from this order.
template <class Visit>
inline void ForEachVertex(const Grid& grid, Visit&& visit)
{
    for (std::uint64_t j = 0; j <= grid.rows; ++j) {
        for (std::uint64_t i = 0; i <= grid.columns; ++i) {
            visit(static_cast<double>(i) * grid.spacing, static_cast<double>(j) * grid.spacing);
        }
    }
}

// Splits each cell along the diagonal from its lower left to its upper right corner, both halves
// counter-clockwise seen from +z. With 250 columns a row has 251 vertices, and the first cell
// gives (0, 1, 252) and (0, 252, 251).
template <class Visit>
inline void ForEachTriangle(const Grid& grid, Visit&& visit)
{
    const std::uint64_t row = grid.columns + 1;
    for (std::uint64_t j = 0; j < grid.rows; ++j) {
        for (std::uint64_t i = 0; i < grid.columns; ++i) {
            const std::uint64_t corner = j * row + i;
            visit(corner, corner + 1, corner + row + 1);
            visit(corner, corner + row + 1, corner + row);
        }
    }
}

// ---- COLLADA, laid out as Blender and Assimp's exporter write it ----

struct ColladaPart {
    // Becomes the stem of the ids of the geometry, its sources and its node, so it has to be
    // unique within a file.
    std::string name;
    Grid grid;
    // The offset goes into the node's matrix only; the vertices of the part stay in its own
    // coordinates.
    double x = 0.0;
    double y = 0.0;
};

// The float array counts single numbers and the accessor counts vertices, hence 3 * count in one
// and count in the other.
inline void AppendColladaSource(std::string& out, const std::string& id, const Grid& grid, bool normals)
{
    const std::uint64_t count = grid.Vertices();
    out += "        <source id=\"" + id + "\">\n          <float_array id=\"" + id + "-array\" count=\"";
    Append(out, 3 * count);
    out += "\">";
    ForEachVertex(grid, [&](double x, double y) {
        if (normals) {
            AppendNormal(out, x, y, " ");
        } else {
            AppendPosition(out, x, y, " ");
        }
    });
    // Each vertex ends in a space, and the last one is turned into the '<' of the closing tag, so
    // no blank trails the numbers. This needs at least one vertex, which a Grid has.
    out.back() = '<';
    out += "/float_array>\n          <technique_common>\n            <accessor source=\"#" + id + "-array\" count=\"";
    Append(out, count);
    out += "\" stride=\"3\">\n              <param name=\"X\" type=\"float\"/>\n"
           "              <param name=\"Y\" type=\"float\"/>\n              <param name=\"Z\" type=\"float\"/>\n"
           "            </accessor>\n          </technique_common>\n        </source>\n";
}

// Both inputs use offset 0, so one index selects the position and the normal together, and a
// triangle takes three numbers instead of six. That works because both sources are written in the
// same ForEachVertex order.
inline void AppendColladaGeometry(std::string& out, const ColladaPart& part)
{
    const std::string mesh = part.name + "-mesh";
    out += "    <geometry id=\"" + mesh + "\" name=\"" + part.name + "\">\n      <mesh>\n";
    AppendColladaSource(out, mesh + "-positions", part.grid, false);
    AppendColladaSource(out, mesh + "-normals", part.grid, true);
    out += "        <vertices id=\"" + mesh + "-vertices\">\n          <input semantic=\"POSITION\" source=\"#" + mesh +
           "-positions\"/>\n        </vertices>\n        <triangles material=\"Material-material\" count=\"";
    Append(out, part.grid.Triangles());
    out += "\">\n          <input semantic=\"VERTEX\" source=\"#" + mesh +
           "-vertices\" offset=\"0\"/>\n          <input semantic=\"NORMAL\" source=\"#" + mesh +
           "-normals\" offset=\"0\"/>\n          <p>";
    ForEachTriangle(part.grid, [&](std::uint64_t a, std::uint64_t b, std::uint64_t c) {
        for (const std::uint64_t index : {a, b, c}) {
            Append(out, index);
            out += ' ';
        }
    });
    out.back() = '<';
    out += "/p>\n        </triangles>\n      </mesh>\n    </geometry>\n";
}

// COLLADA matrices are written row by row, so the translation sits in the fourth number of each
// row: x comes fourth and y eighth. The url must match the "-mesh" id that AppendColladaGeometry
// gives the geometry.
inline void AppendColladaNode(std::string& out, const ColladaPart& part)
{
    out += "      <node id=\"" + part.name + "\" name=\"" + part.name +
           "\" type=\"NODE\">\n        <matrix sid=\"transform\">1 0 0 ";
    Append(out, part.x, 4);
    out += " 0 1 0 ";
    Append(out, part.y, 4);
    out += " 0 0 1 0 0 0 0 1</matrix>\n        <instance_geometry url=\"#" + part.name + "-mesh\" name=\"" + part.name +
           "\">\n          <bind_material>\n            <technique_common>\n"
           "              <instance_material symbol=\"Material-material\" target=\"#Material-material\"/>\n"
           "            </technique_common>\n          </bind_material>\n        </instance_geometry>\n      </node>\n";
}

// Every part refers to the single material declared in the fixed opening text, so its id there and
// in the geometry and node writers must agree.
inline std::string ColladaText(const std::vector<ColladaPart>& parts)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
        "  <asset>\n    <contributor>\n      <authoring_tool>model_check_bench</authoring_tool>\n    </contributor>\n"
        "    <created>2026-01-01T00:00:00</created>\n    <modified>2026-01-01T00:00:00</modified>\n"
        "    <unit name=\"meter\" meter=\"1\"/>\n    <up_axis>Z_UP</up_axis>\n  </asset>\n"
        "  <library_effects>\n    <effect id=\"Material-effect\">\n      <profile_COMMON>\n"
        "        <technique sid=\"common\">\n          <phong>\n"
        "            <diffuse>\n              <color sid=\"diffuse\">0.8 0.8 0.8 1</color>\n            </diffuse>\n"
        "          </phong>\n        </technique>\n      </profile_COMMON>\n    </effect>\n  </library_effects>\n"
        "  <library_materials>\n    <material id=\"Material-material\" name=\"Material\">\n"
        "      <instance_effect url=\"#Material-effect\"/>\n    </material>\n  </library_materials>\n"
        "  <library_geometries>\n";
    for (const ColladaPart& part : parts) AppendColladaGeometry(out, part);
    out += "  </library_geometries>\n  <library_visual_scenes>\n    <visual_scene id=\"Scene\" name=\"Scene\">\n";
    for (const ColladaPart& part : parts) AppendColladaNode(out, part);
    out += "    </visual_scene>\n  </library_visual_scenes>\n"
           "  <scene>\n    <instance_visual_scene url=\"#Scene\"/>\n  </scene>\n</COLLADA>\n";
    return out;
}

inline std::string ColladaMesh(std::uint64_t triangles) { return ColladaText({{"Surface", GridOf(triangles)}}); }

// The single-mesh file closest to `bytes`: sized from a smaller one, then corrected once.
inline std::string ColladaMeshOfSize(double bytes)
{
    // Bytes per triangle are not constant, since vertex indices gain digits as the mesh grows. A
    // guess scaled from the probe thus tends to overshoot for much larger files, and the second
    // scaling, by the real length of the guess, removes most of the error. If the guess is 5
    // percent too long, the count is divided by 1.05. The whole text is built three times on the
    // way.
    constexpr std::uint64_t probe = 100000;
    const double probe_bytes = static_cast<double>(ColladaMesh(probe).size());
    std::uint64_t triangles = static_cast<std::uint64_t>(bytes / probe_bytes * probe);
    std::string text = ColladaMesh(triangles);
    triangles = static_cast<std::uint64_t>(static_cast<double>(triangles) * bytes / static_cast<double>(text.size()));
    return ColladaMesh(triangles);
}

inline std::string ColladaParts(int count, std::uint64_t triangles_each)
{
    std::vector<ColladaPart> parts;
    // Places the parts in rows of `side` nodes, 1.5 apart. Ten parts give side 4, so part 9 lands
    // in column 1 and row 2, at (1.5, 3.0). A count of 0 makes side 0, but the loop that divides
    // by it does not run.
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    for (int i = 0; i < count; ++i) {
        // "Part_" plus the ten digits of the largest int plus the terminator is exactly 16
        // characters.
        char name[16];
        std::snprintf(name, sizeof name, "Part_%04d", i);
        parts.push_back({name, GridOf(triangles_each), 1.5 * (i % side), 1.5 * (i / side)});
    }
    return ColladaText(parts);
}

// ---- PLY, as scanners and mesh tools write it in text ----

inline std::string PlyMesh(std::uint64_t triangles)
{
    const Grid grid = GridOf(triangles);
    std::string out = "ply\nformat ascii 1.0\ncomment written by model_check_bench\nelement vertex ";
    Append(out, grid.Vertices());
    out += "\nproperty float x\nproperty float y\nproperty float z\n"
           "property float nx\nproperty float ny\nproperty float nz\nelement face ";
    Append(out, grid.Triangles());
    out += "\nproperty list uchar int vertex_indices\nend_header\n";
    // One row per vertex: the position ends in a space and the normal in the line break, giving
    // the six properties in the order the header declares.
    ForEachVertex(grid, [&](double x, double y) {
        AppendPosition(out, x, y, " ");
        AppendNormal(out, x, y, "\n");
    });
    ForEachTriangle(grid, [&](std::uint64_t a, std::uint64_t b, std::uint64_t c) {
        out += "3 ";
        Append(out, a);
        out += ' ';
        Append(out, b);
        out += ' ';
        Append(out, c);
        out += '\n';
    });
    return out;
}

// Points of a scan with a little noise and a colour by height. With `alpha_announced` the header names an
// alpha that no row holds, as Assimp's own writer leaves the rows of meshes without colours.
inline std::string PlyCloud(std::uint64_t columns, std::uint64_t rows, bool alpha_announced = false)
{
    std::string out = "ply\nformat ascii 1.0\ncomment written by model_check_bench\nelement vertex ";
    Append(out, columns * rows);
    out += "\nproperty float x\nproperty float y\nproperty float z\n"
           "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    out += alpha_announced ? "property uchar alpha\nend_header\n" : "end_header\n";
    // The start value is fixed so that each run writes the same cloud. It must not be 0, because
    // the shifts and xors below would then yield 0 forever.
    std::uint64_t noise = 88172645463325252ull;
    for (std::uint64_t j = 0; j < rows; ++j) {
        for (std::uint64_t i = 0; i < columns; ++i) {
            noise ^= noise << 13;
            noise ^= noise >> 7;
            noise ^= noise << 17;
            // The noise adds 0 to 0.00999 to a pitch of 0.05, so neighbouring points never swap
            // places. y drops the low ten bits first so that it does not repeat the offset of x.
            const double x = 0.05 * static_cast<double>(i) + static_cast<double>(noise % 1000) * 1e-5;
            const double y = 0.05 * static_cast<double>(j) + static_cast<double>((noise >> 10) % 1000) * 1e-5;
            AppendPosition(out, x, y, " ");
            // Height + 2 lies in 0 to 4, so the shade lies in 0 to 240 and 255 - shade in 15 to
            // 255. Both fit the uchar properties, and the subtraction of unsigned values cannot
            // wrap.
            const auto shade = static_cast<std::uint64_t>(std::lround(60.0 * (Height(x, y) + 2.0)));
            Append(out, shade);
            out += ' ';
            Append(out, 255 - shade);
            out += " 128\n";
        }
    }
    return out;
}

// ---- BVH, a motion capture of a full body with fingers ----

struct Joint {
    std::string name;
    // Index into the same vector, or -1 for the root. A parent is stored before its children, so
    // following parents always ends at the root.
    int parent;
    // Distance from the parent, written as the y part of the joint's offset.
    double length;
};

// 60 joints: a spine, a head with its parts, arms with five three-joint fingers, and legs.
std::vector<Joint> Body()
{
    std::vector<Joint> joints = {{"Hips", -1, 0.0}};
    // A chain of joints below `parent`, each `length` below the one before; the last one's index.
    const auto chain = [&](int parent, const std::vector<std::string>& names, double length) {
        for (const std::string& name : names) {
            joints.push_back({name, parent, length});
            parent = static_cast<int>(joints.size()) - 1;
        }
        return parent;
    };
    const int chest = chain(0, {"Spine", "Spine1", "Spine2", "Spine3"}, 10.0);
    const int head = chain(chest, {"Neck", "Neck1", "Head"}, 6.0);
    // A separate call for each name hangs all four directly on the head; one call with four names
    // would make them a chain.
    for (const char* name : {"Jaw", "LeftEye", "RightEye", "HeadTop"}) chain(head, {name}, 5.0);
    for (const std::string side : {"Left", "Right"}) {
        const int hand = chain(chest, {side + "Shoulder", side + "Arm", side + "ForeArm", side + "Hand"}, 20.0);
        for (const std::string finger : {"Thumb", "Index", "Middle", "Ring", "Pinky"}) {
            const std::string name = side + "Hand" + finger;
            chain(hand, {name + "1", name + "2", name + "3"}, 3.0);
        }
        chain(0, {side + "UpLeg", side + "Leg", side + "Foot", side + "ToeBase", side + "Toe"}, 30.0);
    }
    // 1 root, 4 spine joints, 3 for neck and head, 4 head parts, and per side 4 + 15 + 5 = 24,
    // which makes 60.
    return joints;
}

// Writes the joint and then, inside its braces, each joint that names it as parent, one tab
// deeper. Only the root has position channels in addition to its rotations. The full list is
// scanned at every joint, which is cheap for 60 of them.
inline void AppendBvhJoint(std::string& out, const std::vector<Joint>& joints, int index, const std::string& indent)
{
    const Joint& joint = joints[static_cast<std::size_t>(index)];
    out += indent + (joint.parent < 0 ? "ROOT " : "JOINT ") + joint.name + "\n";
    out += indent + "{\n" + indent + "\tOFFSET 0.00 ";
    Append(out, joint.length, 2);
    out += " 0.00\n" + indent +
           (joint.parent < 0 ? "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                             : "\tCHANNELS 3 Zrotation Xrotation Yrotation\n");
    bool leaf = true;
    for (std::size_t child = 0; child < joints.size(); ++child) {
        if (joints[child].parent == index) {
            AppendBvhJoint(out, joints, static_cast<int>(child), indent + "\t");
            leaf = false;
        }
    }
    // A joint without children closes with an End Site, the BVH way to give the last bone a
    // length.
    if (leaf) {
        out += indent + "\tEnd Site\n" + indent + "\t{\n" + indent + "\t\tOFFSET 0.00 2.00 0.00\n" + indent + "\t}\n";
    }
    out += indent + "}\n";
}

inline std::string Bvh(std::uint64_t frames)
{
    const std::vector<Joint> joints = Body();
    std::string out = "HIERARCHY\n";
    AppendBvhJoint(out, joints, 0, "");
    out += "MOTION\nFrames: ";
    Append(out, frames);
    out += "\nFrame Time: 0.008333\n";
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
        // The same step as the Frame Time in the header, so the curves keep their speed in
        // seconds; the two numbers have to be changed together.
        const double t = static_cast<double>(frame) * 0.008333;
        for (std::size_t j = 0; j < joints.size(); ++j) {
            // The root's three positions come before its rotations, as in its channel list. A
            // frame thus holds 3 + 60 * 3 = 183 values, equal to the 6 + 59 * 3 channels declared.
            // The second position swings between 70 and 110, the others between -20 and 20.
            if (j == 0) {
                for (int axis = 0; axis < 3; ++axis) {
                    Append(out, 20.0 * std::sin(0.5 * t + axis) + (axis == 1 ? 90.0 : 0.0), 4);
                    out += ' ';
                }
            }
            for (int axis = 0; axis < 3; ++axis) {
                // Angles stay within 30 degrees either way, and j % 7 gives neighbouring joints
                // different speeds, so the columns do not all repeat the same numbers.
                Append(out, 30.0 * std::sin((1.0 + static_cast<double>(j % 7)) * t + axis), 4);
                out += ' ';
            }
        }
        // Replaces the space after the last value, so each frame is one line without a trailing
        // blank.
        out.back() = '\n';
    }
    return out;
}

}  // namespace bench
