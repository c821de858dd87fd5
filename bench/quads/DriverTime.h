#pragma once

// Thread CPU time spent inside the GL calls that hand the frame's vertices to the driver
// (uploads, draws, buffer names). Mesa's software driver copies and shades vertices on the
// calling thread inside these calls, so a frame's own cost is its thread time minus this.
namespace quads {

// Wraps the loader's entry points; call once after glewInit.
void time_driver_calls();

// Seconds of this thread's CPU clock spent inside the wrapped calls so far.
double driver_seconds();

// Seconds of this thread's CPU clock.
double thread_seconds();

}  // namespace quads
