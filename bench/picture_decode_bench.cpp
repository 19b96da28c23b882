// Pictures decoded in this process against pictures decoded in the confined worker: a model with its
// textures (Debian's sample spider.obj with its five JPEG textures, a COLLADA file of 20 parts with a
// 1024 x 1024 texture each, 10 JPEG and 10 PNG, and one quad with a 4 x 4 PNG, whose worker row is what
// crossing to a worker and back costs a file), imported in this process (the worker's own path) and then
// every distinct texture decoded here as the texture loader used to (read, checked, decoded, grey widened),
// against the import through the worker, which decodes the texture files in the picture worker; beside
// them the import alone. And pictures opened directly (2048 x 2048, JPEG and PNG), decoded here or through
// the worker (zolt::Image::LoadFromFile). Counters: textures decoded and their decoded size in MB. And a
// phone's photo (4032 x 3024 JPEG) decoded from memory as stored and with the EXIF orientation that turns
// it half or a quarter round, which is what the turn costs. And 20 PNG pictures decoded in one picture call,
// alone and each named beside a file of 1 GB - 1 that holds no picture (sparse, tiny on disk): the workers
// judge a file by its first bytes, so that the decoys cost neither time nor memory. Each such call runs in a
// host forked for it, whose children are then only that call's workers. Counter: their peak resident memory.
// Each way runs back to back, and again "one at a time", with a pause between openings as a user opens
// files (40 openings a repetition): in-process too, so that the two ways meet a machine that has idled alike.
// And a picture opened through the worker and uploaded as a texture (nevo::draw::UploadPicture) in a hidden
// window: counter, how far this process's peak resident memory rose above what it held before, in MB (the
// picture as RGBA is 16 MB, and the driver keeps a copy of its own). Without a display that row is skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image_write.h>

#include "HiddenRenderTarget.h"
#include "ProcessStatus.h"
#include "NEVO_DRAW/src/PictureTexture.h"
#include "QOR/Texture2D.h"
#include "Utils/Log.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/internal/PictureFile.h"
#include "ZOLT/src/io/worker/host/PicturesInWorker.h"

namespace {

const std::string SPIDER = "/usr/share/assimp/models/OBJ/spider.obj";
constexpr int COLLADA_TEXTURES = 20;
constexpr int TEXTURE_SIDE = 1024;
constexpr int IMAGE_SIDE = 2048;
// Openings of each repetition of a run with pauses between them.
constexpr int PAUSED_OPENINGS = 40;

std::string Folder()
{
    static const std::string folder = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("picture_decode_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir.string() + "/";
    }();
    return folder;
}

// A picture with smooth shading and some grain, so that it compresses as photographs and painted textures
// do rather than as a flat colour.
std::vector<std::uint8_t> Painting(int width, int height, int seed)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const double u = x * 0.02 + seed;
            const double v = y * 0.015;
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<std::uint8_t>(127 + 100 * std::sin(u) + (noise & 15));
            p[1] = static_cast<std::uint8_t>(127 + 100 * std::cos(v + u * 0.3) + (noise >> 8 & 15));
            p[2] = static_cast<std::uint8_t>(127 + 100 * std::sin(u * 0.7 - v) + (noise >> 16 & 15));
        }
    }
    return rgb;
}

void WritePicture(const std::string& path, int side, int seed)
{
    const std::vector<std::uint8_t> rgb = Painting(side, side, seed);
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
        stbi_write_png(path.c_str(), side, side, 3, rgb.data(), side * 3);
    } else {
        stbi_write_jpg(path.c_str(), side, side, 3, rgb.data(), 90);
    }
}

// 20 quads, each in a node of its own with a material whose diffuse colour is a texture file beside it.
std::string WriteTexturedCollada()
{
    const std::string path = Folder() + "textured20.dae";
    if (std::filesystem::exists(path)) return path;
    std::string images, effects, materials, geometries, nodes;
    for (int i = 0; i < COLLADA_TEXTURES; ++i) {
        const std::string n = std::to_string(i);
        const std::string file = "texture" + n + (i % 2 == 0 ? ".jpg" : ".png");
        WritePicture(Folder() + file, TEXTURE_SIDE, i);
        images += "<image id=\"img" + n + "\"><init_from>" + file + "</init_from></image>";
        effects += "<effect id=\"e" + n + "\"><profile_COMMON><newparam sid=\"surface" + n +
                   "\"><surface type=\"2D\"><init_from>img" + n + "</init_from></surface></newparam><newparam sid=\"sampler" +
                   n + "\"><sampler2D><source>surface" + n +
                   "</source></sampler2D></newparam><technique sid=\"common\"><phong><diffuse><texture texture=\"sampler" + n +
                   "\" texcoord=\"uv\"/></diffuse></phong></technique></profile_COMMON></effect>";
        materials += "<material id=\"m" + n + "\"><instance_effect url=\"#e" + n + "\"/></material>";
        const float x = static_cast<float>(i);
        const std::string positions = std::to_string(x) + " 0 0 " + std::to_string(x + 0.9f) + " 0 0 " +
                                      std::to_string(x + 0.9f) + " 0.9 0 " + std::to_string(x) + " 0.9 0";
        geometries += "<geometry id=\"g" + n + "\"><mesh><source id=\"g" + n + "p\"><float_array id=\"g" + n +
                      "pa\" count=\"12\">" + positions + "</float_array><technique_common><accessor source=\"#g" + n +
                      "pa\" count=\"4\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
                      "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source><source id=\"g" + n +
                      "t\"><float_array id=\"g" + n + "ta\" count=\"8\">0 0 1 0 1 1 0 1</float_array><technique_common>"
                      "<accessor source=\"#g" + n + "ta\" count=\"4\" stride=\"2\"><param name=\"S\" type=\"float\"/>"
                      "<param name=\"T\" type=\"float\"/></accessor></technique_common></source><vertices id=\"g" + n +
                      "v\"><input semantic=\"POSITION\" source=\"#g" + n + "p\"/></vertices><triangles count=\"2\" "
                      "material=\"skin\"><input semantic=\"VERTEX\" source=\"#g" + n + "v\" offset=\"0\"/><input "
                      "semantic=\"TEXCOORD\" source=\"#g" + n + "t\" offset=\"0\" set=\"0\"/><p>0 1 2 0 2 3</p>"
                      "</triangles></mesh></geometry>";
        nodes += "<node id=\"n" + n + "\"><instance_geometry url=\"#g" + n + "\"><bind_material><technique_common>"
                 "<instance_material symbol=\"skin\" target=\"#m" + n + "\"><bind_vertex_input semantic=\"uv\" "
                 "input_semantic=\"TEXCOORD\" input_set=\"0\"/></instance_material></technique_common></bind_material>"
                 "</instance_geometry></node>";
    }
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA "
                           "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\"><asset><up_axis>"
                           "Y_UP</up_axis></asset><library_images>"
                        << images << "</library_images><library_effects>" << effects
                        << "</library_effects><library_materials>" << materials
                        << "</library_materials><library_geometries>" << geometries
                        << "</library_geometries><library_visual_scenes><visual_scene id=\"s\">" << nodes
                        << "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene>"
                           "</COLLADA>";
    return path;
}

// One quad whose material names a 4 x 4 texture: reading the model and its picture costs next to nothing.
std::string WriteQuadWithOneTexture()
{
    const std::string path = Folder() + "quad.obj";
    if (std::filesystem::exists(path)) return path;
    WritePicture(Folder() + "quad.png", 4, 3);
    std::ofstream(Folder() + "quad.mtl") << "newmtl skin\nKd 1 1 1\nmap_Kd quad.png\n";
    std::ofstream(path) << "mtllib quad.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                           "usemtl skin\nf 1/1 2/2 3/3 4/4\n";
    return path;
}

// Reads, checks and decodes a picture file as the texture loader does, widening grey; its decoded bytes.
std::size_t DecodeFile(const std::string& path)
{
    std::string reason;
    const zolt::pictures::PictureBytes bytes = zolt::pictures::ReadPictureFile(path, reason);
    const zolt::pictures::DecodedPicture picture = zolt::pictures::DecodePicture(bytes.data(), bytes.size(), path);
    if (!picture.pixels) return 0;
    const std::vector<std::uint8_t> widened = zolt::pictures::WidenGrey(picture);
    benchmark::DoNotOptimize(widened.data());
    return widened.empty() ? picture.ByteCount() : widened.size();
}

struct Decoded {
    int textures = 0;
    std::size_t bytes = 0;
};

// Every distinct texture file of the imported meshes, decoded once.
Decoded DecodeTextures(const zolt::AssimpImporter& importer)
{
    std::set<std::string> files;
    for (std::size_t i = 0; i < importer.GetMeshCount(); ++i) {
        zolt::Mesh mesh;
        if (!importer.GetMesh(mesh, i) || !mesh.material) continue;
        for (const auto slot : {zolt::MaterialTextures::Diffuse, zolt::MaterialTextures::NormalMap}) {
            const std::string file = mesh.material->GetTextureFile(slot);
            if (!file.empty()) files.insert(file);
        }
    }
    Decoded decoded;
    for (const std::string& file : files) {
        decoded.bytes += DecodeFile(file);
        ++decoded.textures;
    }
    return decoded;
}

// The pictures the import attached to the meshes' materials (decoded in the worker), each counted once.
Decoded AttachedTextures(const zolt::AssimpImporter& importer)
{
    std::set<const zolt::Image*> pictures;
    Decoded decoded;
    for (std::size_t i = 0; i < importer.GetMeshCount(); ++i) {
        zolt::Mesh mesh;
        if (!importer.GetMesh(mesh, i) || !mesh.material) continue;
        for (const auto slot : {zolt::MaterialTextures::Diffuse, zolt::MaterialTextures::NormalMap}) {
            const auto picture = mesh.material->GetEmbeddedTexture(slot);
            if (picture == nullptr || !pictures.insert(picture.get()).second) continue;
            ++decoded.textures;
            decoded.bytes += std::size_t{picture->GetWidth()} * picture->GetHeight() * 4;
        }
    }
    return decoded;
}

void Report(benchmark::State& state, const Decoded& decoded)
{
    state.counters["textures"] = decoded.textures;
    state.counters["decoded_MB"] = static_cast<double>(decoded.bytes) / (1 << 20);
}

enum class Way { InProcess, ImportOnly, ThroughWorker };

// A user's pause before the next opening, left out of the time.
void PauseUntimed(benchmark::State& state, std::chrono::milliseconds pause)
{
    if (pause.count() == 0) return;
    state.PauseTiming();
    std::this_thread::sleep_for(pause);
    state.ResumeTiming();
}

// Pauses between openings: see BM_ImageOpenedDirectly.
void BM_ModelWithTextures(benchmark::State& state, const std::string& path, Way way, std::chrono::milliseconds pause)
{
    Decoded decoded;
    for (auto _ : state) {
        PauseUntimed(state, pause);
        zolt::AssimpImporter importer;
        const bool loaded = way == Way::ThroughWorker ? importer.LoadFile(path) : importer.LoadFileInProcess(path);
        if (!loaded) {
            state.SkipWithError(("cannot import " + path).c_str());
            return;
        }
        if (way == Way::InProcess) decoded = DecodeTextures(importer);
        if (way == Way::ThroughWorker) decoded = AttachedTextures(importer);
    }
    Report(state, decoded);
}

// `pause` between openings, untimed: a user opens one picture at a time, by when the worker started ahead
// of the next call is ready; without it each opening also waits for that worker's start.
void BM_ImageOpenedDirectly(benchmark::State& state, const std::string& extension, Way way,
                            std::chrono::milliseconds pause)
{
    const std::string path = Folder() + "image" + std::to_string(IMAGE_SIDE) + extension;
    if (!std::filesystem::exists(path)) WritePicture(path, IMAGE_SIDE, 7);
    Decoded decoded;
    for (auto _ : state) {
        PauseUntimed(state, pause);
        if (way == Way::InProcess) {
            decoded = {1, DecodeFile(path)};
            continue;
        }
        zolt::Image image;
        image.LoadFromFile(path);
        decoded = {1, std::size_t{image.GetWidth()} * image.GetHeight() * 4};
    }
    Report(state, decoded);
}

// The peak is reset before each opening: the rise is what decoding, reading the answer and uploading
// hold at once. Every large block is mapped and unmapped on its own, so that memory freed by one opening
// is not still resident, unseen, in the next; registered last, so that this holds for no other row.
void BM_PictureUploaded(benchmark::State& state, const std::string& extension)
{
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    if (SharedOrNull<HiddenRenderTarget>() == nullptr) {
        state.SkipWithError("no display to upload to");
        return;
    }
    const std::string path = Folder() + "image" + std::to_string(IMAGE_SIDE) + extension;
    if (!std::filesystem::exists(path)) WritePicture(path, IMAGE_SIDE, 7);
    double rise_mb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before_mb = bench::StatusMB("VmRSS:");
        state.ResumeTiming();
        {
            zolt::Image image;
            image.LoadFromFile(path);
            const std::shared_ptr<qor::Texture2D> texture = nevo::draw::UploadPicture(image, false, path);
            if (texture == nullptr) {
                state.SkipWithError("the picture was not uploaded");
                return;
            }
        }
        state.PauseTiming();
        rise_mb = std::max(rise_mb, bench::StatusMB("VmHWM:") - before_mb);
        state.ResumeTiming();
    }
    state.counters["host_peak_rise_MB"] = rise_mb;
}

// A JPEG as a phone's camera writes it, 4032 x 3024, with EXIF data in big-endian order that give only
// the orientation.
std::vector<std::uint8_t> PhotoWithOrientation(int orientation)
{
    static const std::vector<std::uint8_t> photo = [] {
        std::vector<std::uint8_t> jpeg;
        const std::vector<std::uint8_t> rgb = Painting(4032, 3024, 5);
        stbi_write_jpg_to_func(
            [](void* context, void* data, int size) {
                auto* bytes = static_cast<const std::uint8_t*>(data);
                static_cast<std::vector<std::uint8_t>*>(context)->insert(
                    static_cast<std::vector<std::uint8_t>*>(context)->end(), bytes, bytes + size);
            },
            &jpeg, 4032, 3024, 3, rgb.data(), 90);
        return jpeg;
    }();
    // APP1: length, "Exif", two zero bytes; the TIFF header "MM", 42, the directory at 8; one entry: tag
    // 0x0112, type SHORT, count 1, the value; no next directory.
    const std::uint8_t o = static_cast<std::uint8_t>(orientation);
    const std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                                            0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, o, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> jpeg(photo.begin(), photo.begin() + 2);
    jpeg.insert(jpeg.end(), app1.begin(), app1.end());
    jpeg.insert(jpeg.end(), photo.begin() + 2, photo.end());
    return jpeg;
}

// The photo decoded from memory, turned as its orientation says.
void BM_PhotoTurned(benchmark::State& state, int orientation)
{
    const std::vector<std::uint8_t> jpeg = PhotoWithOrientation(orientation);
    int width = 0;
    for (auto _ : state) {
        const zolt::pictures::DecodedPicture picture =
            zolt::pictures::DecodePicture(jpeg.data(), jpeg.size(), "photo.jpg");
        if (!picture.pixels) {
            state.SkipWithError(picture.error.c_str());
            return;
        }
        width = picture.width;
        benchmark::DoNotOptimize(picture.pixels.get());
    }
    state.counters["shown_width"] = width;
}

constexpr int DECOY_PAIRS = 20;
constexpr int GOOD_SIDE = 512;

// The good pictures, each after a decoy when there are decoys.
std::vector<std::string> PicturesBesideDecoys(bool decoys)
{
    std::vector<std::string> paths;
    for (int i = 0; i < DECOY_PAIRS; ++i) {
        if (decoys) {
            const std::string decoy = Folder() + "decoy" + std::to_string(i) + ".png";
            if (!std::filesystem::exists(decoy)) {
                const int fd = ::open(decoy.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd < 0 || ::ftruncate(fd, (off_t(1) << 30) - 1) != 0) return {};
                ::close(fd);
            }
            paths.push_back(decoy);
        }
        const std::string good = Folder() + "good" + std::to_string(i) + ".png";
        if (!std::filesystem::exists(good)) WritePicture(good, GOOD_SIDE, i);
        paths.push_back(good);
    }
    return paths;
}

// One picture call in a host forked for it: its time, the pictures decoded, and the peak resident memory
// of the workers it ended (its reaped children).
struct ForkedCall {
    double seconds = 0;
    int decoded = 0;
    long peak_kb = 0;
};

bool DecodeInForkedHost(const std::vector<std::string>& paths, ForkedCall& call)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    const pid_t host = ::fork();
    if (host == 0) {
        ForkedCall result;
        const auto start = std::chrono::steady_clock::now();
        for (const auto& outcome : zolt::worker::DecodePicturesInWorker(paths)) result.decoded += outcome.picture != nullptr;
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage children{};
        ::getrusage(RUSAGE_CHILDREN, &children);
        result.peak_kb = children.ru_maxrss;
        const bool written = ::write(ends[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
        ::_exit(written ? 0 : 1);
    }
    ::close(ends[1]);
    const bool read = host > 0 && ::read(ends[0], &call, sizeof call) == static_cast<ssize_t>(sizeof call);
    ::close(ends[0]);
    if (host > 0) ::waitpid(host, nullptr, 0);
    return read;
}

void BM_PicturesBesideDecoys(benchmark::State& state, bool decoys)
{
    const std::vector<std::string> paths = PicturesBesideDecoys(decoys);
    long peak_kb = 0;
    for (auto _ : state) {
        ForkedCall call;
        if (!DecodeInForkedHost(paths, call) || call.decoded != DECOY_PAIRS) {
            state.SkipWithError("the good pictures were not all decoded");
            return;
        }
        state.SetIterationTime(call.seconds);
        peak_kb = std::max(peak_kb, call.peak_kb);
    }
    state.counters["pictures"] = DECOY_PAIRS;
    state.counters["worker_peak_MB"] = static_cast<double>(peak_kb) / 1024;
}

// One way of one benchmark, and the pause between its openings.
struct Run {
    const char* name;
    Way way;
    std::chrono::milliseconds pause;
};

// A run with pauses opens a set number of times: timed by the clock alone, a fast opening would be repeated
// until the untimed pauses took minutes.
void Paced(benchmark::internal::Benchmark* benchmark, const Run& run)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
    if (run.pause.count() > 0) benchmark->Iterations(PAUSED_OPENINGS);
}

void RegisterAll()
{
    const std::string collada = WriteTexturedCollada();
    const std::chrono::milliseconds none(0);
    const std::chrono::milliseconds user(200);
    struct Model {
        const char* name;
        std::string path;
    };
    for (const Model& model : {Model{"spider_obj", SPIDER}, Model{"collada_20_textures", collada},
                               Model{"quad_obj_one_texture", WriteQuadWithOneTexture()}}) {
        for (const Run& run : {Run{"in_process/", Way::InProcess, none}, Run{"import_only/", Way::ImportOnly, none},
                               Run{"import_in_worker/", Way::ThroughWorker, none},
                               Run{"in_process_one_at_a_time/", Way::InProcess, user},
                               Run{"import_in_worker_one_at_a_time/", Way::ThroughWorker, user}}) {
            Paced(benchmark::RegisterBenchmark((std::string("ModelWithTextures/") + run.name + model.name).c_str(),
                                               BM_ModelWithTextures, model.path, run.way, run.pause),
                  run);
        }
    }
    for (const char* extension : {".jpg", ".png"}) {
        for (const Run& run : {Run{"in_process/", Way::InProcess, none}, Run{"in_worker/", Way::ThroughWorker, none},
                               Run{"in_process_one_at_a_time/", Way::InProcess, user},
                               Run{"in_worker_one_at_a_time/", Way::ThroughWorker, user}}) {
            Paced(benchmark::RegisterBenchmark((std::string("ImageOpenedDirectly/") + run.name + (extension + 1)).c_str(),
                                               BM_ImageOpenedDirectly, std::string(extension), run.way, run.pause),
                  run);
        }
    }
    for (const auto& [name, orientation] : {std::pair<const char*, int>{"as_stored", 1}, {"half_turn", 3},
                                            {"quarter_turn", 6}, {"mirrored_across_diagonal", 5}}) {
        benchmark::RegisterBenchmark((std::string("PhotoDecoded/4032x3024_jpeg/") + name).c_str(), BM_PhotoTurned,
                                     orientation)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const auto& [name, decoys] : {std::pair<const char*, bool>{"good_only", false}, {"beside_sparse_decoys", true}}) {
        benchmark::RegisterBenchmark((std::string("PicturesBesideDecoys/20_png_512/") + name).c_str(),
                                     BM_PicturesBesideDecoys, decoys)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    for (const char* extension : {".jpg", ".png"}) {
        benchmark::RegisterBenchmark((std::string("PictureUploaded/in_worker/") + (extension + 1)).c_str(),
                                     BM_PictureUploaded, std::string(extension))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Errors only: every file of the benchmark loads.
    ulog::InstallHandler(std::make_shared<ulog::IgnorantHandler>(ulog::Type::Warning));
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
