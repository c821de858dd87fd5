/*
 * Implements the core file module over SDL. Paths come from SDL's folder queries, and file handles
 * are SDL_RWops streams cast to the core's opaque handle type, which every stream call casts back
 * after asserting it is not null. Reads and writes are capped to whole blocks that fit in the
 * caller's view, and SDL's 64-bit positions are narrowed to int32, with -1 for anything out of
 * range.
 */
#include "platform/modules/sdl/IO.h"

#include <SDL.h>

#include <algorithm>
#include <limits>

#include "platform/api/Debug.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/types/Config.h"

namespace loom::modules::sdl {

namespace {

SDL_RWops* stream(IO::FileHandle file) {
    api::Debug::assert_not_null(file, "file");
    return reinterpret_cast<SDL_RWops*>(file);
}

// The view's own bytes: from its offset to the end of its window, and never
// past the end of its buffer.
int64_t usable_bytes(const api::buffers::ArrayBufferView& view) {
    return static_cast<int64_t>(view.window().size());
}

// How many whole blocks of `size` bytes a transfer may move through the view.
size_t fitting_blocks(const api::buffers::ArrayBufferView& view, int32_t size, int32_t count) {
    if (size <= 0 || count <= 0) return 0;
    // Example: a 10-byte window with size 4 and count 5 gives min(5, 10 / 4) = 2 blocks, so the 2
    // spare bytes are never touched.
    return static_cast<size_t>(std::min<int64_t>(count, usable_bytes(view) / size));
}

int32_t position(Sint64 at) {
    // SDL's negative failure result and any position past INT32_MAX both come out as -1.
    return at >= 0 && at <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(at) : -1;
}

std::string take_sdl_text(char* text) {
    if (!text) return {};
    std::string copy(text);
    // SDL allocated the text, so it is copied before being freed; a null pointer gives an empty
    // string.
    SDL_free(text);
    return copy;
}

}  // namespace

std::string IO::app_path() {
    return take_sdl_text(SDL_GetBasePath());
}

std::optional<std::string> IO::app_path_prefs() {
    std::optional<std::string> path = prefs_path_for(types::Config::app_ident);
    // Kept so prefs_failure can report it after the call; a success leaves the last reason in
    // place.
    if (!path) prefs_failure_ = SDL_GetError();
    return path;
}

std::string IO::prefs_failure() {
    return prefs_failure_;
}

std::optional<std::string> IO::prefs_path_for(std::string_view ident) {
    // Example: "a.b.c" splits at the last dot into org "a.b" and app "c"; without a dot the org is
    // empty and the whole identifier is the app.
    size_t dot = ident.rfind('.');
    std::string org = dot == std::string_view::npos ? "" : std::string(ident.substr(0, dot));
    std::string app(dot == std::string_view::npos ? ident : ident.substr(dot + 1));
    char* path = SDL_GetPrefPath(org.c_str(), app.c_str());
    if (!path) return std::nullopt;
    return take_sdl_text(path);
}

IO::FileHandle IO::file_handle(const std::string& path, const std::optional<std::string>& mode) {
    // Without a mode the file is opened for binary reading; a failed open returns a null handle.
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), mode.value_or("rb").c_str());
    return reinterpret_cast<FileHandle>(rw);
}

IO::FileHandle IO::file_handle_from_mem(View& memory, int32_t size) {
    int64_t bytes = std::min<int64_t>(size, usable_bytes(memory));
    // A zero or negative size, or an empty view, gives no stream rather than a zero-length one.
    if (bytes <= 0) return nullptr;
    return reinterpret_cast<FileHandle>(SDL_RWFromMem(memory.data(), static_cast<int>(bytes)));
}

int32_t IO::file_read(FileHandle file, View& dest, int32_t size, int32_t count) {
    SDL_RWops* rw = stream(file);
    size_t blocks = fitting_blocks(dest, size, count);
    if (blocks == 0) return 0;
    // SDL counts whole blocks moved, not bytes.
    return static_cast<int32_t>(SDL_RWread(rw, dest.data(), static_cast<size_t>(size), blocks));
}

int32_t IO::file_write(FileHandle file, const View& src, int32_t size, int32_t count) {
    SDL_RWops* rw = stream(file);
    size_t blocks = fitting_blocks(src, size, count);
    if (blocks == 0) return 0;
    return static_cast<int32_t>(SDL_RWwrite(rw, src.data(), static_cast<size_t>(size), blocks));
}

int32_t IO::file_seek(FileHandle file, int32_t offset, int32_t whence) {
    return position(SDL_RWseek(stream(file), offset, whence));
}

int32_t IO::file_tell(FileHandle file) {
    return position(SDL_RWtell(stream(file)));
}

int32_t IO::file_close(FileHandle file) {
    return SDL_RWclose(stream(file));
}

}  // namespace loom::modules::sdl
