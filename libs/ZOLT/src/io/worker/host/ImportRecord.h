#pragma once
// The import record (the parts one import made) and the picture answer, as a reader worker writes them to
// its pipe and its host reads them back, treating every byte as hostile (the worker ran a file's code).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ZOLT/src/io/assimp/internal/ImportedParts.h"
#include "ZOLT/src/io/worker/protocol/RecordSource.h"

namespace zolt {
class Image;
namespace pictures {
struct DecodedPicture;
}
}  // namespace zolt

namespace zolt::worker {

// Takes the next bytes of a record; false stops the writing (a closed pipe).
using RecordSink = std::function<bool(const void* data, std::size_t size)>;

// Writes the parts as one record, in pieces of at most a small buffer or of one array of the parts, so no
// second copy of the parts is made. False when the sink stopped it. `lend`, when given, takes the parts'
// large arrays in the sink's place, in order with the rest: they stay allocated and unchanged until the
// reader has taken them, so that a pipe may hold their pages instead of a copy.
bool WriteImportRecord(const ai_utils::ImportedParts& parts, const RecordSink& sink, const RecordSink& lend = {});

// Reads one record up to its end mark. The source reads ahead in pieces, so it must end with the record
// (one frame of a pipe): bytes it gives past the end mark make the record refused. Counts are believed
// only as far as bytes back them: storage grows as the data arrives, so a lying count ends with the
// bytes. On success the parts are replaced and the answer is empty; otherwise the parts are left empty
// and the answer says what is wrong with the record, in words for the user.
std::string ReadImportRecord(RecordSource& source, ai_utils::ImportedParts& parts);

// One decoded picture alone: the picture worker's answer for one file, in the picture's own channels, as the
// decoder gave them. Its bytes are PictureRecordSize of the picture's sides and channels. `lend`, when
// given, takes the pixels, which then stay allocated and unchanged until the reader has taken them. False
// when the sink stopped it.
bool WritePictureRecord(const zolt::pictures::DecodedPicture& picture, const RecordSink& sink,
                        const RecordSink& lend = {});
std::uint64_t PictureRecordSize(std::uint64_t width, std::uint64_t height, std::uint64_t channels);
// Reads one picture that must end with the source's bytes, widened to the image's four bytes a pixel as it
// arrives. Empty on success; otherwise, with the picture null, what is wrong with it in words for the user.
std::string ReadPictureRecord(RecordSource& source, std::shared_ptr<zolt::Image>& picture);

}  // namespace zolt::worker
