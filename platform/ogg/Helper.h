#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace loom::api::buffers {
class ArrayBufferView;
}

namespace loom::ogg {

// The calls through which the decoder pulls compressed bytes; each gets the
// user data its stream was opened with. An absent one answers as no stream.
struct Callbacks {
    using View = api::buffers::ArrayBufferView;
    // Bytes delivered into the first bytes of the view.
    std::function<int32_t(void* userdata, int32_t size, int32_t count, View& into)> read_fn;
    // Negative on failure.
    std::function<int32_t(void* userdata, int64_t offset, int32_t whence)> seek_fn;
    std::function<int32_t(void* userdata)> close_fn;
    std::function<int64_t(void* userdata)> tell_fn;
};

struct Comment {
    std::string vendor;
    std::vector<std::string> comments;
};

// Joins the decoder's plain callbacks to the callers' functions: each opened
// stream gets an id in a registry, and the decoder carries only the id.
// `release` frees a stream's entry once its decoder is cleared.
class Helper {
public:
    struct Record {
        void* userdata = nullptr;
        // The decoder state (an OggVorbis_File) the stream was opened on.
        void* file = nullptr;
        Callbacks callbacks;
        int32_t id = 0;
        // The decoder's data source: the id.
        std::unique_ptr<int32_t> source;
    };

    static std::map<int32_t, Record> callbacks;
    // The last id handed out.
    static int32_t cb_seq;

    // The decoder's answer to opening `file` (an OggVorbis_File) over the
    // callbacks: 0 or a negative code. `id` receives the stream's id.
    static int32_t ov_open_callbacks(void* userdata, void* file,
                                     const api::buffers::ArrayBufferView* initial,
                                     int32_t initial_count, Callbacks callbacks,
                                     int32_t* id = nullptr);
    static void release(int32_t id);

    // Without a record: 0 for a read and a close, -1 for a seek and a tell.
    static int32_t read_callback(int32_t id, int32_t size, int32_t count,
                                 api::buffers::ArrayBufferView& into);
    // 0, or -1 when the seek failed.
    static int32_t seek_callback(int32_t id, int64_t offset, int32_t whence);
    static int64_t tell_callback(int32_t id);
    static int32_t close_callback(int32_t id);

    // Decoded samples into `dest` from byte `offset`, never past its end:
    // bytes written, 0 at the end, negative on an error.
    static int32_t ov_read(void* file, api::buffers::ArrayBufferView& dest, int32_t offset,
                           int32_t length, bool bigendian, int32_t word, bool sgned);
    // The comment block of the whole stream; none when there is none.
    static std::optional<Comment> ov_comment(void* file, int32_t link);
};

}  // namespace loom::ogg
