/*
 * Tests the GL binding layer against a live context and without one. Each GLBinding test runs once
 * for every profile the fixture provides. GLCalls keeps per-entry call counters, and the tests
 * read them to check how many real GL calls a wrapper makes: four glGetString calls for the
 * version text, one delete per handle, and none for null handles or for queries the layer refuses.
 * A table of object kinds drives the create/delete round trip. The later tests cover shader text
 * and parameters, info-log truncation, and, in checked builds, which call an error report names.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/opengl/GL.h"
#include "render/opengl/GLCalls.h"
#include "tests/support/GLContext.h"
#include "tests/support/GLErrors.h"

namespace {

using cellarnix::test::GLContext;
using opengl::GL;
using opengl::GLCalls;
using opengl::GLParameter;

// glGetString returns null when there is no context or the name is not accepted. The empty
// fallback keeps the concatenation below from dereferencing null.
std::string raw_string(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Without a current context GL answers nothing: every part of the version text falls back
// and the parameter queries yield zero values.
TEST(GLBindingWithoutContext, AnswersFallBack) {
    // Each of the four texts is replaced by "(null)", but the " / " separators stay, so the layout
    // matches the one built in VersionStringJoinsTheFourTexts.
    EXPECT_EQ(GL::versionString(),
              " / GL(null) / GLSL(null) / GLRenderer(null) / GLVendor(null) / ");
    EXPECT_EQ(GL::getParameter(GL_VENDOR), GLParameter(std::string()));
    EXPECT_EQ(GL::getParameter(GL_MAX_TEXTURE_SIZE), GLParameter(0));
    // The name 1 refers to no shader here, and the call still returns an empty log instead of
    // failing.
    EXPECT_EQ(GL::getShaderInfoLog(1), "");
}

// The fixture from the test support supplies the context, core() and context().
class GLBinding : public cellarnix::test::GLTest {};

TEST_P(GLBinding, VersionStringJoinsTheFourTexts) {
    uint64_t before = GLCalls::calls(GLCalls::Entry::GetString);
    std::string expected = " / " + raw_string(GL_VERSION) + " / " +
                           raw_string(GL_SHADING_LANGUAGE_VERSION) + " / " +
                           raw_string(GL_RENDERER) + " / " + raw_string(GL_VENDOR) + " / ";
    EXPECT_EQ(GL::versionString(), expected);
    // Exactly one glGetString call is counted for each of the four texts.
    EXPECT_EQ(GLCalls::calls(GLCalls::Entry::GetString), before + 4);
    // This checks that the live context answered all four queries, so the expected text contains
    // no fallback.
    EXPECT_EQ(expected.find("(null)"), std::string::npos);
}

TEST_P(GLBinding, GetParameterAnswersByKind) {
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    EXPECT_GT(max_size, 0);
    EXPECT_EQ(GL::getParameter(GL_MAX_TEXTURE_SIZE), GLParameter(max_size));
    EXPECT_EQ(GL::getParameter(GL_VENDOR), GLParameter(raw_string(GL_VENDOR)));
    // A fresh context has the default framebuffer and no renderbuffer bound, so both bindings read
    // as name 0.
    EXPECT_EQ(GL::getParameter(GL_FRAMEBUFFER_BINDING), GLParameter(0));
    EXPECT_EQ(GL::getParameter(GL_RENDERBUFFER_BINDING), GLParameter(0));
    // GL_LESS and a width of 1 are the GL defaults for depth function and line width.
    EXPECT_EQ(GL::getParameter(GL_DEPTH_FUNC), GLParameter(GL_LESS));
    EXPECT_EQ(GL::getParameter(GL_LINE_WIDTH), GLParameter(1));

    // Viewport and scissor boxes return four values, and -1 is no enum at all. For each of them
    // the layer returns an empty GLParameter and makes no GL call, which the unchanged total
    // counter shows.
    uint64_t before = GLCalls::calls();
    EXPECT_EQ(GL::getParameter(GL_VIEWPORT), GLParameter());
    EXPECT_EQ(GL::getParameter(GL_SCISSOR_BOX), GLParameter());
    EXPECT_EQ(GL::getParameter(-1), GLParameter());
    EXPECT_EQ(GLCalls::calls(), before);
}

// Each kind: create a name, make it an object, delete it through its handle.
struct ObjectKind {
    const char* name;
    int32_t (*create)();
    void (*make_object)(GLuint);
    GLboolean (*is_object)(GLuint);
    void (*remove)(int32_t);
    GLCalls::Entry delete_entry;
};

// Deletes through one handle and checks that a copy made beforehand reads 0 afterwards, because
// the deletion invalidates the shared object.
template <class Handle, void (*Delete)(const Handle&)>
void delete_through_handle(int32_t name) {
    Handle handle = Handle::create(name);
    Handle copy = handle;
    Delete(handle);
    EXPECT_EQ(Handle::toInt(copy), 0);
}

const std::vector<ObjectKind>& object_kinds() {
    static const std::vector<ObjectKind> kinds = {
        {"buffer", GL::createBuffer, [](GLuint n) { glBindBuffer(GL_ARRAY_BUFFER, n); },
         [](GLuint n) { return glIsBuffer(n); },
         delete_through_handle<opengl::GLBuffer, GL::deleteBuffer>, GLCalls::Entry::DeleteBuffers},
        {"framebuffer", GL::createFramebuffer,
         [](GLuint n) {
             // GL turns a generated framebuffer name into an object only when it is first bound.
             // Rebinding 0 afterwards leaves the default framebuffer bound for the later steps.
             glBindFramebuffer(GL_FRAMEBUFFER, n);
             glBindFramebuffer(GL_FRAMEBUFFER, 0);
         },
         [](GLuint n) { return glIsFramebuffer(n); },
         delete_through_handle<opengl::GLFramebuffer, GL::deleteFramebuffer>,
         GLCalls::Entry::DeleteFramebuffers},
        {"renderbuffer", GL::createRenderbuffer,
         [](GLuint n) { glBindRenderbuffer(GL_RENDERBUFFER, n); },
         [](GLuint n) { return glIsRenderbuffer(n); },
         delete_through_handle<opengl::GLRenderbuffer, GL::deleteRenderbuffer>,
         GLCalls::Entry::DeleteRenderbuffers},
        {"texture", GL::createTexture, [](GLuint n) { glBindTexture(GL_TEXTURE_2D, n); },
         [](GLuint n) { return glIsTexture(n); },
         delete_through_handle<opengl::GLTexture, GL::deleteTexture>,
         GLCalls::Entry::DeleteTextures},
    };
    return kinds;
}

TEST_P(GLBinding, CreateAndDeleteOneObjectOfEachKind) {
    for (const ObjectKind& kind : object_kinds()) {
        SCOPED_TRACE(kind.name);
        int32_t name = kind.create();
        // A name of 0 would mean nothing was created, and every later check would then test
        // nothing.
        ASSERT_GT(name, 0);
        kind.make_object(static_cast<GLuint>(name));
        EXPECT_TRUE(kind.is_object(static_cast<GLuint>(name)));

        uint64_t deletes = GLCalls::calls(kind.delete_entry);
        kind.remove(name);
        // The kind's own delete counter must rise by exactly one, so the deletion went through the
        // layer once.
        EXPECT_EQ(GLCalls::calls(kind.delete_entry), deletes + 1);
        EXPECT_FALSE(kind.is_object(static_cast<GLuint>(name)));
    }
}

TEST_P(GLBinding, DeletingANullOrDeletedHandleMakesNoCall) {
    uint64_t before = GLCalls::calls();
    // Both a default handle and a handle created from name 0 count as null, and deleting either
    // must leave the total counter unchanged.
    GL::deleteTexture(opengl::GLTexture());
    GL::deleteBuffer(opengl::GLBuffer::create(0));
    GL::deleteFramebuffer(opengl::GLFramebuffer());
    GL::deleteRenderbuffer(opengl::GLRenderbuffer::create(0));
    EXPECT_EQ(GLCalls::calls(), before);
}

// Once deleted, a name is free for another object; the old handle must not reach it. The
// legacy profile makes an object of any unused name on first bind, so the name can be taken
// again at once (core names come only from glGen*, which this driver does not reuse at once).
TEST(GLBindingLegacy, ADeletedHandleCannotDeleteTheNextHolderOfItsName) {
    // The legacy profile is needed because binding an unused name creates an object there. That
    // lets the same name be reused at once.
    GLContext context(cellarnix::test::GLProfile::legacy);
    auto old_texture = opengl::GLTexture::create(GL::createTexture());
    GLuint name = static_cast<GLuint>(opengl::GLTexture::toInt(old_texture));
    glBindTexture(GL_TEXTURE_2D, name);
    GL::deleteTexture(old_texture);

    // After the first delete, this bind makes a new texture under the same name.
    glBindTexture(GL_TEXTURE_2D, name);
    ASSERT_TRUE(glIsTexture(name));

    // The handle was invalidated by the first delete, so this call must make no GL call and the
    // new texture must survive.
    GL::deleteTexture(old_texture);  // an owner's second destroy
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(opengl::GLTexture::toString(old_texture), "GLTexture(0)");
}

std::string shader_source(bool core, const std::string& body) {
    // Core shaders need the version line and a declared output. Legacy shaders write gl_FragColor
    // instead.
    return core ? "#version 330 core\nout vec4 color;\nvoid main() { color = " + body + "; }\n"
                : "void main() { gl_FragColor = " + body + "; }\n";
}

TEST_P(GLBinding, ShaderSourceAndParametersReachGL) {
    GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    std::string source = shader_source(core(), "vec4(1.0)");
    GL::shaderSource(static_cast<int32_t>(shader), source);

    // The 16 spare bytes leave room for the terminator that glGetShaderSource appends.
    std::vector<char> back(source.size() + 16);
    glGetShaderSource(shader, static_cast<GLsizei>(back.size()), nullptr, back.data());
    EXPECT_EQ(std::string(back.data()), source);

    // An uncompiled shader reports GL_FALSE, so the later GL_TRUE result comes from the compile
    // call.
    EXPECT_EQ(GL::getShaderParameter(static_cast<int32_t>(shader), GL_COMPILE_STATUS), GL_FALSE);
    glCompileShader(shader);
    EXPECT_EQ(GL::getShaderParameter(static_cast<int32_t>(shader), GL_COMPILE_STATUS), GL_TRUE);
    EXPECT_EQ(GL::getShaderParameter(static_cast<int32_t>(shader), GL_SHADER_TYPE),
              GL_FRAGMENT_SHADER);
    glDeleteShader(shader);

    GLuint program = context().link_white_program();
    EXPECT_EQ(GL::getProgramParameter(static_cast<int32_t>(program), GL_LINK_STATUS), GL_TRUE);
    GLuint fresh = glCreateProgram();
    // A program that has never been linked has an empty log and an unlinked status.
    EXPECT_EQ(GL::getProgramInfoLog(static_cast<int32_t>(fresh)), "");
    EXPECT_EQ(GL::getProgramParameter(static_cast<int32_t>(fresh), GL_LINK_STATUS), GL_FALSE);
    glDeleteProgram(fresh);
    glDeleteProgram(program);
}

TEST_P(GLBinding, InfoLogsAreCutToTheirFirst1023Characters) {
    // An undeclared identifier of 2000 characters makes a log longer than the buffer.
    GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    // "vec4(qqq…q)" names an undeclared identifier 2000 characters long. Compile errors usually
    // quote the identifier, which makes the log long.
    GL::shaderSource(static_cast<int32_t>(shader),
                     shader_source(core(), "vec4(" + std::string(2000, 'q') + ")"));
    glCompileShader(shader);
    ASSERT_EQ(GL::getShaderParameter(static_cast<int32_t>(shader), GL_COMPILE_STATUS), GL_FALSE);

    GLint full_length = GL::getShaderParameter(static_cast<int32_t>(shader), GL_INFO_LOG_LENGTH);
    // A log longer than 1024 characters ensures the layer's cut really happens.
    ASSERT_GT(full_length, 1024);
    std::vector<char> full(static_cast<size_t>(full_length));
    glGetShaderInfoLog(shader, full_length, nullptr, full.data());

    std::string log = GL::getShaderInfoLog(static_cast<int32_t>(shader));
    EXPECT_EQ(log.size(), 1023u);
    // The layer's result must be exactly the first 1023 characters of the full log read straight
    // from GL.
    EXPECT_EQ(log, std::string(full.data(), 1023));
    glDeleteShader(shader);
}

// Instantiates the GLBinding tests above and below for the profiles the macro supplies. Inside
// each test, core() tells which profile is running.
CELLARNIX_GL_PROFILES(GLBinding);

}  // namespace

namespace {

// Holds the messages the error reporter receives. It is cleared before use because it is shared by
// every test in this file.
std::vector<std::string> reported;

void record_gl_error(const std::string& message) {
    reported.push_back(message);
}

// Checked builds read GL's error flags around every call and name the call that raised an
// error; one raised by GL use outside the layer is named as pending before the next call.
TEST_P(GLBinding, ErrorsAreReportedAtTheCallThatRaisedThem) {
    if (!GLCalls::checked()) GTEST_SKIP() << "GL calls are not checked in this build";
    reported.clear();
    // From here until the reporter is reset, each reported GL error is appended to `reported`.
    GLCalls::set_error_reporter(record_gl_error);
    // The expected first message shows that glEnable rejects 0x1234 with GL_INVALID_ENUM. The
    // following Disable(GL_BLEND) is valid and adds no message.
    GLCalls::Enable(0x1234);
    GLCalls::Disable(GL_BLEND);
    // This error is raised by a direct GL call that bypasses the layer. The layer only notices it
    // as pending before its next call, which is why the second message says "pending before
    // glDisable".
    glBindTexture(0x1234, 0);  // outside the layer
    GLCalls::Disable(GL_BLEND);
    // Resetting the reporter stops later tests from appending to `reported`.
    GLCalls::set_error_reporter(nullptr);
    EXPECT_EQ(reported, (std::vector<std::string>{
                            "GL error GL_INVALID_ENUM (0x0500) after glEnable",
                            "GL error GL_INVALID_ENUM (0x0500) pending before glDisable",
                        }));
    cellarnix::test::fail_on_gl_errors();
}

}  // namespace
