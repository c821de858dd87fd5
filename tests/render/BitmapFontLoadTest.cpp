/*
 * Tests loading bitmap fonts from .fnt text files through the platform's asset and IO systems. The
 * page textures go into the engine's resource cache. Each test writes descriptors into a working
 * folder of its own, starts a reload and steps promises until they settle, then checks the font's
 * state, its pages, the cache and the reference counts. Pages are shared through the cache, each
 * font holding one reference and giving it back on clear. Failures must reject the promise with a
 * readable error and leave the font failed. The suite is parameterized so it runs once per GL
 * profile.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "platform/App.h"
#include "platform/TextError.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/api/Promises.h"
#include "platform/systems/assets/Assets.h"
#include "platform/systems/io/IO.h"
#include "render/BitmapFont.h"
#include "render/Services.h"
#include "render/Texture.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/WorkingFolder.h"

namespace {

using cellarnix::test::thrown_text;
using kiln::Kiln;
using kiln::resource::ResourceState;
using loom::api::Promise;
using loom::api::PromiseState;
using pigment::BitmapFont;
using pigment::BitmapFontOptions;
using pigment::BitmapFontPtr;
using pigment::Texture;
using pigment::TextureOptions;

// Builds a descriptor with info and common lines, the given page lines, then a space glyph and an
// "A" glyph, both on page 0. The last line has no line ending.
std::string descriptor(const std::string& pages) {
    return "info face=fixture size=10\r\n"
           "common lineHeight=12 base=8\r\n" +
           pages +
           "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0\r\n"
           "char id=65 x=0 y=0 width=2 height=1 xoffset=1 yoffset=0 xadvance=5 page=0";
}

// Fonts loaded from files in a working folder of the test's own, through the platform's asset
// system and the engine's resource cache, with page textures on a real context.
class BitmapFontLoad : public cellarnix::test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The IO and asset systems are set up on this test's own core and the assets handed to the
        // render services, so font and page loads go through them.
        core_->io = std::make_shared<loom::systems::io::IO>(core_.get());
        core_->assets = std::make_shared<loom::systems::assets::Assets>(core_.get());
        pigment::Services::assets = core_->assets;
        std::filesystem::create_directories(folder_.path() / "fonts");
        // Relative paths resolve inside the working folder, as the later copy_file calls with
        // relative paths show.
        std::filesystem::copy_file(std::string(CELLARNIX_TEST_DATA) + "/images/rgba.png",
                                   folder_.path() / "fonts" / "page.png");
    }

    void write(const std::string& name, const std::string& content) {
        folder_.write(name, content);
    }

    // Steps the promise queue until the promise leaves pending, at most 32 times, then fails the
    // test if it is still pending.
    static void settle(const std::shared_ptr<Promise>& promise) {
        for (int k = 0; k < 32 && promise->state == PromiseState::pending; ++k)
            loom::api::Promises::step();
        ASSERT_NE(promise->state, PromiseState::pending);
    }

    // Settles the promise, expects it rejected, and returns its result as text for comparing with
    // an exact message.
    static std::string rejection(const std::shared_ptr<Promise>& promise) {
        settle(promise);
        EXPECT_EQ(promise->state, PromiseState::rejected);
        return loom::api::value_text(promise->result);
    }

private:
    // Declared first so it is made before the app and core and torn down after them.
    cellarnix::test::WorkingFolder folder_;
    loom::App host_;
    std::shared_ptr<loom::Loom> core_ = loom::Loom::create(&host_);
};

TEST_P(BitmapFontLoad, ReloadReadsTheDescriptorThenEveryPage) {
    write("fonts/two.fnt", descriptor("page id=0 file=\"page.png\"\r\n"
                                      "page id=1 file=\"../fonts/page2.png\"\r\n"));
    // The second page is a copy of the first, so both pages load from real image data.
    std::filesystem::copy_file("fonts/page.png", "fonts/page2.png");
    auto font = BitmapFont::create(BitmapFontOptions{.id = "fonts/two.fnt"});
    auto promise = font->reload();
    // reload returns at once; the font stays unknown until the promise is stepped.
    EXPECT_EQ(font->state, ResourceState::unknown);

    settle(promise);
    ASSERT_EQ(promise->state, PromiseState::fulfilled) << loom::api::value_text(promise->result);
    EXPECT_EQ(std::any_cast<BitmapFontPtr>(promise->result), font);
    EXPECT_EQ(font->state, ResourceState::loaded);
    ASSERT_TRUE(font->info);
    EXPECT_EQ(font->width_of_line("A", 10), 7);
    ASSERT_EQ(font->pages.size(), 2u);
    // Page ids resolve against the descriptor's folder, so "../fonts/page2.png" becomes
    // "fonts/page2.png".
    EXPECT_EQ(font->pages[0]->id, "fonts/page.png");
    EXPECT_EQ(font->pages[1]->id, "fonts/page2.png");
    // Each page's slot is its index in the descriptor's page list.
    EXPECT_EQ(font->pages[1]->slot, 1);
    EXPECT_EQ(font->pages[0]->width, 3);
    EXPECT_EQ(font->pages[0]->height, 1);
    EXPECT_EQ(Kiln::resources->cache.at("fonts/page.png"), font->pages[0]);
}

TEST_P(BitmapFontLoad, AReloadStartsFromNothing) {
    write("fonts/one.fnt", descriptor("page id=0 file=\"page.png\"\r\n"));
    auto font = BitmapFont::create(BitmapFontOptions{.id = "fonts/one.fnt"});
    settle(font->reload());
    auto first = font->pages.at(0);

    // Before any step, reload has already cleared info and pages and given back the old page,
    // which, holding no other reference, is destroyed and leaves the cache.
    auto again = font->reload();
    EXPECT_EQ(font->info, nullptr);
    EXPECT_TRUE(font->pages.empty());
    EXPECT_EQ(first->state, ResourceState::destroyed);
    EXPECT_FALSE(Kiln::resources->has("fonts/page.png"));

    settle(again);
    EXPECT_EQ(font->state, ResourceState::loaded);
    // The page is loaded again as a new texture, not the destroyed one.
    EXPECT_NE(font->pages.at(0), first);
}

// Each font gives its pages back when it clears, so a shared page lives until the last one.
TEST_P(BitmapFontLoad, FontsShareAPageEachWithItsOwnReference) {
    write("fonts/one.fnt", descriptor("page id=0 file=\"page.png\"\r\n"));
    write("fonts/two.fnt", descriptor("page id=0 file=\"page.png\"\r\n"));
    write("fonts/three.fnt", descriptor("page id=0 file=\"page.png\"\r\n"));
    auto one = BitmapFont::create(BitmapFontOptions{.id = "fonts/one.fnt"});
    auto two = BitmapFont::create(BitmapFontOptions{.id = "fonts/two.fnt"});
    auto three = BitmapFont::create(BitmapFontOptions{.id = "fonts/three.fnt"});
    // Two loads at once, then one of a page that is cached already.
    auto first = one->reload();
    // The second load starts before the first settles, so both fonts must end up with one cached
    // texture rather than two.
    auto second = two->reload();
    settle(first);
    settle(second);
    settle(three->reload());
    ASSERT_EQ(three->state, ResourceState::loaded);
    auto page = one->pages.at(0);
    EXPECT_EQ(two->pages.at(0), page);
    EXPECT_EQ(three->pages.at(0), page);
    // One reference per font.
    EXPECT_EQ(page->ref, 3);

    one->clear();
    two->clear();
    EXPECT_EQ(page->state, ResourceState::loaded);
    EXPECT_EQ(three->pages.at(0), page);
    three->clear();
    // Only the last clear brings the reference count to where the page is destroyed.
    EXPECT_EQ(page->state, ResourceState::destroyed);
}

// A failure rejects with the error that caused it; the log line names the font it ended.
TEST_P(BitmapFontLoad, FailuresLeaveTheFontFailed) {
    std::vector<std::string> lines;
    // The trace hook keeps only lines mentioning "font", so the expected list holds only the
    // font's own log lines.
    loom::api::Debug::set_trace([&](const std::string& line, const loom::api::TracePosition&) {
        if (line.find("font") != std::string::npos) lines.push_back(line);
    });

    auto font = BitmapFont::create(BitmapFontOptions{.id = "fonts/none.fnt"});
    EXPECT_EQ(rejection(font->reload()), "error(data_load file cannot be opened `fonts/none.fnt`)");
    EXPECT_EQ(font->state, ResourceState::failed);

    // The parser's own error value, its plain text.
    const std::string not_text =
        "BitmapFont; invalid font data specified for parser. Format should be plain ascii text "
        ".fnt file only currently.";
    write("fonts/xml.fnt", "<?xml version=\"1.0\"?>\n<font/>");
    font = BitmapFont::create(BitmapFontOptions{.id = "fonts/xml.fnt"});
    auto loading = font->reload();
    settle(loading);
    ASSERT_EQ(loading->state, PromiseState::rejected);
    // A parse failure rejects with the parser's error value itself, not with wrapped text.
    const auto* parsed = std::any_cast<loom::TextError>(&loading->result);
    ASSERT_NE(parsed, nullptr) << loom::api::value_text(loading->result);
    EXPECT_EQ(parsed->text(), not_text);
    EXPECT_EQ(font->state, ResourceState::failed);
    EXPECT_EQ(font->info, nullptr);
    EXPECT_EQ(lines,
              std::vector<std::string>{"i / font / `fonts/xml.fnt` cannot be read: " + not_text});

    // A page line cut short names no page file; the font's own folder is never read as one.
    for (const char* page : {"page id=0\r\n", "page id=0 file=\r\n", "page id=0 file=\"\"\r\n"}) {
        write("fonts/cut.fnt", descriptor(page));
        font = BitmapFont::create(BitmapFontOptions{.id = "fonts/cut.fnt"});
        EXPECT_EQ(rejection(font->reload()),
                  "error(BitmapFont: cannot read `fonts/cut.fnt`: a page line names no file "
                  "(page id 0))")
            << page;
        EXPECT_EQ(font->state, ResourceState::failed);
    }

    // The descriptor is in place before the pages, which never come; the page's own error.
    lines.clear();
    write("fonts/lost.fnt", descriptor("page id=0 file=\"lost.png\"\r\n"));
    font = BitmapFont::create(BitmapFontOptions{.id = "fonts/lost.fnt"});
    // Teardown takes the font out of its cache, so it must be cached.
    Kiln::resources->add(font);
    const std::string lost =
        "error(failed to load `fonts/lost.png` as image. reason: `invalid file handle, file not "
        "found?`)";
    // The descriptor loaded, so info stays set, but no page is kept and the page's own load error
    // is the rejection.
    EXPECT_EQ(rejection(font->reload()), lost);
    EXPECT_EQ(font->state, ResourceState::failed);
    EXPECT_TRUE(font->info);
    EXPECT_TRUE(font->pages.empty());
    EXPECT_EQ(lines, std::vector<std::string>{"i / font / `fonts/lost.fnt` lost a page: " + lost});
    loom::api::Debug::reset_trace();

    // Once destroyed, a font refuses any further reload with an assertion.
    font->destroy(true);
    EXPECT_EQ(thrown_text([&] { font->reload(); }), "assertion(state != ResourceState.destroyed)");
}

// Cut after its first lines, or written without pages, a descriptor lists no page; the load
// fails saying so instead of waiting for no page for ever.
TEST_P(BitmapFontLoad, ADescriptorThatListsNoPageFailsSayingSo) {
    // Each text lacks a page line, so without this check the load would wait on a page list that
    // is empty.
    const std::string texts[] = {
        "info face=cut size=10\r\ncommon lineHeight=12 base=8\r\n",
        "info face=cut size=10",
        // Glyphs that name page 0 do not make up for the missing page line.
        descriptor(""),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        write("fonts/nopage.fnt", text);
        auto font = BitmapFont::create(BitmapFontOptions{.id = "fonts/nopage.fnt"});
        EXPECT_EQ(rejection(font->reload()),
                  "error(BitmapFont: cannot read `fonts/nopage.fnt`: it lists no page)");
        EXPECT_EQ(font->state, ResourceState::failed);
        EXPECT_TRUE(font->info);
        EXPECT_TRUE(font->pages.empty());
    }
}

// Text is drawn from one page, so a font whose glyphs lie on other pages is refused, naming
// the file and its pages, before any page is asked for; listing pages that no glyph uses is
// no reason (ReloadReadsTheDescriptorThenEveryPage).
TEST_P(BitmapFontLoad, AFontWhoseGlyphsLieOnSeveralPagesIsRefusedNamingThem) {
    // The serif24 font and its three page images are copied in so its descriptor can be read.
    const std::string data = std::string(CELLARNIX_TEST_DATA) + "/fonts/";
    for (const char* file : {"serif24.fnt", "serif24_0.png", "serif24_1.png", "serif24_2.png"})
        std::filesystem::copy_file(data + file, std::string("fonts/") + file);
    write("fonts/second.fnt",
          "info face=fixture size=10\r\ncommon lineHeight=12 base=8\r\n"
          "page id=0 file=\"page.png\"\r\npage id=1 file=\"page.png\"\r\n"
          "char id=65 x=0 y=0 width=2 height=1 xoffset=1 yoffset=0 xadvance=5 page=1");
    // Shared tail of both errors.
    const std::string drawable = ", and only a font whose glyphs all lie on page 0 can be drawn)";
    struct Case {
        const char* id;
        std::string error;
    } cases[] = {
        // Made over FreeType: printable ASCII on three 96 x 96 pages.
        {"fonts/serif24.fnt",
         "error(BitmapFont: cannot read `fonts/serif24.fnt`: its glyphs lie on 3 pages" + drawable},
        {"fonts/second.fnt",
         "error(BitmapFont: cannot read `fonts/second.fnt`: its glyphs lie on page 1" + drawable},
    };
    for (const Case& c : cases) {
        auto font = BitmapFont::create(BitmapFontOptions{.id = c.id});
        EXPECT_EQ(rejection(font->reload()), c.error);
        EXPECT_EQ(font->state, ResourceState::failed);
        EXPECT_TRUE(font->pages.empty());
    }
    // The refusal comes before any page request, so neither page file ever reaches the cache.
    for (const char* page : {"fonts/serif24_0.png", "fonts/page.png"})
        EXPECT_FALSE(Kiln::resources->has(page)) << page;
}

// Mismatched declared counts only warn, once per font, joining every mismatch into one line, and
// the load still keeps every glyph and kerning it finds.
TEST_P(BitmapFontLoad, ListsShorterOrLongerThanTheirCountsLoadWithOneWarning) {
    struct Case {
        std::string counts;
        const char* warning;  // null: none
    } cases[] = {
        {"chars count=2\r\nkernings count=1\r\n", nullptr},
        {"chars count=192\r\n", "declares 192 glyphs and holds 2"},
        {"chars count=1\r\n", "declares 1 glyphs and holds 2"},
        {"chars count=2\r\nkernings count=9\r\n", "declares 9 kernings and holds 1"},
        {"chars count=3\r\nkernings count=0\r\n",
         "declares 3 glyphs and holds 2, declares 0 kernings and holds 1"},
        // No count to hold the lists to.
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        // The descriptor holds two glyphs and one kerning line; the counts line is placed after
        // the page line.
        write("fonts/counted.fnt", descriptor("page id=0 file=\"page.png\"\r\n" + c.counts) +
                                       "\r\nkerning first=65 second=32 amount=-1");
        std::vector<std::string> lines;
        loom::api::Debug::set_trace([&](const std::string& line, const loom::api::TracePosition&) {
            if (line.find("BitmapFont") != std::string::npos ||
                line.find("font") != std::string::npos)
                lines.push_back(line);
        });
        auto font = BitmapFont::create(BitmapFontOptions{.id = "fonts/counted.fnt"});
        // Cached so that the destroy at the end of each round removes it before the next round
        // reuses the same id.
        Kiln::resources->add(font);
        auto loading = font->reload();
        settle(loading);
        loom::api::Debug::reset_trace();
        EXPECT_EQ(loading->state, PromiseState::fulfilled);
        EXPECT_EQ(font->info->chars.size(), 2u);
        std::vector<std::string> expected;
        if (c.warning)
            expected.push_back(std::string("i / font / `fonts/counted.fnt` ") + c.warning +
                               "; loading what it holds");
        EXPECT_EQ(lines, expected);
        // Destroys the font so the next round starts without it in the cache.
        font->destroy(true);
    }
}

TEST_P(BitmapFontLoad, PagesGiveBackTheirReferenceOnClear) {
    auto page0 = Texture::create(TextureOptions{.id = "p0"});
    auto page1 = Texture::create(TextureOptions{.id = "p1"});
    // page1 starts with a second reference, so the font's release must leave it alive.
    page1->set_ref(2);
    // Teardown takes a page out of its cache, so the pages must be cached.
    Kiln::resources->add(page0);
    Kiln::resources->add(page1);
    auto font = BitmapFont::create(
        BitmapFontOptions{.id = "made", .font_data = descriptor(""), .pages = {{page0, page1}}});
    EXPECT_EQ(font->pages.at(0), page0);
    EXPECT_EQ(page0->slot, 0);
    EXPECT_EQ(page1->slot, 1);
    // apply_pages rejects a null page with a null assertion naming its index.
    EXPECT_EQ(thrown_text([&] { font->apply_pages({nullptr}); }),
              "null_assertion(pages[0] was null ( BitmapFont pages must be textures ))");

    font->clear();
    EXPECT_EQ(font->info, nullptr);
    // clear keeps the space glyph while dropping info and pages.
    EXPECT_TRUE(font->space_char);
    EXPECT_TRUE(font->pages.empty());
    EXPECT_EQ(page0->state, ResourceState::destroyed);
    // page0's only reference is given back, so it is destroyed. page1 falls from 2 to 1 and stays
    // in its former state.
    EXPECT_EQ(page1->state, ResourceState::unknown);
    EXPECT_EQ(page1->ref, 1);
}

// Instantiates the parameterized suite so every TEST_P above runs once per GL profile.
CELLARNIX_GL_PROFILES(BitmapFontLoad);

}  // namespace
