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
    // An opaque layer (one that covers its whole area) is copied rather than
    // blended when drawn.
    explicit CachedLayer(juce::Image::PixelFormat formatToUse = juce::Image::ARGB) : format(formatToUse) {}

    // The layer for a component of the given size and for the key, after
    // paintLayer has drawn it into a fresh transparent image if either differs
    // from last time.
    template <typename PaintFunction>
    const juce::Image& get(juce::Rectangle<int> area, const Key& key, PaintFunction&& paintLayer)
    {
        const auto size = area.withZeroOrigin();
        if (image.isValid() && image.getBounds() == size && paintedFor == key)
            return image;

        if (image.getBounds() == size)
            image.clear(size);
        else
            image = juce::Image(format, juce::jmax(1, size.getWidth()), juce::jmax(1, size.getHeight()), true);

        juce::Graphics g(image);
        paintLayer(g);
        paintedFor = key;
        return image;
    }

private:
    juce::Image::PixelFormat format;
    juce::Image image;
    Key paintedFor {};
};

// For a layer that changes only with the size.
struct SizeOnly
{
    bool operator==(const SizeOnly&) const { return true; }
};
