/*
 * Converts a crash payload to and from a flat run of tagged, length-prefixed chunks. Encoding
 * writes the header first and leaves out empty texts; decoding walks the bytes chunk by chunk and
 * sorts each body into the payload by its tag. AddFrame and AppendBounded hold the growing lists
 * and texts to fixed limits, so oversized input is cut rather than refused. Structures are copied
 * as raw memory, so both ends must share the same layout.
 */
#include "platform/crash_payload.h"

#include <cstring>

namespace platform {

void AppendCrashChunk(std::string* out, CrashChunk tag, const void* bytes, std::size_t size) {
    // The two 32-bit words make the 8-byte head that DecodeCrashPayload steps over; the size
    // counts the body alone.
    const std::uint32_t head[2] = {static_cast<std::uint32_t>(tag), static_cast<std::uint32_t>(size)};
    out->append(reinterpret_cast<const char*>(head), sizeof head);
    out->append(static_cast<const char*>(bytes), size);
}

std::string EncodeCrashPayload(const CrashPayload& payload) {
    std::string out;
    if (payload.has_header) AppendCrashChunk(&out, CrashChunk::kHeader, &payload.header, sizeof payload.header);
    for (const CrashFrame& f : payload.frames) AppendCrashChunk(&out, CrashChunk::kFrame, &f, sizeof f);
    for (const CrashFrame& f : payload.frame_pointer_frames) {
        AppendCrashChunk(&out, CrashChunk::kFramePointerFrame, &f, sizeof f);
    }
    if (!payload.module_map.empty()) {
        AppendCrashChunk(&out, CrashChunk::kModuleMap, payload.module_map.data(), payload.module_map.size());
    }
    if (!payload.details.empty()) {
        AppendCrashChunk(&out, CrashChunk::kDetails, payload.details.data(), payload.details.size());
    }
    if (!payload.diagnostics.empty()) {
        AppendCrashChunk(&out, CrashChunk::kDiagnostics, payload.diagnostics.data(), payload.diagnostics.size());
    }
    if (!payload.product_name.empty()) {
        AppendCrashChunk(&out, CrashChunk::kProductName, payload.product_name.data(), payload.product_name.size());
    }
    if (!payload.product_version.empty()) {
        AppendCrashChunk(&out, CrashChunk::kProductVersion, payload.product_version.data(),
                         payload.product_version.size());
    }
    return out;
}

namespace {

void AppendBounded(std::string* text, const char* bytes, std::size_t size) {
    // Repeated chunks of one kind join up here, which is how a module map sent in pieces becomes
    // whole again. With 10 bytes of room left, a 100-byte piece adds its first 10.
    if (text->size() >= kMaxCrashTextBytes) return;
    const std::size_t room = kMaxCrashTextBytes - text->size();
    text->append(bytes, size < room ? size : room);
}

void AddFrame(std::vector<CrashFrame>* frames, const char* bytes) {
    if (frames->size() >= kMaxCrashFrames) return;
    CrashFrame frame;
    // The body may start at any offset in the input, so it is copied out instead of being read in
    // place through a CrashFrame pointer.
    std::memcpy(&frame, bytes, sizeof frame);
    frames->push_back(frame);
}

}  // namespace

bool DecodeCrashPayload(const std::string& bytes, CrashPayload* payload) {
    *payload = CrashPayload();
    std::size_t at = 0;
    // at never passes the end, so the subtraction cannot wrap. In 20 bytes, a first chunk with a
    // 4-byte body ends at 12, and the last 8 bytes can hold just one more head.
    while (bytes.size() - at >= 8) {
        std::uint32_t head[2];
        std::memcpy(head, bytes.data() + at, sizeof head);
        at += 8;
        const std::size_t size = head[1];
        // Compared with what is left instead of adding size to at, so a huge length cannot
        // overflow; chunks already read are kept.
        if (size > bytes.size() - at) break;  // cut short
        const char* body = bytes.data() + at;
        at += size;
        switch (static_cast<CrashChunk>(head[0])) {
            case CrashChunk::kHeader:
                // Only the first header of the exact size counts; a later one cannot replace it.
                if (size == sizeof(CrashHeader) && !payload->has_header) {
                    std::memcpy(&payload->header, body, size);
                    payload->has_header = true;
                }
                break;
            case CrashChunk::kFrame:
                // A body of another size is passed over, and reading goes on at the next chunk
                // because at has already moved.
                if (size == sizeof(CrashFrame)) AddFrame(&payload->frames, body);
                break;
            case CrashChunk::kFramePointerFrame:
                if (size == sizeof(CrashFrame)) AddFrame(&payload->frame_pointer_frames, body);
                break;
            case CrashChunk::kModuleMap:
                AppendBounded(&payload->module_map, body, size);
                break;
            case CrashChunk::kDetails:
                AppendBounded(&payload->details, body, size);
                break;
            case CrashChunk::kDiagnostics:
                AppendBounded(&payload->diagnostics, body, size);
                break;
            case CrashChunk::kProductName:
                AppendBounded(&payload->product_name, body, size);
                break;
            case CrashChunk::kProductVersion:
                AppendBounded(&payload->product_version, body, size);
                break;
            default:
                break;
        }
    }
    return payload->has_header;
}

}  // namespace platform
