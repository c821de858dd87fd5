/*
 * Loads textures, bitmap fonts, shaders, a render texture and a JSON-described parcel through the
 * engine's resource cache on a real GL context. SetUp writes a font descriptor, its page image and
 * shader sources into the fixture's folder, and records every id that raises the loaded event.
 * Each load returns a promise: the value helper settles it and unpacks the result, and rejection
 * turns a failed promise into its error text. The tests check that repeated loads share one object
 * and count references, and that destroying or invalidating a resource mid-load leaves no GL
 * texture and no page behind.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Parcel.h"
#include "engine/Resources.h"
#include "engine/Timer.h"
#include "platform/api/Promises.h"
#include "platform/api/Timer.h"
#include "render/BitmapFont.h"
#include "render/RenderTexture.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/opengl/GLCalls.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/ManualClock.h"

namespace {

using kiln::Kiln;
using kiln::resource::ResourceState;
using loom::api::PromiseState;
using pigment::BitmapFontPtr;
using pigment::ShaderPtr;
using pigment::TexturePtr;
using opengl::GLCalls;

// Textures, fonts and shaders loaded from files through the engine's resource cache on a real
// context.
class CachedLoadTest : public cellarnix::test::AssetRenderTest {
protected:
    // The base fixture is set up before anything is written into its folder.
    void SetUp() override {
        AssetRenderTest::SetUp();
        // The page goes beside the descriptor because the descriptor names it only as page.png,
        // and a font's texture path is the folder of its id (fonts/one.fnt gives fonts), so the
        // page is cached as fonts/page.png.
        std::filesystem::create_directories(folder.path() / "fonts");
        std::filesystem::copy_file(image_path("rgba.png"), folder.path() / "fonts" / "page.png");
        // The lines end in CRLF, so the descriptor parser sees Windows line ends; the one glyph,
        // A, lies on page 0.
        folder.write("fonts/one.fnt",
                     "info face=fixture size=10\r\ncommon lineHeight=12 base=8\r\n"
                     "page id=0 file=\"page.png\"\r\n"
                     "char id=65 x=0 y=0 width=2 height=1 xoffset=1 yoffset=0 xadvance=5 "
                     "page=0");
        // broken.frag is not GLSL, so the shader test can see a failed build come back as a
        // rejection.
        folder.write("s.vert", sources().vert);
        folder.write("s.frag", sources().textured);
        folder.write("broken.frag", "this is not a shader");
        // For this event the payload is the Resource pointer, so the any_cast must name exactly
        // that type.
        Kiln::resources->on(kiln::ResourceEvent::loaded,
                            kiln::Resources::Handler([this](const std::any& payload) {
                                loaded.push_back(
                                    std::any_cast<kiln::resource::Resource*>(payload)->id);
                            }));
    }

    // Settles the promise, expects it fulfilled and prints its result text if not. On any other
    // state it returns T{}, a null pointer for the Ptr types used here, so the caller's
    // ASSERT_TRUE stops the test.
    template <class T>
    static T value(const std::shared_ptr<loom::api::Promise>& promise) {
        settle(promise);
        EXPECT_EQ(promise->state, PromiseState::fulfilled)
            << loom::api::value_text(promise->result);
        return promise->state == PromiseState::fulfilled ? std::any_cast<T>(promise->result)
                                                         : T{};
    }

    // Ids that reached the loaded state, in order.
    std::vector<std::string> loaded;
};

TEST_P(CachedLoadTest, TwoLoadsOfATextureShareOneObjectAndOneGLName) {
    const std::string id = image_path("rgb.png");
    // Only the first load asks for nearest magnification; the second shares its object, so the
    // first load's options are the ones that hold.
    auto first = Kiln::resources->load_texture(id, {.filter_mag = GL_NEAREST});
    auto second = Kiln::resources->load_texture(id);
    auto texture = value<TexturePtr>(first);
    ASSERT_TRUE(texture);
    EXPECT_EQ(value<TexturePtr>(second), texture);
    EXPECT_EQ(Kiln::resources->texture(id), texture);
    // One reference per load: two loads, ref 2.
    EXPECT_EQ(texture->ref, 2);
    EXPECT_EQ(texture->state, ResourceState::loaded);
    // Two loads of one id raise the loaded event once.
    EXPECT_EQ(loaded, (std::vector<std::string>{id})) << "loaded once";
    // A nonzero name that glIsTexture accepts shows a real GL texture exists.
    const GLint name = texture->texture->id();
    EXPECT_NE(name, 0);
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(name)));
    EXPECT_EQ(texture->width, 2);
    EXPECT_EQ(texture->filter_mag(), GL_NEAREST);
    EXPECT_EQ(Kiln::resources->stats.textures, 1);

    // A third load later is a hit on the loaded texture: no new GL texture.
    EXPECT_EQ(value<TexturePtr>(Kiln::resources->load_texture(id)), texture);
    EXPECT_EQ(texture->texture->id(), name);
    EXPECT_EQ(texture->ref, 3);

    // Given back three times, it is torn down and its GL texture deleted.
    for (int k = 0; k < 3; ++k) Kiln::resources->destroy(id);
    // Three loads need three destroys before the texture is torn down.
    EXPECT_EQ(texture->state, ResourceState::destroyed);
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(name)));
    EXPECT_EQ(Kiln::resources->stats.total, 0);
}

TEST_P(CachedLoadTest, AMissingImageFailsAndLaterHitsRejectWithItsError) {
    const std::string id = image_path("missing.png");
    // The first load fails; the second hits the failed cache entry and rejects with the same text
    // instead of trying the file again.
    const std::string error = rejection(Kiln::resources->load_texture(id));
    EXPECT_NE(error.find("failed to load `" + id), std::string::npos) << error;
    EXPECT_EQ(rejection(Kiln::resources->load_texture(id)), error);
    // The failed texture stays in the cache, which is what lets the second load reject at once.
    EXPECT_EQ(Kiln::resources->texture(id)->state, ResourceState::failed);
}

TEST_P(CachedLoadTest, AFontLoadsItsPagesThroughTheCache) {
    auto first = Kiln::resources->load_font("fonts/one.fnt");
    auto second = Kiln::resources->load_font("fonts/one.fnt");
    auto font = value<BitmapFontPtr>(first);
    ASSERT_TRUE(font);
    EXPECT_EQ(value<BitmapFontPtr>(second), font);
    EXPECT_EQ(font->ref, 2);
    EXPECT_EQ(font->state, ResourceState::loaded);
    EXPECT_EQ(font->width_of_line("A", 10), 7);
    auto page = Kiln::resources->texture("fonts/page.png");
    ASSERT_TRUE(page);
    // Page 0 is the very cache entry for fonts/page.png, not a private copy.
    EXPECT_EQ(font->pages.at(0), page);
    EXPECT_NE(page->texture->id(), 0);
    // The page reaches the loaded state before the font, whose load waits on its pages.
    EXPECT_EQ(loaded, (std::vector<std::string>{"fonts/page.png", "fonts/one.fnt"}));
    EXPECT_EQ(Kiln::resources->stats.fonts, 1);
    EXPECT_EQ(Kiln::resources->stats.textures, 1);

    // The font's last reference takes its page's with it.
    Kiln::resources->destroy("fonts/one.fnt");
    Kiln::resources->destroy("fonts/one.fnt");
    EXPECT_EQ(page->state, ResourceState::destroyed);
    EXPECT_EQ(Kiln::resources->stats.total, 0);
}

// Loads that settle after their resource was destroyed or invalidated keep nothing.
TEST_P(CachedLoadTest, ALoadOvertakenByTeardownMakesNoGLTextureAndKeepsNoPage) {
    const std::string id = image_path("rgb.png");
    // Runs `step` once, right after the load of `loading` has asked for its file.
    auto when_loading = [](const std::string& loading, std::function<void()> step) {
        // The flag is shared by every copy of the handler, so step runs once even though the
        // handler stays registered and the loading event fires again for later loads.
        auto once = std::make_shared<bool>(false);
        Kiln::resources->on(kiln::ResourceEvent::loading,
                            kiln::Resources::Handler([=](const std::any& payload) {
                                auto* resource = std::any_cast<kiln::resource::Resource*>(payload);
                                if (*once || resource->id != loading) return;
                                *once = true;
                                // Deferring runs step on a later promise step, after the loading
                                // event has been handled.
                                loom::api::Promises::defer([step](const std::any&) { step(); });
                            }));
    };
    auto promise = Kiln::resources->load_texture(id);
    auto texture = Kiln::resources->texture(id);
    when_loading(id, [&] { Kiln::resources->destroy(id); });
    // The count of GenTextures calls is taken before the image arrives; an equal count afterwards
    // shows the destroyed texture made no GL texture.
    const auto made = GLCalls::calls(GLCalls::Entry::GenTextures);
    EXPECT_EQ(rejection(promise), "error(`" + id + "` was destroyed before its load completed)");
    // Sixteen steps give the pending image read time to complete and be discarded.
    for (int k = 0; k < 16; ++k) loom::api::Promises::step();  // the image arrives meanwhile
    EXPECT_EQ(GLCalls::calls(GLCalls::Entry::GenTextures), made);
    EXPECT_EQ(texture->state, ResourceState::destroyed);
    EXPECT_EQ(texture->texture->id(), 0);

    // A font invalidated while its page loads gives the page's reference back on arrival.
    auto font_load = Kiln::resources->load_font("fonts/one.fnt");
    auto font = Kiln::resources->font("fonts/one.fnt");
    // The font is invalidated while its page, not the font itself, is loading.
    when_loading("fonts/page.png", [&] { font->invalidate(); });
    EXPECT_EQ(rejection(font_load), "error(`fonts/one.fnt` was invalidated before its load completed)");
    for (int k = 0; k < 16; ++k) loom::api::Promises::step();
    EXPECT_EQ(font->state, ResourceState::invalidated);
    EXPECT_TRUE(font->pages.empty());
    EXPECT_FALSE(Kiln::resources->has("fonts/page.png"));
    // The page reached the loaded state, but once the font was gone its reference was given back
    // and the page left the cache.
    EXPECT_EQ(loaded, (std::vector<std::string>{"fonts/page.png"}));
}

TEST_P(CachedLoadTest, AShaderBuildsOnceForEveryLoadOfItsId) {
    const kiln::LoadOptions sources{.frag_id = "s.frag", .vert_id = "s.vert"};
    auto first = Kiln::resources->load_shader("s", sources);
    auto second = Kiln::resources->load_shader("s", sources);
    auto shader = value<ShaderPtr>(first);
    ASSERT_TRUE(shader);
    EXPECT_EQ(value<ShaderPtr>(second), shader);
    EXPECT_EQ(shader->state, ResourceState::loaded);
    ASSERT_TRUE(shader->program);
    EXPECT_TRUE(glIsProgram(static_cast<GLuint>(shader->program->id())));
    EXPECT_EQ(loaded, (std::vector<std::string>{"s"}));
    EXPECT_EQ(Kiln::resources->stats.shaders, 1);

    // The broken fragment source makes the program build fail.
    const kiln::LoadOptions broken{.frag_id = "broken.frag", .vert_id = "s.vert"};
    const std::string error = rejection(Kiln::resources->load_shader("b", broken));
    // An rfind from position 0 that returns 0 checks that the error begins with this prefix.
    EXPECT_EQ(error.rfind("error(`b` failed to create :", 0), 0u) << error;
    EXPECT_EQ(rejection(Kiln::resources->load_shader("b", broken)), error);

    // Without frag_id the load throws at once, before any cache entry is made for c.
    EXPECT_EQ(cellarnix::test::thrown_text([] { Kiln::resources->load_shader("c", {}); }),
              "null_assertion(_options.frag_id was null)");
    EXPECT_FALSE(Kiln::resources->has("c"));
}

TEST_P(CachedLoadTest, ARenderTextureIsATextureOfTheCache) {
    // Creating a render texture enters it in the cache by itself, counted under rtt, so a later
    // load of its id is a hit that raises ref to 2.
    auto rt = pigment::RenderTexture::create(
        pigment::TextureOptions{.id = "rt", .width = 4, .height = 4});
    EXPECT_EQ(Kiln::resources->texture("rt"), rt);
    EXPECT_EQ(Kiln::resources->stats.rtt, 1);
    EXPECT_EQ(value<TexturePtr>(Kiln::resources->load_texture("rt")), rt);
    EXPECT_EQ(rt->ref, 2);
    EXPECT_EQ(rt->type_string(), "5");
    // Loading a font under an id a texture already holds trips the cache's assertion.
    EXPECT_EQ(cellarnix::test::thrown_text([] { Kiln::resources->load_font("rt"); }),
              "assertion(!cache.exists(resource.id))");
}

// A parcel described in JSON loads a texture, a font and a shader on the engine's timers.
TEST_P(CachedLoadTest, AParcelLoadsWhatItsDescriptionLists) {
    cellarnix::test::ManualClock clock;
    // The engine's timers are replaced so that the parcel's work runs only when the manual clock
    // moves.
    Kiln::timer = std::make_shared<kiln::Timer>(nullptr);
    std::vector<std::string> progress;
    bool complete = false;
    auto parcel = kiln::Parcel::create(
        {.id = "preload",
         .oncomplete = [&](const std::shared_ptr<kiln::Parcel>&) { complete = true; },
         .onprogress = [&](const kiln::ParcelProgress& p) { progress.push_back(p.id); }});
    parcel->from_json(loom::types::Json::parse(R"({
        "textures": [{"id": ")" + image_path("rgb.png") + R"(", "filter_min": "nearest"}],
        "fonts": [{"id": "fonts/one.fnt"}],
        "shaders": [{"id": "s", "frag_id": "s.frag", "vert_id": "s.vert"}]
    })"));
    parcel->load();
    // From 0.1 the clock advances in steps of 0.05 until the parcel completes or 1.0 is reached;
    // each tick updates the timers, then steps the promises so that pending loads can settle.
    for (double t = 0.1; t < 1.0 && !complete; t += 0.05) {
        clock.set(t);
        loom::api::Timer::update();
        for (int k = 0; k < 16; ++k) loom::api::Promises::step();
    }
    ASSERT_TRUE(complete);
    // Progress follows the description's order: textures, then fonts, then shaders.
    EXPECT_EQ(progress, (std::vector<std::string>{image_path("rgb.png"), "fonts/one.fnt", "s"}));
    // The JSON string nearest becomes GL_NEAREST for the minifying filter.
    EXPECT_EQ(Kiln::resources->texture(image_path("rgb.png"))->filter_min(), GL_NEAREST);
    EXPECT_EQ(Kiln::resources->font("fonts/one.fnt")->state, ResourceState::loaded);
    EXPECT_EQ(Kiln::resources->shader("s")->state, ResourceState::loaded);
}

// Instantiates this fixture's parameterized tests through the suite's profile macro.
CELLARNIX_GL_PROFILES(CachedLoadTest);

}  // namespace
