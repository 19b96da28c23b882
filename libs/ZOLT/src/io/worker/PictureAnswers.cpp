#include "ZOLT/src/io/worker/PictureAnswers.h"

#include <unistd.h>

#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/internal/PictureFile.h"
#include "ZOLT/src/io/worker/ImportRecord.h"

namespace zolt::worker {

namespace {

void SendRefusal(PipeSink& sink, const PictureRefusal& refusal)
{
    WriteAnswerFrame(sink, false);
    WritePictureRefusal(sink, refusal);
    sink.Flush();
}

// Decodes one picture, or says why not; a picture past what is left of the budget is not decoded.
void AnswerPicture(PipeSink& sink, const std::vector<std::uint8_t>& bytes, const std::string& name,
                   std::uint64_t& budget_left)
{
    PictureRefusal refusal;
    const pictures::PictureHeader header = pictures::CheckPicture(bytes.data(), bytes.size(), name);
    if (!header.error.empty()) {
        refusal.reason = header.reason;
    } else {
        const std::uint64_t weight = std::uint64_t(header.width) * std::uint64_t(header.height) * 4;
        if (weight > budget_left) {
            refusal.past_budget = true;
            refusal.width = static_cast<std::uint32_t>(header.width);
            refusal.height = static_cast<std::uint32_t>(header.height);
        } else {
            const pictures::DecodedPicture picture = pictures::DecodePicture(bytes.data(), bytes.size(), name);
            if (picture.error.empty()) {
                budget_left -= weight;
                WriteAnswerFrame(sink, true);
                const std::uint64_t size = PictureRecordSize(picture.width, picture.height);
                sink.Write(&size, sizeof size);
                WritePictureRecord(picture, [&](const void* data, std::size_t count) { return sink.Write(data, count); });
                sink.Flush();
                return;
            }
            refusal.reason = picture.reason;
        }
    }
    SendRefusal(sink, refusal);
}

}  // namespace

void AnswerPictures(WorkerSession& session, const PictureBatch& batch,
                    const std::function<void(const std::vector<std::uint8_t>& bytes)>& look)
{
    std::uint64_t budget_left = batch.budget;
    const std::vector<int>& files = session.Request().files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string unreadable;
        std::vector<std::uint8_t> bytes = pictures::ReadPictureDescriptor(files[i], unreadable);
        ::close(files[i]);
        if (!unreadable.empty()) {
            PictureRefusal refusal;
            refusal.reason = unreadable;
            SendRefusal(session.Sink(), refusal);
            continue;
        }
        if (look) look(bytes);
        AnswerPicture(session.Sink(), bytes, batch.names[i], budget_left);
    }
}

}  // namespace zolt::worker
