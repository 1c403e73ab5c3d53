#pragma once

#include <vector>

// A top-level window on the X display, standing in for the window a host
// opens to embed a plug-in's editor. Xlib stays inside the .cpp: its macros
// clash with names in the test frameworks.
class X11ParentWindow
{
public:
    X11ParentWindow(int width, int height);
    ~X11ParentWindow();

    X11ParentWindow(const X11ParentWindow&) = delete;
    X11ParentWindow& operator=(const X11ParentWindow&) = delete;

    // False when there is no display to open (outside xvfb-run).
    bool isOpen() const { return display != nullptr; }
    unsigned long id() const { return window; }

    struct Size
    {
        int width;
        int height;
    };

    // The windows embedded in this one, as the X server sees them now.
    std::vector<Size> childSizes() const;

private:
    void* display = nullptr;
    unsigned long window = 0;
    void* previousErrorHandler = nullptr;
};
