/*
 * Tests the typed OpenGL handles and the object they share: GLObject keeps a name, counts as
 * invalidated when that name is 0, and zeroes the name when invalidated. Each handle kind prints
 * its own prefix around the name. A default handle reads as name 0. Copies compare equal because
 * they share one object, so invalidating through one copy shows in every other copy. Handles of
 * different kinds, and plain integers, do not convert into one another.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "render/opengl/GLHandle.h"
#include "render/opengl/GLObject.h"

namespace {

using namespace opengl;

TEST(GLObject, InvalidatedReadsTheNameAndInvalidatingClearsIt) {
    EXPECT_EQ(GLObject(7).toString(), "GLObject(7)");
    EXPECT_TRUE(GLObject(0).get_invalidated());

    GLObject object(5);
    EXPECT_FALSE(object.get_invalidated());
    // The call is expected to report true, and afterwards the name reads as 0 both through id()
    // and in the text form.
    EXPECT_TRUE(object.set_invalidated(true));
    EXPECT_EQ(object.id(), 0);
    EXPECT_TRUE(object.get_invalidated());
    EXPECT_EQ(object.toString(), "GLObject(0)");
}

template <class Handle>
void expect_text_form(std::string_view prefix) {
    SCOPED_TRACE(std::string(prefix));
    // A default-constructed handle prints as name 0, the same as a null one.
    EXPECT_EQ(Handle::toString(Handle()), std::string(prefix) + "0)");
    EXPECT_EQ(Handle::toString(Handle::create(42)), std::string(prefix) + "42)");
    // fromInt keeps a negative value as it is, so -1 prints as "-1)".
    EXPECT_EQ(Handle::toString(Handle::fromInt(-1)), std::string(prefix) + "-1)");
}

TEST(GLHandle, TextFormsNameTheKind) {
    expect_text_form<GLUniformLocation>("GLUniformLocation(");
    expect_text_form<GLTexture>("GLTexture(");
    expect_text_form<GLShader>("GLShader(");
    expect_text_form<GLRenderbuffer>("GLRenderbuffer(");
    expect_text_form<GLProgram>("GLProgram(");
    expect_text_form<GLFramebuffer>("GLFramebuffer(");
    expect_text_form<GLBuffer>("GLBuffer(");
}

TEST(GLHandle, NullReadsAsNameZero) {
    GLBuffer none;
    EXPECT_FALSE(none);
    EXPECT_EQ(GLBuffer::toInt(none), 0);
    EXPECT_EQ(GLBuffer::toInt(GLBuffer::fromInt(9)), 9);
}

// Two handles are equal only when they share one object. Creating twice from name 3 gives two
// separate objects.
TEST(GLHandle, HandlesCompareByIdentityNotByName) {
    GLTexture a = GLTexture::create(3);
    GLTexture copy = a;
    GLTexture same_name = GLTexture::create(3);
    EXPECT_TRUE(a == copy);
    EXPECT_FALSE(a == same_name);
    // Two null handles compare equal to each other.
    EXPECT_TRUE(GLTexture() == GLTexture());
    EXPECT_FALSE(a == GLTexture());

    // A copy sees the invalidation of the object it shares.
    a->set_invalidated(true);
    // `copy` shares `a`'s object, so it reads 0. `same_name` holds its own object and still reads
    // 3.
    EXPECT_EQ(GLTexture::toInt(copy), 0);
    EXPECT_EQ(GLTexture::toInt(same_name), 3);
}

TEST(GLHandle, KindsDoNotMix) {
    // These type traits are fixed at compile time. The extra parentheses keep the commas inside
    // the template arguments out of the macro's argument list.
    EXPECT_FALSE((std::is_convertible_v<GLTexture, GLBuffer>));
    EXPECT_FALSE((std::is_constructible_v<GLProgram, GLShader>));
    EXPECT_FALSE((std::is_convertible_v<int32_t, GLFramebuffer>));
}

}  // namespace
