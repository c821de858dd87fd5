#include "platform/sdl/Glue.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Fatal.h"
#include "platform/ProcessState.h"

namespace loom::sdl {

static_assert(sizeof(Event) == sizeof(SDL_Event));
static_assert(RW_SEEK_SET == 0 && RW_SEEK_CUR == 1 && RW_SEEK_END == 2);

namespace {

// A cell's address is the user data SDL hands back to a trampoline. SDL calls
// trampolines on its own threads, so the maps are locked, and a trampoline only
// compares its cell's address against the live cells: a cell removed meanwhile
// is never read.
using Cells = std::map<int32_t, std::unique_ptr<int32_t>>;

struct Glue {
    std::mutex lock;
    EventWatchCallback watch_callback = nullptr;
    TimerCallback timer_callback = nullptr;
    uint64_t watch_counter = 0;
    Cells watch_cells;
    Cells timer_cells;
};

Glue& glue() {
    static Glue state;
    return state;
}

std::optional<int32_t> live_id(const Cells& cells, const void* cell) {
    for (const auto& [id, live] : cells) {
        if (live.get() == cell) return id;
    }
    return std::nullopt;
}

std::unique_ptr<int32_t> take_cell(Cells& cells, int32_t id) {
    auto it = cells.find(id);
    if (it == cells.end()) return nullptr;
    auto cell = std::move(it->second);
    cells.erase(it);
    return cell;
}

void report_callback_error(const char* what, int32_t id) {
    std::string text = describe_error(std::current_exception());
    std::fprintf(stderr, "SDL %s %d failed: %s\n", what, id, text.c_str());
}

// Bytes of the array's window that lie inside its buffer.
size_t window_bytes(const api::buffers::ArrayBufferView& array) {
    if (!array.buffer || array.byteOffset < 0) return 0;
    int64_t end = std::min<int64_t>(static_cast<int64_t>(array.byteOffset) + array.byteLength,
                                    array.buffer->byteLength());
    return end > array.byteOffset ? static_cast<size_t>(end - array.byteOffset) : 0;
}

// How many whole objects fit in the array, at most `count`.
size_t objects_that_fit(const api::buffers::ArrayBufferView& array, size_t size, size_t count) {
    if (size == 0) return 0;
    return std::min(count, window_bytes(array) / size);
}

void forget_all() {
    Glue& g = glue();
    Cells watches, timers;
    {
        std::lock_guard guard(g.lock);
        watches.swap(g.watch_cells);
        timers.swap(g.timer_cells);
        g.watch_callback = nullptr;
        g.timer_callback = nullptr;
        g.watch_counter = 0;
    }
    for (auto& [id, cell] : watches) SDL_DelEventWatch(sdl_event_watch_trampoline, cell.get());
    for (auto& [id, cell] : timers) SDL_RemoveTimer(id);
}

const bool registered = (ProcessState::on_reset(forget_all), true);

}  // namespace

Event sdl_poll_event() {
    SDL_Event event{};
    // With nothing pending SDL may still write its internal poll sentinel.
    if (SDL_PollEvent(&event) == 0) return Event{};
    Event copy;
    std::memcpy(copy.bytes.data(), &event, sizeof event);
    return copy;
}

int32_t sdl_gl_get_attribute(int32_t attribute) {
    int value = -1;
    // SDL clears the value to 0 when it fails, which would read as a real answer.
    if (SDL_GL_GetAttribute(static_cast<SDL_GLattr>(attribute), &value) != 0) return -1;
    return value;
}

namespace {
// SDL leaves both outputs alone when it has no answer, so the record keeps its values.
template <class Query>
void read_pair(Query query, SDL_Window* window, int32_t& first, int32_t& second) {
    int a = first, b = second;
    query(window, &a, &b);
    first = a;
    second = b;
}
}  // namespace

Size& sdl_gl_drawable_size(SDL_Window* window, Size& record) {
    read_pair(SDL_GL_GetDrawableSize, window, record.w, record.h);
    return record;
}

Size& sdl_window_size(SDL_Window* window, Size& record) {
    read_pair(SDL_GetWindowSize, window, record.w, record.h);
    return record;
}

Size& sdl_shown_size(SDL_Window* window, Size& record) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0) {
            record.w = attributes.width;
            record.h = attributes.height;
            return record;
        }
    }
#endif
    return sdl_gl_drawable_size(window, record);
}

Position& sdl_window_position(SDL_Window* window, Position& record) {
    read_pair(SDL_GetWindowPosition, window, record.x, record.y);
    return record;
}

namespace {
std::optional<std::string> take_path(char* path) {
    if (path == nullptr) return std::nullopt;
    std::string text(path);
    SDL_free(path);
    return text;
}
}  // namespace

std::optional<std::string> sdl_base_path() {
    return take_path(SDL_GetBasePath());
}

std::optional<std::string> sdl_pref_path(const std::string& organisation,
                                         const std::string& application) {
    return take_path(SDL_GetPrefPath(organisation.c_str(), application.c_str()));
}

SDL_RWops* sdl_rw_from_mem(const api::buffers::ArrayBufferView& array, int32_t size) {
    size_t bytes = std::min(window_bytes(array), static_cast<size_t>(std::max(size, 0)));
    // SDL refuses a stream over no bytes, and so does this.
    if (bytes == 0) {
        SDL_SetError("Parameter 'size' is invalid");
        return nullptr;
    }
    return SDL_RWFromMem(array.data(), static_cast<int>(bytes));
}

size_t sdl_rw_read(SDL_RWops* stream, const api::buffers::ArrayBufferView& array, size_t size,
                   size_t count) {
    size_t objects = objects_that_fit(array, size, count);
    if (objects == 0) return 0;
    return SDL_RWread(stream, array.data(), size, objects);
}

size_t sdl_rw_write(SDL_RWops* stream, const api::buffers::ArrayBufferView& array, size_t size,
                    size_t count) {
    size_t objects = objects_that_fit(array, size, count);
    if (objects == 0) return 0;
    return SDL_RWwrite(stream, array.data(), size, objects);
}

int64_t sdl_rw_seek(SDL_RWops* stream, int64_t offset, int32_t whence) {
    return SDL_RWseek(stream, offset, whence);
}

int64_t sdl_rw_tell(SDL_RWops* stream) {
    return SDL_RWseek(stream, 0, RW_SEEK_CUR);
}

int32_t sdl_rw_close(SDL_RWops* stream) {
    return SDL_RWclose(stream);
}

void sdl_set_event_watch_callback(EventWatchCallback callback) {
    (void)registered;
    std::lock_guard guard(glue().lock);
    glue().watch_callback = callback;
}

int32_t sdl_add_event_watch() {
    Glue& g = glue();
    int32_t id;
    void* cell;
    {
        std::lock_guard guard(g.lock);
        id = static_cast<int32_t>(g.watch_counter++);
        auto& slot = g.watch_cells[id];
        slot = std::make_unique<int32_t>(id);
        cell = slot.get();
    }
    // Outside the lock: SDL holds its own watch lock while it calls the trampoline.
    SDL_AddEventWatch(sdl_event_watch_trampoline, cell);
    return id;
}

void sdl_del_event_watch(int32_t id) {
    Glue& g = glue();
    std::unique_ptr<int32_t> cell;
    {
        std::lock_guard guard(g.lock);
        cell = take_cell(g.watch_cells, id);
    }
    if (cell) SDL_DelEventWatch(sdl_event_watch_trampoline, cell.get());
}

void sdl_set_timer_callback(TimerCallback callback) {
    (void)registered;
    std::lock_guard guard(glue().lock);
    glue().timer_callback = callback;
}

int32_t sdl_add_timer(int32_t interval) {
    Glue& g = glue();
    auto cell = std::make_unique<int32_t>(0);
    // Locked across SDL_AddTimer so that a timer due at once waits for its cell.
    std::lock_guard guard(g.lock);
    SDL_TimerID id = SDL_AddTimer(static_cast<Uint32>(interval), sdl_timer_trampoline, cell.get());
    if (id == 0) return 0;
    *cell = id;
    g.timer_cells[id] = std::move(cell);
    return id;
}

bool sdl_remove_timer(int32_t id) {
    Glue& g = glue();
    // As in adding: SDL removes the timer first, and a firing meanwhile waits.
    std::lock_guard guard(g.lock);
    bool removed = SDL_RemoveTimer(id) == SDL_TRUE;
    take_cell(g.timer_cells, id);
    return removed;
}

namespace {
// Runs the stored callback for a live cell. Without one, or when the callback
// fails (reported, never thrown into SDL), the answer is `fallback`.
template <class Callback, class Result, class Call>
Result dispatch(Cells Glue::*cells, Callback Glue::*stored, const void* cell, const char* what,
                Result fallback, Call call) {
    Glue& g = glue();
    std::optional<int32_t> id;
    Callback callback;
    {
        std::lock_guard guard(g.lock);
        id = live_id(g.*cells, cell);
        callback = g.*stored;
    }
    if (!id || callback == nullptr) return fallback;
    try {
        return call(callback, *id);
    } catch (...) {
        report_callback_error(what, *id);
        return fallback;
    }
}
}  // namespace

int sdl_event_watch_trampoline(void* cell, SDL_Event* event) {
    if (event == nullptr || event->type < SDL_APP_TERMINATING ||
        event->type > SDL_APP_DIDENTERFOREGROUND) {
        return 1;
    }
    Event copy;
    std::memcpy(copy.bytes.data(), event, sizeof *event);
    return dispatch(&Glue::watch_cells, &Glue::watch_callback, cell, "event watch", 1,
                    [&](EventWatchCallback callback, int32_t id) { return callback(id, copy); });
}

uint32_t sdl_timer_trampoline(uint32_t, void* cell) {
    return dispatch(
        &Glue::timer_cells, &Glue::timer_callback, cell, "timer", uint32_t{0},
        [](TimerCallback callback, int32_t id) { return static_cast<uint32_t>(callback(id)); });
}

void keep_gl_drivers_loaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos) {
                static_cast<std::vector<std::string>*>(found)->push_back(name);
            }
            return 0;
        },
        &drivers);
    for (const auto& name : drivers) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace loom::sdl
