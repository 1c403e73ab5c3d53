#pragma once

#include "CachedLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The animated display above the knobs: a circular cut-out of the engine
// picture, tinted and ringed in a colour mixed from the three character knobs,
// with pulse rings, a core glow and orbiting particles that follow the output
// level. The owner writes the four inputs; the orb's own timer animates it.
class OrbVisualizer : public juce::Component, public juce::Timer
{
public:
    struct Particle
    {
        float angle;
        float radius;
        float speed;
        float size;
        float alpha;
        float phase;
    };

    OrbVisualizer();
    ~OrbVisualizer() override;

    void paint(juce::Graphics& g) override;
    void timerCallback() override;
    void parentHierarchyChanged() override;

    // The knobs' accent colours weighted by their amounts; a muted violet when
    // all three are (nearly) off.
    static juce::Colour orbColour(float melt, float grime, float abyss);

    // Replaces the particles with a new cloud drawn from random. The constructor
    // does this once; a tool that needs the same picture every run seeds random
    // and calls it again.
    void scatterParticles();

    // An invalid image (a picture that failed to decode) is drawn as a shaded ball.
    juce::Image engineImage;
    std::vector<Particle> particles;
    juce::Random random;
    float animationTime = 0.0f;

    // Inputs, written by the owner and picked up at the next paint.
    float level = 0.0f;
    float meltAmount = 0.0f;
    float grimeAmount = 0.0f;
    float abyssAmount = 0.0f;

private:
    // What the layer under the pulse rings depends on besides the size.
    struct UnderLayerKey
    {
        juce::Colour colour;
        float level = 0.0f;
        const juce::ImagePixelData* picture = nullptr;
        juce::Rectangle<int> placeInParent;
        juce::Rectangle<int> parentArea;

        bool operator==(const UnderLayerKey& other) const;
    };

    const juce::Image& pictureResampledTo(juce::Rectangle<int> area);
    void paintWhatLiesBeneath(juce::Graphics& g);

    CachedLayer<UnderLayerKey> underLayer;
    CachedLayer<SizeOnly> vignetteShape;
    juce::Image resampledFrom;
    juce::Image resampledPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrbVisualizer)
};
