/*
 * Tests how the platform core builds its configuration: the built-in defaults, the copy helpers,
 * reading the user file config.json from the program folder, and the host's config hook that may
 * replace the result. Each test runs a core on the recording parts from LoomHarness.h and inspects
 * the call log, which mixes host calls with platform log lines. The tests cover the rules for the
 * user file: a missing file or a folder is logged and leaves user null, and the first JSON value
 * in the file is kept whatever text follows it. Text that does not begin with a JSON value, or
 * that nests too deeply, throws an init error before the host hook and the window. A quit request
 * during start-up is acted on only after the configuration has been read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

#include "platform/Fatal.h"
#include "platform/Loom.h"
#include "platform/types/Config.h"
#include "platform/types/Error.h"
#include "tests/platform/LoomHarness.h"
#include "tests/support/Thrown.h"

namespace {

using cellarnix::test::Calls;
using cellarnix::test::CoreTest;
using loom::Loom;
using loom::types::Json;

// The log line for a missing user file, spelled exactly as the trace writes it, leading spaces
// included.
const char* const kNoUserConfig =
    "     i / loom / config / user config will be null! / "
    "error(data_load file cannot be opened `config.json`)";
// Only the start of the failure text is fixed; tests check it with rfind(prefix, 0) == 0, which is
// true only when the text begins with the prefix.
const std::string kParseFailure =
    "init(config / failed / default user config JSON failed to parse. Cannot recover. parse(";

using LoomConfig = CoreTest;

TEST_F(LoomConfig, DefaultsDescribeAResizableWindowAndAPlainContext) {
    auto c = Loom::create(&host);
    auto config = c->default_config();
    // A fresh default configuration carries no user, runtime or extra data; user is filled only
    // while the core runs.
    EXPECT_TRUE(config->user.is_null());
    EXPECT_TRUE(config->runtime.is_null());
    EXPECT_TRUE(config->extra.empty());

    const auto& w = config->window;
    EXPECT_EQ(w.x, 0x1FFF0000);
    EXPECT_EQ(w.y, 536805376);
    EXPECT_EQ(w.width, 960);
    EXPECT_EQ(w.height, 640);
    EXPECT_EQ(w.title, "loom app");
    EXPECT_FALSE(w.fullscreen || w.true_fullscreen || w.borderless);
    EXPECT_TRUE(w.resizable);
    EXPECT_FALSE(w.no_input.has_value());

    const auto& r = config->render;
    EXPECT_EQ(r.depth, 0);
    EXPECT_EQ(r.stencil, 0);
    EXPECT_EQ(r.antialiasing, 0);
    // Only the total of the four channel sizes is checked, not how the 32 bits are split among
    // them.
    EXPECT_EQ(r.red_bits + r.green_bits + r.blue_bits + r.alpha_bits, 32);
    EXPECT_EQ(r.opengl.major, 0);
    EXPECT_EQ(r.opengl.minor, 0);
    EXPECT_EQ(r.opengl.profile, loom::types::OpenGLProfile::compatibility);
    ASSERT_TRUE(r.webgl.has_value());
    EXPECT_EQ(r.webgl->version, 1);
}

// The source title is nullopt, and the copy must hold the text "null" rather than an empty title.
TEST_F(LoomConfig, CopiesKeepEveryFieldButWebglAndWriteTheTitleAsText) {
    auto c = Loom::create(&host);
    loom::types::WindowSettings w{.x = 1,
                                  .y = 2,
                                  .width = 3,
                                  .height = 4,
                                  .title = std::nullopt,
                                  .fullscreen = true,
                                  .true_fullscreen = true,
                                  .borderless = true,
                                  .resizable = false,
                                  .no_input = true};
    loom::types::WindowSettings wc = c->copy_window_config(w);
    EXPECT_EQ(wc.title, "null");
    EXPECT_EQ(std::tie(wc.x, wc.y, wc.width, wc.height), std::tie(w.x, w.y, w.width, w.height));
    EXPECT_TRUE(wc.fullscreen && wc.true_fullscreen && wc.borderless && !wc.resizable);
    EXPECT_EQ(wc.no_input, true);
    w.title = "named";
    EXPECT_EQ(c->copy_window_config(w).title, "named");

    loom::types::RenderSettings r{
        .depth = 24,
        .stencil = 8,
        .antialiasing = 4,
        .red_bits = 5,
        .green_bits = 6,
        .blue_bits = 5,
        .alpha_bits = 0,
        .opengl = {.major = 3, .minor = 2, .profile = loom::types::OpenGLProfile::core}};
    loom::types::RenderSettings rc = c->copy_render_config(r);
    // The copy has no webgl record, while every other render field below matches the source.
    EXPECT_FALSE(rc.webgl.has_value());
    EXPECT_EQ(std::tie(rc.depth, rc.stencil, rc.antialiasing, rc.red_bits, rc.green_bits,
                       rc.blue_bits, rc.alpha_bits),
              std::tie(r.depth, r.stencil, r.antialiasing, r.red_bits, r.green_bits, r.blue_bits,
                       r.alpha_bits));
    EXPECT_EQ(rc.opengl.major, 3);
    EXPECT_EQ(rc.opengl.minor, 2);
    EXPECT_EQ(rc.opengl.profile, loom::types::OpenGLProfile::core);
}

TEST_F(LoomConfig, WithoutAUserFileOneLineIsLoggedAndUserStaysNull) {
    run();
    // Counting, not just finding, makes sure the missing-file line is logged exactly once per run.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), kNoUserConfig), 1);
    EXPECT_TRUE(called("config user=null"));
    EXPECT_TRUE(core->config->user.is_null());
    EXPECT_TRUE(core->ready);
}

TEST_F(LoomConfig, TheUserFileIsReadFromTheWorkingFolder) {
    // Started elsewhere: the runtime makes the program's folder the working folder.
    cellarnix::test::WorkingFolder program;
    // The user file goes into a second folder, not the fixture's, and that second folder is made
    // the program folder.
    program.write("config.json", R"({"volume": 3})");
    program_folder = program.folder();
    // Start from the fixture's folder, so the file can only be found if run switches the working
    // folder to the program folder.
    std::filesystem::current_path(folder.path());
    run();
    EXPECT_EQ(std::filesystem::current_path(), program.path());
    EXPECT_EQ(core->config->user, Json::parse(R"({"volume": 3})"));
}

TEST_F(LoomConfig, AnEmptyFileNameReadsNoFile) {
    // An empty file name turns reading off entirely: the invalid config.json below is neither
    // parsed nor reported missing.
    loom::types::Config::app_config = "";
    folder.write("config.json", "not json");
    run();
    EXPECT_FALSE(called(kNoUserConfig));
    EXPECT_TRUE(called("config user=null"));
    EXPECT_TRUE(core->ready);
}

TEST_F(LoomConfig, TheHostsRecordReplacesTheConfiguration) {
    auto replacement = std::make_shared<loom::types::StartupSettings>();
    // The hook receives the configuration with user already filled, copies that user into its own
    // record and returns it.
    host.on_config = [&](std::shared_ptr<loom::types::StartupSettings> given) {
        replacement->user = given->user;
        replacement->window.title = "game";
        return replacement;
    };
    folder.write("config.json", "[1, 2]");
    run();
    // shared_ptr equality compares the pointers, so this proves the core keeps the very record the
    // hook returned.
    EXPECT_EQ(core->config, replacement);
    EXPECT_EQ(core->config->user, Json::parse("[1, 2]"));
}

// Any JSON value is kept as it is.
class UserConfigValue : public CoreTest, public testing::WithParamInterface<const char*> {};

TEST_P(UserConfigValue, FillsUserBeforeTheHostsHook) {
    folder.write("config.json", GetParam());
    run();
    Json expected = Json::parse(GetParam());
    // dump() makes the expected text independent of the spacing in the file; " \n{}\t" must log as
    // "config user={}".
    EXPECT_TRUE(called("config user=" + expected.dump()));
    EXPECT_EQ(core->config->user, expected);
    // The window comes after the host's hook.
    EXPECT_EQ(calls_from("config user=" + expected.dump())[1], "runtime ready");
}

INSTANTIATE_TEST_SUITE_P(LoomConfig, UserConfigValue,
                         testing::Values(R"({"a": {"b": [true, null]}})", "[1, 2]", "-2.5",
                                         R"("text")", "null", " \n{}\t"));

// Only the first JSON value counts: a trailing line break, a comment line or
// stray text after it does not stop start-up.
class UserConfigWithTextAfter
    : public CoreTest,
      public testing::WithParamInterface<std::pair<std::string, std::string>> {};

// Each pair is the file text and the single value expected from it; everything after the first
// value is ignored.
TEST_P(UserConfigWithTextAfter, KeepsLoadingTheFirstValue) {
    folder.write("config.json", GetParam().first);
    run();
    Json expected = Json::parse(GetParam().second);
    EXPECT_EQ(core->config->user, expected);
    EXPECT_TRUE(called("config user=" + expected.dump()));
    EXPECT_TRUE(core->ready);
}

INSTANTIATE_TEST_SUITE_P(
    LoomConfig, UserConfigWithTextAfter,
    testing::Values(std::pair<std::string, std::string>{"{\"volume\": 3}\n", R"({"volume": 3})"},
                    std::pair<std::string, std::string>{"{\"a\":1} xyz", R"({"a":1})"},
                    std::pair<std::string, std::string>{"{\"a\": [1]}\n// keep the volume low\n",
                                                        R"({"a": [1]})"},
                    std::pair<std::string, std::string>{"{} trailing", "{}"},
                    std::pair<std::string, std::string>{"[1] [2]", "[1]"}));

// Text that does not begin with a JSON value stops start-up.
class MalformedUserConfig : public CoreTest, public testing::WithParamInterface<std::string> {};

TEST_P(MalformedUserConfig, StopsStartUpBeforeTheHostsHookAndTheWindow) {
    folder.write("config.json", GetParam());
    // The core is created and run by hand instead of through run(), so that the throw can be
    // caught here.
    core = Loom::create(&host);
    try {
        core->run();
        FAIL() << "no error";
    } catch (const loom::types::Error& e) {
        EXPECT_EQ(e.kind(), loom::types::Error::Kind::init);
        EXPECT_EQ(e.text().rfind(kParseFailure, 0), 0u) << e.text();
        // The text must close with "))", closing both the init( and parse( wrappers around the
        // parser's message.
        EXPECT_EQ(e.text().substr(e.text().size() - 2), "))");
    }
    EXPECT_FALSE(called(kNoUserConfig));
    // calls_from gives an empty list when "runtime ready" was never logged.
    EXPECT_EQ(calls_from("runtime ready"), Calls{});
    // No "config " entry means the host's config hook was never called.
    EXPECT_FALSE(std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("config ", 0) == 0;
    }));
    EXPECT_FALSE(core->ready);
}

// Every value here must fail: cut-off or broken text, a leading comment, an empty file, single
// quotes, a first value that fails although a valid one follows, and very deep or very long
// nesting.
INSTANTIATE_TEST_SUITE_P(LoomConfig, MalformedUserConfig,
                         testing::Values(std::string(R"({"a":)"), std::string(R"({"a":} {})"),
                                         std::string("// comment\n{}"), std::string(""),
                                         std::string("\"\xff\""), std::string("{'a': 1}"),
                                         std::string("[1e999] [1]"), std::string(1000000, '['),
                                         std::string(100000, '[') + std::string(100000, ']')));

TEST_F(LoomConfig, NestingPastTheLimitNamesTheFileAndTheDepth) {
    // 600 levels of arrays inside an object pass the 512-level limit named in the message.
    folder.write("config.json", "{\"a\": " + std::string(600, '[') + std::string(600, ']') + "}");
    core = Loom::create(&host);
    EXPECT_EQ(cellarnix::test::thrown_text<loom::types::Error>([&] { core->run(); }),
              kParseFailure + "JSON `config.json` is nested deeper than 512 levels))");
    EXPECT_FALSE(core->ready);
}

TEST_F(LoomConfig, AConfigThatIsNoRegularFileIsNamedAndSkipped) {
    // A folder with the file's name makes the file unreadable as a regular file, which is logged
    // like a missing file and does not stop start-up.
    std::filesystem::create_directory(folder.path() / "config.json");
    run();
    EXPECT_TRUE(
        called("     i / loom / config / user config will be null! / "
               "error(data_load `config.json` is a folder, not a regular file)"));
    EXPECT_TRUE(core->config->user.is_null());
    EXPECT_TRUE(core->ready);
}

// A runtime whose queue holds a quit request (a signal) from start-up on.
class QuitRequestedRuntime : public cellarnix::test::ScriptedRuntime {
public:
    using ScriptedRuntime::ScriptedRuntime;
    // Logs the query and reports a quit request every time it is asked.
    bool quit_requested() override {
        calls.push_back("runtime quit_requested");
        return true;
    }
};

class LoomQuitDuringStartUp : public CoreTest {
protected:
    // Members of this class are built after the base's parts, so these factory registrations
    // replace the ones parts installed, and this scripted runtime is the one the core creates.
    cellarnix::test::RecordingParts<QuitRequestedRuntime> quitting{program_folder, calls, script};
};

TEST_F(LoomQuitDuringStartUp, AQuitRequestedWhileReadingTheConfigEndsBeforeTheWindow) {
    folder.write("config.json", R"({"volume": 3})");
    // The user file is present and valid, so the configuration step finishes before the quit
    // request is seen.
    run();
    // The configuration is read whole, then the request is acted on.
    EXPECT_TRUE(called("config user=" + Json::parse(R"({"volume": 3})").dump()));
    EXPECT_TRUE(called("runtime quit_requested"));
    EXPECT_FALSE(called("runtime ready"));
    EXPECT_FALSE(called("ready"));
    EXPECT_FALSE(core->ready);
    // Even when start-up ends early, the core still shuts down and the host's ondestroy runs.
    EXPECT_TRUE(core->has_shutdown);
    EXPECT_TRUE(called("ondestroy"));
}

TEST_F(LoomConfig, TheTopLevelHandlerShowsTheParseFailure) {
    // A lone "{" is cut-off JSON, so run throws the parse failure inside run_guarded.
    folder.write("config.json", "{");
    testing::internal::CaptureStderr();
    int code = loom::run_guarded([this] {
        run();
        return 0;
    });
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    // The top-level handler prints the error text to stderr, starting with the parse-failure
    // prefix.
    EXPECT_EQ(printed.rfind(kParseFailure, 0), 0u) << printed;
}

}  // namespace
