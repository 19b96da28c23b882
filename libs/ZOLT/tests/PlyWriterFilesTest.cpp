/*
 * Writes PLY and STL files with several libraries and by hand, loads each through
 * zolt::AssimpImporter and compares the result with what was written. A Content value is the
 * common reference: the tests convert it to a library's own cloud or mesh, or to header and body
 * text, save that in the scratch folder and, for PLY, pass the path and the same Content to
 * ExpectLoadsAsWritten. The Open3D and VTK parts are compiled only when their macros are defined;
 * otherwise those tests report themselves as skipped. The STL check compares corner positions
 * itself, since that format has no shared vertices whose numbering could be compared.
 */
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/AssimpImporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <pcl/io/ply_io.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#if defined(ZOLT_TESTS_OPEN3D)
#include <open3d/geometry/PointCloud.h>
#include <open3d/geometry/TriangleMesh.h>
#include <open3d/io/PointCloudIO.h>
#include <open3d/io/TriangleMeshIO.h>
#endif

#if defined(ZOLT_TESTS_VTK)
#include <vtkCellArray.h>
#include <vtkPLYWriter.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLWriter.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>
#endif

#include "ScratchFolderTestSupport.h"

// PLY files as the tools people scan and model with write them: through the point-cloud library's, Open3D's
// and VTK's own writers (with VTK's STL writer beside them), and by hand in the layouts other tools use (elements after the vertices and faces,
// lone carriage returns, "obj_info" lines). Each loads with the points, colours and triangles it holds.
namespace {

const zolt_test::ScratchFolder scratch("zolt_ply_writer_files");

std::string PathOf(const std::string& name) { return (scratch.Folder() / name).string(); }

// What a file holds: its points in file order (colours in 0..1 where it has them) and, for a mesh, the
// corners of each triangle.
struct Content {
    std::vector<glm::vec3> points;
    // Either empty or one colour per point, at the same position in the list; the converters index
    // it with the point's number.
    std::vector<glm::vec3> colors;
    // Empty means a point cloud. This choice decides which kind of object the importer has to
    // report and whether a face element is written.
    std::vector<glm::uvec3> triangles;
};

// Twelve points, as a row or as a grid of 4 x 3 (an organised cloud), with values every writer prints
// exactly.
Content TwelvePoints(bool colored)
{
    // Point 5, for example, is (1.25, -0.5, 2) with the colour (100, 255, 250) / 255. The
    // coordinates are multiples of a quarter, which floats and short decimals hold exactly, and
    // the colours are whole byte steps, the largest red being 220, so storing them as bytes loses
    // nothing.
    Content content;
    for (int i = 0; i < 12; ++i) {
        content.points.emplace_back(0.25f * static_cast<float>(i), -0.5f * static_cast<float>(i % 4), 1.0f + static_cast<float>(i / 4));
        if (colored) content.colors.emplace_back(static_cast<float>(i * 20) / 255.0f, 1.0f, static_cast<float>(255 - i) / 255.0f);
    }
    return content;
}

// Loads the file and checks it against the content. A failed ASSERT here leaves only this
// function, so the calling test goes on with its next file; the caller's SCOPED_TRACE tells which
// file a failure belongs to.
void ExpectLoadsAsWritten(const std::string& path, const Content& content)
{
    zolt::AssimpImporter importer;
    ASSERT_TRUE(importer.LoadFile(path));
    zolt::PointCloud cloud;
    std::vector<glm::uvec3> faces;
    // The count of the other kind must be zero, so a cloud that also comes back as a mesh of
    // one-point faces fails, as does a mesh that also gives a cloud.
    if (content.triangles.empty()) {
        ASSERT_EQ(importer.GetMeshCount(), 0u);
        ASSERT_EQ(importer.GetPointCloudCount(), 1u);
        ASSERT_TRUE(importer.GetPointCloud(cloud, 0));
    } else {
        ASSERT_EQ(importer.GetPointCloudCount(), 0u);
        ASSERT_EQ(importer.GetMeshCount(), 1u);
        zolt::Mesh mesh;
        ASSERT_TRUE(importer.GetMesh(mesh, 0));
        // The mesh lives only in this block, so its points and faces are taken out here. From then
        // on clouds and meshes go through the same checks.
        cloud = *mesh.points;
        faces = mesh.triangulation->GetFaces();
    }
    // This has to stop the function on a mismatch, since the loops below index the loaded cloud by
    // the size of the expected content.
    ASSERT_EQ(cloud.GetSize(), content.points.size());
    for (std::size_t i = 0; i < content.points.size(); ++i) {
        const glm::vec3 point = cloud.GetPositions()[i];
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(point[axis], content.points[i][axis], 1e-6f) << i;
    }
    // Works both ways: a file written without colours must not come back with them.
    ASSERT_EQ(cloud.HasColors(), !content.colors.empty());
    for (std::size_t i = 0; i < content.colors.size(); ++i) {
        const zolt::Color3f color = cloud.GetColors()[i];
        // The tolerance is below one byte step, 1/255 or about 0.0039, so a colour that is off by
        // a single step still fails.
        EXPECT_NEAR(color.r, content.colors[i].r, 1e-3f) << i;
        EXPECT_NEAR(color.g, content.colors[i].g, 1e-3f) << i;
        EXPECT_NEAR(color.b, content.colors[i].b, 1e-3f) << i;
    }
    // Compares the faces in order and corner by corner, so a reordered face or a turned winding
    // counts as a failure.
    EXPECT_EQ(faces, content.triangles);
}

// Builds the library's cloud for one point type. The fields beyond x, y and z exist only in some
// of the types, so they are set under "if constexpr", which drops the branches that would not
// compile for the others. For PointXYZRGB the content must have a colour for every point.
template <typename Point>
pcl::PointCloud<Point> PclCloud(const Content& content, bool organised)
{
    pcl::PointCloud<Point> cloud;
    for (std::size_t i = 0; i < content.points.size(); ++i) {
        Point point;
        point.x = content.points[i].x;
        point.y = content.points[i].y;
        point.z = content.points[i].z;
        if constexpr (std::is_same_v<Point, pcl::PointXYZRGB>) {
            // Adding 0.5 rounds to the nearest byte. A plain cast cuts off the fraction, so 100 /
            // 255 * 255 could become 99 if the float product fell just short of 100.
            point.r = static_cast<std::uint8_t>(content.colors[i].r * 255.0f + 0.5f);
            point.g = static_cast<std::uint8_t>(content.colors[i].g * 255.0f + 0.5f);
            point.b = static_cast<std::uint8_t>(content.colors[i].b * 255.0f + 0.5f);
        }
        if constexpr (std::is_same_v<Point, pcl::PointNormal>) {
            point.normal_x = 0.0f, point.normal_y = 0.0f, point.normal_z = 1.0f, point.curvature = 0.5f;
        }
        if constexpr (std::is_same_v<Point, pcl::PointXYZI>) point.intensity = static_cast<float>(i);
        cloud.push_back(point);
    }
    // Has to come after the loop, because push_back makes the cloud a single row again each time.
    // The grid of 4 x 3 must equal the number of points, so only contents of twelve points can be
    // organised.
    if (organised) cloud.width = 4, cloud.height = 3;
    return cloud;
}

// One way of writing, with a function for each point type, because a std::function can't hold a
// template. The functions return the library's own result, where 0 means success.
struct PclWriter {
    const char* name;
    std::function<int(const std::string&, const pcl::PointCloud<pcl::PointXYZ>&)> xyz;
    std::function<int(const std::string&, const pcl::PointCloud<pcl::PointXYZRGB>&)> rgb;
    std::function<int(const std::string&, const pcl::PointCloud<pcl::PointNormal>&)> normal;
    std::function<int(const std::string&, const pcl::PointCloud<pcl::PointXYZI>&)> intensity;
};

// Each way of the point-cloud library to write a cloud, for every point type the tests use.
#define ZOLT_PCL_WRITER(name, call)                                                              \
    PclWriter                                                                                    \
    {                                                                                            \
        name, [](const std::string& path, const auto& cloud) { return call; },                   \
            [](const std::string& path, const auto& cloud) { return call; },                     \
            [](const std::string& path, const auto& cloud) { return call; },                     \
            [](const std::string& path, const auto& cloud) { return call; }                      \
    }

// The library's writers with their defaults (a text or binary body and an "element camera" after the
// vertices), and without the camera (organised clouds then get an "element range_grid").
TEST(PlyWriterFilesTest, PointCloudLibraryFilesLoad)
{
    // The call given to the macro uses the names "path" and "cloud", which are the parameters of
    // the lambdas it is pasted into. Each lambda is generic, so the same call compiles once for
    // each of the four cloud types.
    const PclWriter writers[] = {
        ZOLT_PCL_WRITER("savePLYFile", pcl::io::savePLYFile(path, cloud)),
        ZOLT_PCL_WRITER("savePLYFile_binary", pcl::io::savePLYFile(path, cloud, true)),
        ZOLT_PCL_WRITER("savePLYFileBinary", pcl::io::savePLYFileBinary(path, cloud)),
        ZOLT_PCL_WRITER("PLYWriter", pcl::PLYWriter().write(path, cloud)),
        ZOLT_PCL_WRITER("PLYWriter_no_camera", pcl::PLYWriter().write(path, cloud, false, false)),
        ZOLT_PCL_WRITER("PLYWriter_binary_no_camera", pcl::PLYWriter().write(path, cloud, true, false)),
    };
    for (const PclWriter& writer : writers) {
        for (const bool organised : {false, true}) {
            // The name goes into the file name as well as the trace, so no combination overwrites
            // the file of another.
            const std::string name = std::string(writer.name) + (organised ? "_organised" : "");
            SCOPED_TRACE(name);
            const Content plain = TwelvePoints(false);
            const Content colored = TwelvePoints(true);
            std::string path = PathOf(name + "_xyz.ply");
            ASSERT_EQ(writer.xyz(path, PclCloud<pcl::PointXYZ>(plain, organised)), 0);
            ExpectLoadsAsWritten(path, plain);
            path = PathOf(name + "_rgb.ply");
            ASSERT_EQ(writer.rgb(path, PclCloud<pcl::PointXYZRGB>(colored, organised)), 0);
            ExpectLoadsAsWritten(path, colored);
            path = PathOf(name + "_normal.ply");
            ASSERT_EQ(writer.normal(path, PclCloud<pcl::PointNormal>(plain, organised)), 0);
            // Normals, curvature and, further down, intensity are extra vertex properties. The
            // expected content is the plain one, so they must neither shift the positions nor be
            // taken for colours.
            ExpectLoadsAsWritten(path, plain);
            path = PathOf(name + "_intensity.ply");
            ASSERT_EQ(writer.intensity(path, PclCloud<pcl::PointXYZI>(plain, organised)), 0);
            ExpectLoadsAsWritten(path, plain);
        }
    }
}

#undef ZOLT_PCL_WRITER

// Two triangles over the first four of the twelve points.
Content Quad(bool colored)
{
    // The first four points lie on one line, from (0, 0, 1) to (0.75, -1.5, 1), so both triangles
    // have no area. The tests that use them therefore also need the importer to keep such faces.
    Content content = TwelvePoints(colored);
    content.points.resize(4);
    // Without this condition the resize would add four colours to a content that should have none.
    if (colored) content.colors.resize(4);
    content.triangles = {{0, 1, 2}, {0, 2, 3}};
    return content;
}

TEST(PlyWriterFilesTest, Open3dFilesLoad)
{
#if defined(ZOLT_TESTS_OPEN3D)
    const Content points = TwelvePoints(true);
    const Content quad = Quad(true);
    // The cloud and mesh are made anew in each round, since their lists are only appended to.
    for (const bool ascii : {true, false}) {
        SCOPED_TRACE(ascii ? "ascii" : "binary");
        open3d::geometry::PointCloud cloud;
        for (std::size_t i = 0; i < points.points.size(); ++i) {
            cloud.points_.emplace_back(points.points[i].x, points.points[i].y, points.points[i].z);
            cloud.colors_.emplace_back(points.colors[i].r, points.colors[i].g, points.colors[i].b);
            // The content has no normals to compare with; they are written so that the file has
            // more vertex properties between which the positions and colours must be found.
            cloud.normals_.emplace_back(0.0, 0.0, 1.0);
        }
        const std::string cloud_path = PathOf(std::string("open3d_cloud_") + (ascii ? "ascii" : "binary") + ".ply");
        ASSERT_TRUE(open3d::io::WritePointCloud(cloud_path, cloud, open3d::io::WritePointCloudOption(ascii)));
        ExpectLoadsAsWritten(cloud_path, points);

        open3d::geometry::TriangleMesh mesh;
        for (std::size_t i = 0; i < quad.points.size(); ++i) {
            mesh.vertices_.emplace_back(quad.points[i].x, quad.points[i].y, quad.points[i].z);
            mesh.vertex_colors_.emplace_back(quad.colors[i].r, quad.colors[i].g, quad.colors[i].b);
            mesh.vertex_normals_.emplace_back(0.0, 0.0, 1.0);
        }
        for (const glm::uvec3& triangle : quad.triangles) mesh.triangles_.emplace_back(triangle.x, triangle.y, triangle.z);
        const std::string mesh_path = PathOf(std::string("open3d_mesh_") + (ascii ? "ascii" : "binary") + ".ply");
        ASSERT_TRUE(open3d::io::WriteTriangleMesh(mesh_path, mesh, ascii));
        // The file also holds vertex normals, but only points, colours and faces are compared.
        ExpectLoadsAsWritten(mesh_path, quad);
    }
#else
    GTEST_SKIP() << "Open3D (libopen3d-dev) is not installed";
#endif
}

#if defined(ZOLT_TESTS_VTK)
// The content as VTK holds it: points, a vertex cell per point for a cloud or a triangle cell per face, and
// byte colours as the point scalars (which the PLY writer writes as red, green and blue).
vtkSmartPointer<vtkPolyData> VtkPolyData(const Content& content)
{
    const auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetDataTypeToFloat();
    for (const glm::vec3& p : content.points) points->InsertNextPoint(p.x, p.y, p.z);
    const auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(points);
    const auto cells = vtkSmartPointer<vtkCellArray>::New();
    if (content.triangles.empty()) {
        // A point that belongs to no cell is not drawn or treated as part of the geometry by many
        // VTK filters, so each point gets a cell of its own; InsertNextCell copies the id, so the
        // address of the loop variable is enough.
        for (vtkIdType i = 0; i < static_cast<vtkIdType>(content.points.size()); ++i) cells->InsertNextCell(1, &i);
        data->SetVerts(cells);
    } else {
        for (const glm::uvec3& t : content.triangles) {
            const vtkIdType ids[3] = {t.x, t.y, t.z};
            cells->InsertNextCell(3, ids);
        }
        data->SetPolys(cells);
    }
    if (!content.colors.empty()) {
        const auto colors = vtkSmartPointer<vtkUnsignedCharArray>::New();
        // VtkFilesLoad gives the PLY writer this same name to find the colours by, so the two must
        // change together.
        colors->SetName("RGB");
        colors->SetNumberOfComponents(3);
        for (const glm::vec3& c : content.colors) {
            // Rounded first, because the array stores bytes and the conversion would otherwise cut
            // off the fraction.
            colors->InsertNextTuple3(std::round(c.r * 255.0f), std::round(c.g * 255.0f), std::round(c.b * 255.0f));
        }
        data->GetPointData()->SetScalars(colors);
    }
    return data;
}

// A VTK file writer (PLY or STL) set up to write the content to the path as text or binary.
template <typename Writer>
vtkSmartPointer<Writer> VtkWriter(const std::string& path, const Content& content, bool ascii)
{
    // Only sets the writer up; nothing is written until the caller calls Write, which leaves room
    // for settings such as the colour array's name. The writer keeps its own reference to the
    // data, so the data outlives the smart pointer that VtkPolyData returned.
    const auto writer = vtkSmartPointer<Writer>::New();
    writer->SetFileName(path.c_str());
    writer->SetInputData(VtkPolyData(content));
    if (ascii) {
        writer->SetFileTypeToASCII();
    } else {
        writer->SetFileTypeToBinary();
    }
    return writer;
}
#endif

// VTK's PLY writer (text and binary, clouds and meshes, with and without colours) and its STL writer (text
// and binary): each file loads with the points, colours and triangles VTK wrote.
TEST(PlyWriterFilesTest, VtkFilesLoad)
{
#if defined(ZOLT_TESTS_VTK)
    for (const bool ascii : {true, false}) {
        for (const bool colored : {false, true}) {
            // Both contents follow the colour choice of the loop around them, which makes eight
            // PLY files over all rounds.
            for (const Content& content : {TwelvePoints(colored), Quad(colored)}) {
                const std::string name = std::string("vtk_") + (ascii ? "ascii" : "binary") + (colored ? "_rgb" : "") +
                                         (content.triangles.empty() ? "_cloud" : "_mesh") + ".ply";
                SCOPED_TRACE(name);
                const auto writer = VtkWriter<vtkPLYWriter>(PathOf(name), content, ascii);
                if (colored) writer->SetArrayName("RGB");
                // Here 1 means success, unlike the point-cloud library's 0.
                ASSERT_EQ(writer->Write(), 1);
                ExpectLoadsAsWritten(PathOf(name), content);
            }
        }
        // STL holds triangles as corners: the square's two triangles share two corners and their normal.
        Content square;
        // A real square is used instead of Quad, whose triangles have no area and so no normal for
        // STL to store.
        square.points = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
        square.triangles = {{0, 1, 2}, {0, 2, 3}};
        const std::string name = std::string("vtk_") + (ascii ? "ascii" : "binary") + ".stl";
        SCOPED_TRACE(name);
        ASSERT_EQ(VtkWriter<vtkSTLWriter>(PathOf(name), square, ascii)->Write(), 1);
        zolt::AssimpImporter importer;
        ASSERT_TRUE(importer.LoadFile(PathOf(name)));
        ASSERT_EQ(importer.GetMeshCount(), 1u);
        zolt::Mesh mesh;
        ASSERT_TRUE(importer.GetMesh(mesh, 0));
        // The file holds six corners, three for each triangle. Four points are left only if the
        // importer joins the two corners that both triangles share.
        ASSERT_EQ(mesh.points->GetSize(), 4u);
        EXPECT_EQ(mesh.triangulation->GetFaceCount(), 2u);
        for (const glm::uvec3& face : mesh.triangulation->GetFaces()) {
            for (int corner = 0; corner < 3; ++corner) {
                const glm::vec3 read = mesh.points->GetPositions()[face[corner]];
                // Joining may number the points differently, so positions are compared instead of
                // indices. The address difference gives the face's number: for face 1 and corner 2
                // the written index is 3, the point (0, 1, 0). This needs GetFaces to return the
                // same stored list on every call, and the faces to keep their written order.
                const glm::vec3 written = square.points[square.triangles[&face - mesh.triangulation->GetFaces().data()][corner]];
                EXPECT_LT(glm::length(read - written), 1e-6f);
            }
        }
    }
#else
    GTEST_SKIP() << "VTK (libvtk9-dev) is not installed";
#endif
}

// The points of a content as a text body, then its faces.
std::string TextBody(const Content& content)
{
    std::string body;
    for (const glm::vec3& p : content.points) {
        // std::to_string prints six decimals, enough for these coordinates: 0.25 becomes
        // "0.250000" and reads back exactly.
        body += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
    }
    for (const glm::uvec3& t : content.triangles) {
        body += "3 " + std::to_string(t.x) + " " + std::to_string(t.y) + " " + std::to_string(t.z) + "\n";
    }
    return body;
}

// The binary counterpart of TextBody: 12 bytes per point, then 13 per triangle, a count byte 3 and
// three 4-byte indices. It copies memory as it stands, so it fits the "binary_little_endian"
// header on a little-endian machine.
std::string BinaryBody(const Content& content)
{
    std::string body;
    for (const glm::vec3& p : content.points) body.append(reinterpret_cast<const char*>(&p), sizeof p);
    for (const glm::uvec3& t : content.triangles) {
        body += '\x03';
        body.append(reinterpret_cast<const char*>(&t), sizeof t);
    }
    return body;
}

// The extra elements go in after the vertices or after the faces, and the body has to follow the
// same order, since PLY data is laid out in the order of its header. Each extra text must end in a
// line end. Without triangles there is no face element at all.
std::string Header(const std::string& format, const Content& content, const std::string& after_vertices,
                   const std::string& after_faces)
{
    std::string header = "ply\nformat " + format + " 1.0\nobj_info made by hand\nelement vertex " +
                         std::to_string(content.points.size()) +
                         "\nproperty float x\nproperty float y\nproperty float z\n" + after_vertices;
    if (!content.triangles.empty()) {
        header += "element face " + std::to_string(content.triangles.size()) +
                  "\nproperty list uchar int vertex_indices\n";
    }
    return header + after_faces + "end_header\n";
}

// Works on its own copy of the text. For a binary file only the header may go through it, because
// a body byte that happens to equal a line feed would be changed as well.
std::string LoneCarriageReturns(std::string text)
{
    for (char& c : text) c = c == '\n' ? '\r' : c;
    return text;
}

// Layouts of other tools, written by hand: elements Assimp does not know after the vertices and faces
// (which it counts as empty and never reads), lone carriage returns ending the lines, "obj_info" lines.
TEST(PlyWriterFilesTest, HandWrittenLayoutsLoad)
{
    const Content points = TwelvePoints(false);
    const Content quad = Quad(false);
    // Three floats, so a binary camera takes 12 bytes; that is why the binary cases below end in
    // twelve zero bytes.
    const std::string camera =
        "element camera 1\nproperty float view_px\nproperty float view_py\nproperty float view_pz\n";
    // Its list has the same name as the list of the face element, and its lines, "1 0" to "1 11",
    // look like faces of one corner. The cases still expect a cloud and no mesh.
    const std::string range_grid = "element range_grid 12\nproperty list uchar int vertex_indices\n";
    // Mixes a plain value with a list of changing length: "7 2 0.5 1" is a = 7 and a list of the
    // two values 0.5 and 1, while "8 0" is a = 8 and an empty list.
    const std::string extra = "element extra 2\nproperty int a\nproperty list uchar float b\n";
    std::string grid_lines;
    for (int i = 0; i < 12; ++i) grid_lines += "1 " + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        std::string bytes;
        Content content;
    };
    // In each case the content names only the points and triangles; whatever the other elements
    // hold must not show up in the loaded result.
    const Case cases[] = {
        {"camera", Header("ascii", points, camera, "") + TextBody(points) + "0 0 1.5\n", points},
        {"camera_binary", Header("binary_little_endian", points, camera, "") + BinaryBody(points) + std::string(12, '\0'),
         points},
        {"range_grid", Header("ascii", points, range_grid, "") + TextBody(points) + grid_lines, points},
        {"range_grid_and_camera", Header("ascii", points, range_grid + camera, "") + TextBody(points) + grid_lines + "0 0 1\n",
         points},
        {"after_faces", Header("ascii", quad, "", extra + camera) + TextBody(quad) + "7 2 0.5 1\n8 0\n0 0 1\n", quad},
        {"after_faces_binary",
         Header("binary_little_endian", quad, "", camera) + BinaryBody(quad) + std::string(12, '\0'), quad},
        {"lone_carriage_returns", LoneCarriageReturns(Header("ascii", quad, "", "") + TextBody(quad)), quad},
        {"lone_carriage_returns_binary",
         LoneCarriageReturns(Header("binary_little_endian", quad, "", "")) + BinaryBody(quad), quad},
        {"lone_carriage_returns_and_camera",
         LoneCarriageReturns(Header("ascii", points, camera, "") + TextBody(points) + "0 0 1\n"), points},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name becomes the file name, so names must differ between cases and be valid
        // in a path.
        ExpectLoadsAsWritten(scratch.Write(std::string(c.name) + ".ply", c.bytes), c.content);
    }
}

}  // namespace
