#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/buffers/ArrayBufferView.h"
#include "platform/sdl/Event.h"
#include "platform/sdl/Position.h"
#include "platform/sdl/Size.h"

struct SDL_Window;
struct SDL_RWops;
union SDL_Event;

// Plain functions between the platform's modules and SDL, for values that do
// not cross into SDL directly. Event watches and timers reach the system
// through one stored callback each, keyed by integer ids.
namespace loom::sdl {

// Receives a watch id and the event; the result is the watch's answer to SDL.
using EventWatchCallback = int32_t (*)(int32_t watch_id, const Event& event);
// Receives a timer id; the result is the next interval in milliseconds, 0 to stop.
using TimerCallback = int32_t (*)(int32_t timer_id);

// The next event, or all zero bytes (type 0) when none is pending.
Event sdl_poll_event();

// The value of an SDL_GLattr, or -1 when SDL cannot report it.
int32_t sdl_gl_get_attribute(int32_t attribute);

// Each writes SDL's answer into the record and returns it; the record keeps its
// values when SDL has none (no window).
Size& sdl_gl_drawable_size(SDL_Window* window, Size& record);
Size& sdl_window_size(SDL_Window* window, Size& record);
Position& sdl_window_position(SDL_Window* window, Position& record);
// The size the window really has on the display. SDL answers with the size it asked for, which
// nothing grants on a display with no window manager (a full-screen window keeps the size it
// was made with); under X11 the window's own geometry tells. Elsewhere, or when X has no
// answer, SDL's drawable size.
Size& sdl_shown_size(SDL_Window* window, Size& record);

// The program's folder and the per-user preference folder, ending in '/';
// none when SDL has no path.
std::optional<std::string> sdl_base_path();
std::optional<std::string> sdl_pref_path(const std::string& organisation,
                                         const std::string& application);

// A stream over the array's own bytes (no copy), at most `size` bytes and never
// more than the array holds; none for an array without bytes. The array's
// buffer must stay alive and unmoved while the stream is open.
SDL_RWops* sdl_rw_from_mem(const api::buffers::ArrayBufferView& array, int32_t size);

// Whole objects of `size` bytes moved between the stream's position and the
// array's first bytes; never more than fit in the array.
size_t sdl_rw_read(SDL_RWops* stream, const api::buffers::ArrayBufferView& array, size_t size,
                   size_t count);
size_t sdl_rw_write(SDL_RWops* stream, const api::buffers::ArrayBufferView& array, size_t size,
                    size_t count);

// `whence` is RW_SEEK_SET 0, RW_SEEK_CUR 1 or RW_SEEK_END 2; returns the new position.
int64_t sdl_rw_seek(SDL_RWops* stream, int64_t offset, int32_t whence);
int64_t sdl_rw_tell(SDL_RWops* stream);
int32_t sdl_rw_close(SDL_RWops* stream);

void sdl_set_event_watch_callback(EventWatchCallback callback);
// Registers a watch with SDL; ids count up from 0.
int32_t sdl_add_event_watch();
void sdl_del_event_watch(int32_t id);

void sdl_set_timer_callback(TimerCallback callback);
// SDL's timer id, 0 when SDL refused the timer.
int32_t sdl_add_timer(int32_t interval);
bool sdl_remove_timer(int32_t id);

// What SDL calls, on whatever thread raised the event or on its timer thread.
// Neither lets an error escape into SDL: it is reported on standard error, the
// event passes on and the timer stops.
int sdl_event_watch_trampoline(void* cell, SDL_Event* event);
uint32_t sdl_timer_trampoline(uint32_t interval, void* cell);

// Keeps the GL driver modules loaded now mapped until the process ends. SDL unloads the
// driver when it quits, before the leak checker runs at exit, and what the driver allocated
// while drawing could then be neither named nor suppressed.
void keep_gl_drivers_loaded();

}  // namespace loom::sdl
