// Spatial indexes against their peers on the same 10^6-point clouds (uniform, and a synthetic range
// scan): k-d tree build and box queries against nanoflann and PCL's FLANN k-d tree (sphere around the box,
// then a box filter), octree build and sphere and box queries against PCL's octree search. PCL's octree is
// built at the usual voxel edge and at the one where its leaves hold as many points as ours ("leaf_points":
// mean points per non-empty leaf); builds count their page faults.

#include "ZOLT/src/KdTree.h"
#include "ZOLT/src/Octree.h"
#include "ZOLT/src/PointCloud.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>
#include <pcl/kdtree/kdtree_flann.h>
#include <pcl/octree/octree_search.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include <glm/glm.hpp>
#include <sys/resource.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Box = geom::TAabb<3, float>;

// RangeScanCloud casts 1000 x 1000 rays and reserves this many points, so its side and this count
// must change together to keep both clouds the same size.
constexpr std::size_t POINT_COUNT = 1000000;
// Every list of boxes or spheres has exactly this length, because RunQueries takes its index
// modulo this number; a shorter list would be read past its end.
constexpr std::size_t QUERY_COUNT = 256;

std::vector<glm::vec3> UniformCloud()
{
    // The fixed seed makes every run of the program build the same cloud, so results of separate
    // runs compare.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<glm::vec3> points(POINT_COUNT);
    for (glm::vec3& p : points) {
        p = {unit(random), unit(random), unit(random)};
    }
    return points;
}

// A 1000 x 1000 camera at the origin looking along +z at a floor, a back wall and two balls, with a
// little depth noise: dense near the camera, sparse far from it, all on surfaces.
std::vector<glm::vec3> RangeScanCloud()
{
    std::mt19937 random(2);
    std::normal_distribution<float> noise(0.0f, 0.002f);
    const int side = 1000;
    // This is the tangent of the half angle, about 0.577, not the angle itself: multiplied by a
    // pixel coordinate from -1 to 1 it gives the offset on the plane z = 1 for a 60 degree view.
    const float half_fov = std::tan(glm::radians(30.0f));
    struct Ball {
        glm::vec3 centre;
        float radius;
    };
    const Ball balls[] = {{{0.0f, 0.0f, 4.0f}, 1.0f}, {{1.5f, -0.5f, 3.0f}, 0.5f}};
    std::vector<glm::vec3> points;
    points.reserve(POINT_COUNT);
    for (int v = 0; v < side; ++v) {
        for (int u = 0; u < side; ++u) {
            // The half added to u and v aims at the pixel's centre. The direction has unit length,
            // so t below is a distance along the ray and the sphere equation needs no leading
            // coefficient.
            const glm::vec3 d = glm::normalize(glm::vec3((2.0f * (u + 0.5f) / side - 1.0f) * half_fov,
                                                         (2.0f * (v + 0.5f) / side - 1.0f) * half_fov, 1.0f));
            // Every ray has a positive z, so the division is defined and the wall stops every ray:
            // each pixel yields exactly one point.
            float t = 8.0f / d.z;  // back wall z = 8
            // Only rays that point down can meet the floor; for a level ray the division would be
            // by zero, and for a rising one t would come out negative. With d.y = -0.5 the floor
            // is met at t = 3.
            if (d.y < 0.0f) {
                t = std::min(t, -1.5f / d.y);  // floor y = -1.5
            }
            for (const Ball& ball : balls) {
                // A point t * d lies on the ball where t^2 - 2bt + c = 0, whose nearer root is b -
                // sqrt(b^2 - c). For the first ball seen straight ahead, b = 4 and c = 16 - 1 =
                // 15, so disc = 1 and the ray stops at t = 3.
                const float b = glm::dot(d, ball.centre);
                const float c = glm::dot(ball.centre, ball.centre) - ball.radius * ball.radius;
                const float disc = b * b - c;
                // A negative disc means that the ray misses the ball, and a root at or below zero
                // would lie behind the camera; both leave t as it was.
                if (disc >= 0.0f && b - std::sqrt(disc) > 0.0f) {
                    t = std::min(t, b - std::sqrt(disc));
                }
            }
            // The noise shifts the point along its own ray, as a depth error does, so its
            // direction from the camera stays that of the pixel.
            points.push_back(d * (t + noise(random)));
        }
    }
    return points;
}

// Cube queries centred on cloud points, sized so that they hold about the wanted number of points.
std::vector<Box> CalibratedBoxes(const std::vector<glm::vec3>& points, const zolt::KdTree& tree, double hits)
{
    std::mt19937 random(3);
    // Both ends of this distribution are included, hence the minus one; the cloud must not be
    // empty, or the upper end would wrap around.
    std::uniform_int_distribution<std::size_t> pick(0, points.size() - 1);
    std::vector<glm::vec3> centres(QUERY_COUNT);
    for (glm::vec3& c : centres) {
        c = points[pick(random)];
    }
    auto make = [&](float edge) {
        std::vector<Box> boxes;
        for (const glm::vec3& c : centres) {
            boxes.emplace_back(c - glm::vec3(edge / 2), c + glm::vec3(edge / 2));
        }
        return boxes;
    };
    // The bisection starts between an empty cube and one of edge 2, which holds the whole uniform
    // cloud wherever in it the centre lies. The hits never fall as the edge grows, which is what
    // makes halving the interval valid.
    float low = 0.0f;
    float high = 2.0f;
    std::vector<std::uint32_t> found;
    // Each step runs all the queries and moves one end to the middle. Thirty halvings shrink the
    // interval from 2 to about 2e-9. For 100 hits in the uniform cloud the edge ends near the cube
    // root of 1e-4, about 0.046, a little more because cubes at the border are partly empty.
    for (int step = 0; step < 30; ++step) {
        const float edge = (low + high) / 2;
        double total = 0;
        for (const Box& box : make(edge)) {
            tree.GetPointsInRange(box, &found);
            // The size is taken as this box's hits alone, so the calibration relies on each call
            // replacing what found held before.
            total += static_cast<double>(found.size());
        }
        (total / QUERY_COUNT < hits ? low : high) = edge;
    }
    return make((low + high) / 2);
}

struct Sphere {
    glm::vec3 centre;
    float radius;
};

// Bisects for one radius shared by all spheres, as CalibratedBoxes does for the edge, but counts
// with the octree. The centres are those of the boxes, so sphere and box queries probe the same
// places. For 100 hits in the uniform cloud the radius ends near 0.029, where a sphere fills 1e-4
// of the unit cube.
std::vector<Sphere> CalibratedSpheres(const std::vector<Box>& boxes, const zolt::Octree& octree, double hits)
{
    auto make = [&](float radius) {
        std::vector<Sphere> spheres;
        for (const Box& box : boxes) {
            spheres.push_back({box.GetCenter(), radius});
        }
        return spheres;
    };
    float low = 0.0f;
    float high = 2.0f;
    for (int step = 0; step < 30; ++step) {
        const float radius = (low + high) / 2;
        double total = 0;
        for (const Sphere& s : make(radius)) {
            total += static_cast<double>(octree.Find(s.centre, s.radius).size());
        }
        (total / QUERY_COUNT < hits ? low : high) = radius;
    }
    return make((low + high) / 2);
}

// Lets nanoflann read the points in place through a pointer. The vector must outlive the tree and
// keep its storage, as nothing is copied here.
struct GlmAdaptor {
    const std::vector<glm::vec3>* points;
    std::size_t kdtree_get_point_count() const { return points->size(); }
    float kdtree_get_pt(std::size_t i, std::size_t dim) const { return (*points)[i][static_cast<int>(dim)]; }
    template <class B>
    bool kdtree_get_bbox(B&) const
    {
        // False tells nanoflann to compute the bounding box itself from the points.
        return false;
    }
};
using NanoTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, GlmAdaptor>, GlmAdaptor, 3,
                                                     std::uint32_t>;

// Holds one cloud with all the indexes and queries built on it. The adaptor points at the points
// member and the nanoflann tree refers to the adaptor, so a filled Dataset must stay where it is;
// GetDataset keeps it behind a pointer for that reason. The adaptor is declared before the tree
// and so is destroyed after it.
struct Dataset {
    std::string name;
    std::vector<glm::vec3> points;
    std::shared_ptr<zolt::PointCloud> cloud;
    pcl::PointCloud<pcl::PointXYZ>::Ptr pcl_cloud;
    zolt::KdTree kd_tree;
    std::unique_ptr<zolt::Octree> octree;
    GlmAdaptor adaptor;
    std::unique_ptr<NanoTree> nano_tree;
    pcl::KdTreeFLANN<pcl::PointXYZ> flann;
    double octree_resolution = 0;
    // PCL's voxel edge at which its leaves hold as many points on average as our non-empty leaves.
    double matched_resolution = 0;
    double zolt_leaf_points = 0;
    std::unique_ptr<pcl::octree::OctreePointCloudSearch<pcl::PointXYZ>> pcl_octree;
    std::vector<Box> boxes_100;
    std::vector<Box> boxes_10k;
    std::vector<Sphere> spheres_100;
    std::vector<Sphere> spheres_10k;
};

// Mean number of points of the octree's non-empty leaves, read from its text ("points: N, children= ()"
// closes a leaf).
double MeanLeafPoints(const zolt::Octree& octree)
{
    const std::string text = octree.ToString();
    const std::string leaf_end = ", children= ()";
    double points = 0;
    double leaves = 0;
    for (std::size_t at = text.find(leaf_end); at != std::string::npos; at = text.find(leaf_end, at + 1)) {
        // Searching backwards from the end of the leaf finds that leaf's own count, and 8 is the
        // length of "points: ". In "points: 12, children= ()" the match is at the comma, count_at
        // is at the 1, and the text between them is "12".
        const std::size_t count_at = text.rfind("points: ", at) + 8;
        const double count = std::stod(text.substr(count_at, at - count_at));
        // Empty leaves are left out because PCL creates leaves only where points fall, and the two
        // means are compared with each other.
        if (count > 0) {
            points += count;
            leaves += 1;
        }
    }
    return leaves > 0 ? points / leaves : 0;
}

// Builds a complete octree just to count its leaves, so every step of MatchedResolution costs one
// build over the whole cloud.
double PclLeafPoints(const pcl::PointCloud<pcl::PointXYZ>::Ptr& cloud, double resolution)
{
    pcl::octree::OctreePointCloudSearch<pcl::PointXYZ> octree(resolution);
    octree.setInputCloud(cloud);
    octree.addPointsFromInputCloud();
    return static_cast<double>(cloud->size()) / static_cast<double>(octree.getLeafCount());
}

// The voxel edge at which PCL's leaves hold `leaf_points` points on average (by bisection on a log scale
// around `start`).
double MatchedResolution(const pcl::PointCloud<pcl::PointXYZ>::Ptr& cloud, double start, double leaf_points)
{
    // The bracket spans a factor of 256, and the first middle is start itself. An answer outside
    // the bracket is not found: the search then closes in on the nearer end.
    double low = start / 16;
    double high = start * 16;
    for (int step = 0; step < 14; ++step) {
        // The geometric mean halves the interval on the log scale. After 14 steps the ends differ
        // by a factor of about 1.0003.
        const double middle = std::sqrt(low * high);
        (PclLeafPoints(cloud, middle) < leaf_points ? low : high) = middle;
    }
    return std::sqrt(low * high);
}

// Builds a dataset when it is first asked for and keeps it until the program ends; which must be 0
// or 1. The benchmarks call this before their timed loop, so neither the construction nor the
// calibration is measured.
Dataset& GetDataset(int which)
{
    static std::unique_ptr<Dataset> sets[2];
    if (!sets[which]) {
        auto set = std::make_unique<Dataset>();
        set->name = which == 0 ? "uniform" : "rangescan";
        set->points = which == 0 ? UniformCloud() : RangeScanCloud();
        set->cloud = std::make_shared<zolt::PointCloud>();
        set->cloud->Resize(static_cast<std::uint32_t>(set->points.size()));
        // All the copies keep the order of the points, so an index returned by a peer's tree also
        // names the right entry of set->points; FilterToBox depends on this.
        std::copy(set->points.begin(), set->points.end(), set->cloud->GetPositions());
        set->pcl_cloud.reset(new pcl::PointCloud<pcl::PointXYZ>);
        for (const glm::vec3& p : set->points) {
            set->pcl_cloud->push_back(pcl::PointXYZ(p.x, p.y, p.z));
        }
        set->kd_tree.Initialize(*set->cloud);
        set->octree = std::make_unique<zolt::Octree>(*set->cloud);
        set->adaptor.points = &set->points;
        set->nano_tree = std::make_unique<NanoTree>(3, set->adaptor, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        // No caller needs the hits ordered by distance, and sorting them would add to the query
        // time. NanoflannBox asks for unsorted results too.
        set->flann.setSortedResults(false);
        set->flann.setInputCloud(set->pcl_cloud);
        // About 16 points per occupied voxel on the uniform cloud; the same fraction of the extent for the scan.
        Box bounds;
        for (const glm::vec3& p : set->points) {
            bounds.Extend(p);
        }
        const glm::vec3 size = bounds.GetSize();
        // The volume divided by the number of points, times 16, is the volume of one voxel. For
        // the uniform cloud that is 16e-6, an edge of about 0.025.
        set->octree_resolution = std::cbrt(size.x * size.y * size.z * 16.0 / static_cast<double>(set->points.size()));
        set->pcl_octree = std::make_unique<pcl::octree::OctreePointCloudSearch<pcl::PointXYZ>>(set->octree_resolution);
        set->pcl_octree->setInputCloud(set->pcl_cloud);
        set->pcl_octree->addPointsFromInputCloud();
        // The leaf mean and the usual voxel edge must both be known before the next step, which
        // searches around the one for the other.
        set->zolt_leaf_points = MeanLeafPoints(*set->octree);
        set->matched_resolution = MatchedResolution(set->pcl_cloud, set->octree_resolution, set->zolt_leaf_points);
        set->boxes_100 = CalibratedBoxes(set->points, set->kd_tree, 100);
        // CalibratedBoxes seeds its generator anew on each call, so the large boxes have the same
        // centres as the small ones and differ only in edge.
        set->boxes_10k = CalibratedBoxes(set->points, set->kd_tree, 10000);
        set->spheres_100 = CalibratedSpheres(set->boxes_100, *set->octree, 100);
        set->spheres_10k = CalibratedSpheres(set->boxes_10k, *set->octree, 10000);
        // The slot is filled only once everything is built, so an exception on the way leaves it
        // empty and the next call starts over.
        sets[which] = std::move(set);
    }
    return *sets[which];
}

// Both faces count as inside, so a point exactly on the border is a hit.
bool InBox(const Box& box, float x, float y, float z)
{
    return box.min.x <= x && x <= box.max.x && box.min.y <= y && y <= box.max.y && box.min.z <= z && z <= box.max.z;
}

// Runs one query per iteration, cycling through the queries, and reports the average number of hits.
template <typename Query, typename Run>
void RunQueries(benchmark::State& state, const std::vector<Query>& queries, Run run)
{
    // After the loop q is the number of queries run. Unless that is a multiple of 256, the queries
    // at the front weigh more in the mean: with 300 iterations the first 44 count twice. Slightly
    // different hits between libraries can come from this alone.
    std::size_t q = 0;
    std::size_t total = 0;
    for (auto _ : state) {
        total += run(queries[q++ % QUERY_COUNT]);
    }
    // The lower bound of one avoids dividing by zero when no iteration ran.
    state.counters["hits"] = static_cast<double>(total) / static_cast<double>(std::max<std::size_t>(q, 1));
}

// Fresh pages are expensive on a virtual machine: builds report how many page faults they take.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void CountFaults(benchmark::State& state, long before)
{
    // The counter is divided by the number of iterations: 5000 new faults over 10 builds are
    // reported as 500.
    state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - before),
                                                  benchmark::Counter::kAvgIterations);
}

void ZoltKdTreeBuild(benchmark::State& state, int which)
{
    Dataset& set = GetDataset(which);
    for (auto _ : state) {
        // The tree lives for one iteration, so the time includes freeing it as well as building
        // it; the other build benchmarks do the same. Passing its address to DoNotOptimize keeps
        // the compiler from dropping the unused result.
        zolt::KdTree tree(*set.cloud);
        benchmark::DoNotOptimize(&tree);
    }
}

void NanoflannBuild(benchmark::State& state, int which)
{
    Dataset& set = GetDataset(which);
    for (auto _ : state) {
        // Uses the same leaf setting as the tree in GetDataset, so the build timed here is that of
        // the tree that NanoflannBox queries.
        NanoTree tree(3, set.adaptor, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        benchmark::DoNotOptimize(&tree);
    }
}

void FlannBuild(benchmark::State& state, int which)
{
    Dataset& set = GetDataset(which);
    for (auto _ : state) {
        pcl::KdTreeFLANN<pcl::PointXYZ> tree;
        tree.setSortedResults(false);
        tree.setInputCloud(set.pcl_cloud);
        benchmark::DoNotOptimize(&tree);
    }
}

void ZoltOctreeBuild(benchmark::State& state, int which)
{
    Dataset& set = GetDataset(which);
    // Must be read after GetDataset, or the first benchmark to run would count the faults of
    // preparing the whole dataset.
    const long faults = MinorFaults();
    for (auto _ : state) {
        zolt::Octree octree(*set.cloud);
        benchmark::DoNotOptimize(&octree);
    }
    CountFaults(state, faults);
    state.counters["leaf_points"] = set.zolt_leaf_points;
}

// PCL's octree at a given voxel edge: the benchmark's usual one, or the one matched to our leaf size.
void PclOctreeBuild(benchmark::State& state, int which, bool matched)
{
    Dataset& set = GetDataset(which);
    const double resolution = matched ? set.matched_resolution : set.octree_resolution;
    const long faults = MinorFaults();
    std::size_t leaves = 0;
    for (auto _ : state) {
        pcl::octree::OctreePointCloudSearch<pcl::PointXYZ> octree(resolution);
        octree.setInputCloud(set.pcl_cloud);
        octree.addPointsFromInputCloud();
        benchmark::DoNotOptimize(&octree);
        // The octree is gone after the iteration, so the count is taken inside it. The same cloud
        // and edge give the same value each time.
        leaves = octree.getLeafCount();
    }
    CountFaults(state, faults);
    state.counters["leaf_points"] = static_cast<double>(set.points.size()) / static_cast<double>(leaves);
}

// Any value other than 100 selects the large boxes, so a new hit count needs its own list here and
// in GetDataset.
const std::vector<Box>& Boxes(Dataset& set, int hits)
{
    return hits == 100 ? set.boxes_100 : set.boxes_10k;
}

const std::vector<Sphere>& Spheres(Dataset& set, int hits)
{
    return hits == 100 ? set.spheres_100 : set.spheres_10k;
}

void ZoltKdTreeBox(benchmark::State& state, int which, int hits)
{
    Dataset& set = GetDataset(which);
    // Lives outside the queries so that its storage can serve one query after another; the buffers
    // of the peers' box queries do too.
    std::vector<std::uint32_t> found;
    RunQueries(state, Boxes(set, hits), [&](const Box& box) {
        set.kd_tree.GetPointsInRange(box, &found);
        return found.size();
    });
}

// The peers' k-d trees answer spheres: the sphere around the box, then a box filter.
template <typename Candidates, typename IndexOf>
std::size_t FilterToBox(const Box& box, const std::vector<glm::vec3>& points, const Candidates& candidates,
                        IndexOf index_of, std::vector<std::uint32_t>& found)
{
    // Clearing keeps the capacity, so later queries seldom allocate. The sphere around a cube has
    // about 2.7 times its volume, so a box with 100 hits in the uniform cloud takes some 270
    // candidates through this loop.
    found.clear();
    for (const auto& candidate : candidates) {
        const std::size_t index = static_cast<std::size_t>(index_of(candidate));
        const glm::vec3& p = points[index];
        if (InBox(box, p.x, p.y, p.z)) {
            found.push_back(static_cast<std::uint32_t>(index));
        }
    }
    return found.size();
}

void NanoflannBox(benchmark::State& state, int which, int hits)
{
    Dataset& set = GetDataset(which);
    std::vector<std::pair<std::uint32_t, float>> matches;
    std::vector<std::uint32_t> found;
    // The zero asks for exact results and the false leaves them unsorted, matching how the FLANN
    // tree is set up.
    const nanoflann::SearchParams params(32, 0.0f, false);
    RunQueries(state, Boxes(set, hits), [&](const Box& box) {
        const glm::vec3 centre = box.GetCenter();
        const glm::vec3 half = box.GetSize() / 2.0f;
        // With its L2 metrics nanoflann expects the squared radius, hence the dot product: half
        // sizes of (1, 1, 1) give 3. Passing the length would search too small or too large a
        // sphere.
        set.nano_tree->radiusSearch(&centre.x, glm::dot(half, half), matches, params);
        return FilterToBox(box, set.points, matches, [](const auto& match) { return match.first; }, found);
    });
}

void FlannBox(benchmark::State& state, int which, int hits)
{
    Dataset& set = GetDataset(which);
    pcl::Indices indices;
    std::vector<float> distances;
    std::vector<std::uint32_t> found;
    RunQueries(state, Boxes(set, hits), [&](const Box& box) {
        const glm::vec3 centre = box.GetCenter();
        const glm::vec3 half = box.GetSize() / 2.0f;
        // PCL takes the plain radius, so the same half sizes of (1, 1, 1) give 1.73 here.
        set.flann.radiusSearch(pcl::PointXYZ(centre.x, centre.y, centre.z), glm::length(half), indices, distances);
        return FilterToBox(box, set.points, indices, [](pcl::index_t index) { return index; }, found);
    });
}

void ZoltOctreeBox(benchmark::State& state, int which, int hits)
{
    Dataset& set = GetDataset(which);
    RunQueries(state, Boxes(set, hits), [&](const Box& box) { return set.octree->Find(box).size(); });
}

void PclOctreeBox(benchmark::State& state, int which, int hits)
{
    Dataset& set = GetDataset(which);
    pcl::Indices indices;
    RunQueries(state, Boxes(set, hits), [&](const Box& box) {
        // Emptied first, so that the size returned counts this box's hits alone.
        indices.clear();
        set.pcl_octree->boxSearch(Eigen::Vector3f(box.min.x, box.min.y, box.min.z),
                                  Eigen::Vector3f(box.max.x, box.max.y, box.max.z), indices);
        return indices.size();
    });
}

void ZoltOctreeSphere(benchmark::State& state, int which, int hits)
{
    Dataset& set = GetDataset(which);
    RunQueries(state, Spheres(set, hits), [&](const Sphere& s) { return set.octree->Find(s.centre, s.radius).size(); });
}

void PclOctreeSphere(benchmark::State& state, int which, int hits)
{
    Dataset& set = GetDataset(which);
    pcl::Indices indices;
    std::vector<float> distances;
    RunQueries(state, Spheres(set, hits), [&](const Sphere& s) {
        // The radius is passed unsquared, as to our own octree, and both search the exact sphere,
        // so no filter follows.
        set.pcl_octree->radiusSearch(pcl::PointXYZ(s.centre.x, s.centre.y, s.centre.z), s.radius, indices, distances);
        return indices.size();
    });
}

// Names read as test, library, dataset, as in "KdTreeBox100/zolt/uniform", so a benchmark filter
// can pick along any of the three. Registering builds no data: a dataset that the filter leaves
// out is never generated.
void Register()
{
    for (int which = 0; which < 2; ++which) {
        const std::string set = which == 0 ? "uniform" : "rangescan";
        auto add = [&](const std::string& name, std::function<void(benchmark::State&)> run) {
            benchmark::RegisterBenchmark((name + "/" + set).c_str(), run)->Unit(benchmark::kMicrosecond);
        };
        // The callbacks run only after this function has returned, so they must capture which, and
        // below also hits, by value.
        add("KdTreeBuild/zolt", [which](benchmark::State& s) { ZoltKdTreeBuild(s, which); });
        add("KdTreeBuild/nanoflann", [which](benchmark::State& s) { NanoflannBuild(s, which); });
        add("KdTreeBuild/pcl_flann", [which](benchmark::State& s) { FlannBuild(s, which); });
        for (const int hits : {100, 10000}) {
            const std::string h = std::to_string(hits);
            add("KdTreeBox" + h + "/zolt", [which, hits](benchmark::State& s) { ZoltKdTreeBox(s, which, hits); });
            add("KdTreeBox" + h + "/nanoflann", [which, hits](benchmark::State& s) { NanoflannBox(s, which, hits); });
            add("KdTreeBox" + h + "/pcl_flann", [which, hits](benchmark::State& s) { FlannBox(s, which, hits); });
        }
        add("OctreeBuild/zolt", [which](benchmark::State& s) { ZoltOctreeBuild(s, which); });
        add("OctreeBuild/pcl_octree", [which](benchmark::State& s) { PclOctreeBuild(s, which, false); });
        // The flag selects the voxel edge matched to our leaf size in place of the usual one.
        add("OctreeBuild/pcl_octree_same_leaf", [which](benchmark::State& s) { PclOctreeBuild(s, which, true); });
        for (const int hits : {100, 10000}) {
            const std::string h = std::to_string(hits);
            add("OctreeSphere" + h + "/zolt", [which, hits](benchmark::State& s) { ZoltOctreeSphere(s, which, hits); });
            add("OctreeSphere" + h + "/pcl_octree", [which, hits](benchmark::State& s) { PclOctreeSphere(s, which, hits); });
            add("OctreeBox" + h + "/zolt", [which, hits](benchmark::State& s) { ZoltOctreeBox(s, which, hits); });
            add("OctreeBox" + h + "/pcl_octree", [which, hits](benchmark::State& s) { PclOctreeBox(s, which, hits); });
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    Register();
    // Removes the flags that the library knows from the arguments, so whatever is left over is a
    // mistake and ends the program before any cloud is built.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
