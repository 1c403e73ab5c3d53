#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Part of a component's picture that depends on only a few values, kept in an
// image and painted again only when its size or those values change. Drawing
// the image is a plain copy, far cheaper than the gradients, resampled
// pictures and outlines it holds, which matters for a display that repaints
// sixty times a second.
template <typename Key>
class CachedLayer
{
public:
    // The layer for a component of the given size and for the key, after
    // paintLayer has drawn it into the image if any of them differs from last
    // time. A layer that paintLayer covers completely can be an RGB image,
    // which is copied rather than blended when drawn, and is painted over
    // what it held before; any other layer starts transparent.
    template <typename PaintFunction>
    const juce::Image& get(juce::Rectangle<int> area, const Key& key, PaintFunction&& paintLayer,
                           juce::Image::PixelFormat format = juce::Image::ARGB)
    {
        const auto size = area.withZeroOrigin();
        if (image.isValid() && image.getBounds() == size && image.getFormat() == format && paintedFor == key)
            return image;

        if (image.getBounds() == size && image.getFormat() == format)
        {
            if (format != juce::Image::RGB)
                image.clear(size);
        }
        else
            image = juce::Image(format, juce::jmax(1, size.getWidth()), juce::jmax(1, size.getHeight()), true);

        juce::Graphics g(image);
        paintLayer(g);
        paintedFor = key;
        return image;
    }

private:
    juce::Image image;
    Key paintedFor {};
};

// For a layer that changes only with the size.
struct SizeOnly
{
    bool operator==(const SizeOnly&) const { return true; }
};
