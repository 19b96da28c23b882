#pragma once
// A reader worker's log frames passed on to this process's log, within a budget per import or picture call:
// a reader taken over by its file could log without end, and under any label. Used by the host side of the
// import and of the picture decoding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ZOLT/src/io/worker/protocol/Frame.h"

namespace zolt::worker {

// What one call takes of a reader's log, or of this process's own lines on what a reader answered; the
// entries past either bound are dropped and counted.
constexpr std::size_t MAX_LOGGED_FRAMES = 1000;
constexpr std::size_t MAX_LOGGED_BYTES = 64 * 1024;

// The entries one call logs, within MAX_LOGGED_FRAMES and MAX_LOGGED_BYTES.
class LogBudget {
public:
    // Whether an entry of `bytes` is logged; once one is dropped, every later one is too, so that what is
    // logged is the first entries, in order.
    bool Take(std::size_t bytes);
    std::uint64_t Dropped() const { return dropped_; }
    // The budget starts again.
    void Restart() { *this = LogBudget(); }

private:
    std::size_t entries_ = 0;
    std::size_t bytes_ = 0;
    std::uint64_t dropped_ = 0;
};

// The callers the reader's own code logs under (the worker program, and the checks, import and conversion
// it runs), all in the default category. An entry under any other caller or category is shown as the
// reader's: a reader taken over by its file chooses among these only, never another label of this process.
inline constexpr std::string_view READER_CALLERS[] = {
    "zolt_import_worker",
    "zolt::worker::ModelFolder",
    "AssimpImporter::LoadFile",
    "AssimpImporter::AiImport",
    "ai_utils::AiAction::AiAction",
    "ai_utils::CollectMeshNodes",
    "ai_utils::ImportMaterial",
    "ai_utils::ImportMesh",
    "ai_utils::ImportPoints",
    "ai_utils::ImportSkinWeights",
    "ai_utils::ReadObjPointObjects",
    "ai_utils::SetObjVertexColors",
};

class FrameLog {
public:
    // `reader` names the worker ("the model reader"): its entries under a caller of their own are shown
    // under its name, and so is the line on the dropped entries, logged under `caller`, this process's own
    // label.
    FrameLog(std::string reader, std::string caller);

    // Logs the frame's entry as the worker logged it there, its control bytes as "\xNN".
    void Pass(const Frame& frame);
    // Keeps the frame's entry for Flush instead.
    void Keep(Frame frame);
    // Logs the entries kept, then one line saying how many were dropped, if any; the budget starts again.
    void Flush();

private:
    bool WithinBudget(const Frame& frame);
    void Dispatch(const Frame& frame) const;

    std::string reader_;
    // The reader's name as a caller: "model reader".
    std::string reader_label_;
    std::string caller_;
    LogBudget budget_;
    std::vector<Frame> kept_;
};

}  // namespace zolt::worker
