#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// A client of the X display that plays another program as its user would: it finds a window
// by title, moves the pointer, presses buttons and keys through the server's test extension,
// and reads the screen back. Used by the real-run test and the screenshot tool.
namespace cellarnix::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class XSession {
public:
    // The named display (DISPLAY's by default); throws when there is none or it lacks the test
    // extension.
    explicit XSession(const char* name = nullptr) : display_(XOpenDisplay(name)) {
        if (!display_) throw std::runtime_error("no X display");
        int event, error, major, minor;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            XCloseDisplay(display_);
            throw std::runtime_error("the X display has no test extension");
        }
        // Xlib's own handler ends the process on any error; a window that another client
        // destroys between the listing and the query is normal here, and only means "not it".
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        root_ = DefaultRootWindow(display_);
        width = DisplayWidth(display_, DefaultScreen(display_));
        height = DisplayHeight(display_, DefaultScreen(display_));
    }
    ~XSession() { XCloseDisplay(display_); }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    int width = 0;
    int height = 0;

    // A top-level window with this title that is on screen, or 0.
    Window find_window(const std::string& title) {
        Window root_return, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display_, root_, &root_return, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(display_, children[i], &name) && name) {
                    XWindowAttributes attributes;
                    if (title == name && XGetWindowAttributes(display_, children[i], &attributes) &&
                        attributes.map_state == IsViewable) {
                        found = children[i];
                    }
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        return found;
    }

    // What a window manager does on a click: the window gets the keyboard.
    struct Geometry {
        int x = 0, y = 0, w = 0, h = 0;
    };

    // Where the window lies on the screen and its size; all zero when X has no answer.
    Geometry geometry(Window window) {
        XWindowAttributes attributes;
        Window child = 0;
        Geometry out;
        if (XGetWindowAttributes(display_, window, &attributes) &&
            XTranslateCoordinates(display_, window, root_, 0, 0, &out.x, &out.y, &child)) {
            out.w = attributes.width;
            out.h = attributes.height;
        }
        return out;
    }

    // What a window manager does to a full-screen window: moves and sizes it.
    void place(Window window, int x, int y, int w, int h) {
        XMoveResizeWindow(display_, window, x, y, static_cast<unsigned int>(w),
                          static_cast<unsigned int>(h));
        XSync(display_, False);
    }

    // Another program's plain window, mapped and on top.
    Window open_window(int x, int y, int w, int h) {
        const Window window = XCreateSimpleWindow(display_, root_, x, y, static_cast<unsigned int>(w),
                                                  static_cast<unsigned int>(h), 0, 0, 0xFFFFFF);
        XStoreName(display_, window, "other");
        XMapRaised(display_, window);
        XSync(display_, False);
        return window;
    }

    // Whether the pointer is free: no client holds it grabbed (as a program that captures the
    // mouse while a button is down does). Takes it and lets go at once.
    bool pointer_free(Window window) {
        const int result = XGrabPointer(display_, window, False, ButtonReleaseMask, GrabModeAsync,
                                        GrabModeAsync, None, None, CurrentTime);
        if (result == GrabSuccess) XUngrabPointer(display_, CurrentTime);
        XSync(display_, False);
        return result == GrabSuccess;
    }

    void focus(Window window) {
        XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
        XFlush(display_);
    }

    void key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(display_, sym);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
    }

    void move(int x, int y) {
        XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
        XFlush(display_);
    }

    // Button 1 is the left one, 3 the right one.
    void button(unsigned int which, bool down) {
        XTestFakeButtonEvent(display_, which, down ? True : False, CurrentTime);
        XFlush(display_);
    }

    Rgb pixel(int x, int y) { return capture(x, y, 1, 1).front(); }

    // The screen's pixels in the rectangle, row by row.
    std::vector<Rgb> capture(int x, int y, int w, int h) {
        std::vector<Rgb> pixels;
        XImage* image = XGetImage(display_, root_, x, y, w, h, AllPlanes, ZPixmap);
        if (!image) return std::vector<Rgb>(static_cast<size_t>(w) * h, Rgb{-1, -1, -1});
        for (int row = 0; row < h; ++row) {
            for (int column = 0; column < w; ++column) {
                const unsigned long value = XGetPixel(image, column, row);
                pixels.push_back({static_cast<int>((value & image->red_mask) >> 16),
                                  static_cast<int>((value & image->green_mask) >> 8),
                                  static_cast<int>(value & image->blue_mask)});
            }
        }
        XDestroyImage(image);
        return pixels;
    }

private:
    Display* display_;
    Window root_ = 0;
};

}  // namespace cellarnix::test
