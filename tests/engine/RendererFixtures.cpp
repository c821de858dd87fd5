// The render tests' GL fixtures, built into the engine tests too, where visuals are drawn
// through the whole renderer.
#include "tests/render/RenderFixture.cpp"
#include "tests/render/RendererFixture.cpp"
