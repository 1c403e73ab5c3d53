#include "host/X11ParentWindow.h"

#include <X11/Xlib.h>

namespace
{
Display* asDisplay(void* display) { return static_cast<Display*>(display); }

// Xlib's default handler ends the process on any protocol error, from any
// connection in it. Hosts replace it, as plug-ins rely on: JUCE's windows name
// properties by atoms that a bare X server without a window manager lacks.
int ignoreError(Display*, XErrorEvent*) { return 0; }
} // namespace

X11ParentWindow::X11ParentWindow(int width, int height)
{
    auto* opened = XOpenDisplay(nullptr);
    if (opened == nullptr)
        return;

    display = opened;
    previousErrorHandler = reinterpret_cast<void*>(XSetErrorHandler(ignoreError));
    const auto screen = DefaultScreen(opened);
    window = XCreateSimpleWindow(opened, RootWindow(opened, screen), 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, BlackPixel(opened, screen),
                                 BlackPixel(opened, screen));
    XMapWindow(opened, window);
    XSync(opened, False);
}

X11ParentWindow::~X11ParentWindow()
{
    if (display == nullptr)
        return;
    XDestroyWindow(asDisplay(display), window);
    XCloseDisplay(asDisplay(display));
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previousErrorHandler));
}

std::vector<X11ParentWindow::Size> X11ParentWindow::childSizes() const
{
    std::vector<Size> sizes;
    XSync(asDisplay(display), False);

    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(asDisplay(display), window, &root, &parent, &children, &count) == 0)
        return sizes;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes(asDisplay(display), children[i], &attributes) != 0)
            sizes.push_back({ attributes.width, attributes.height });
    }
    if (children != nullptr)
        XFree(children);
    return sizes;
}
