#pragma once
// The import record (the parts one import made) written from the parts by a reader worker and turned back
// into them by its host, which treats every byte as hostile (the worker ran a file's code). The bytes are
// those of protocol/RecordLayout.h.

#include <string>

#include "ZOLT/src/io/assimp/internal/ImportedParts.h"
#include "ZOLT/src/io/worker/protocol/RecordSource.h"
#include "ZOLT/src/io/worker/protocol/RecordStreams.h"

namespace zolt::worker {

// Writes the parts as one record, in pieces of at most a small buffer or of one array of the parts, so no
// second copy of the parts is made. False when the sink stopped it. `lend`, when given, takes the parts'
// large arrays in the sink's place, in order with the rest: they stay allocated and unchanged until the
// reader has taken them, so that a pipe may hold their pages instead of a copy.
bool WriteImportRecord(const ai_utils::ImportedParts& parts, const RecordSink& sink, const RecordSink& lend = {});

// What the parts read from a record may take in the host beyond twice the record's bytes. Bones, animation
// channels, small meshes and small pictures are held in entries about their bytes' size and built only when
// handed out (a large mesh or picture in objects of its own beside its arrays or pixels), so that parts take
// about their bytes however many they are; the allowance is for what does not grow with them, the lists'
// first room and the objects of a small record's few parts.
constexpr std::uint64_t SMALL_PARTS_ALLOWANCE = std::uint64_t(64) << 20;

// Reads one record up to its end mark. The source reads ahead in pieces, so it must end with the record
// (one frame of a pipe): bytes it gives past the end mark make the record refused. Counts are believed
// only as far as bytes back them: storage grows as the data arrives, so a lying count ends with the
// bytes. The parts are charged what they take as they are read, and may take twice the bytes read so far
// and `allowance`; what the parts built only when handed out will take then is charged to the source
// (RecordSource::Charge), whose limit is the answer's budget. On success the parts are replaced and the answer is empty; otherwise the parts are left
// empty and the answer says what is wrong with the record, in words for the user.
std::string ReadImportRecord(RecordSource& source, ai_utils::ImportedParts& parts,
                             std::uint64_t allowance = SMALL_PARTS_ALLOWANCE);

}  // namespace zolt::worker
