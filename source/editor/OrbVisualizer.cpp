#include "OrbVisualizer.h"

#include "AccentColours.h"
#include "BinaryData.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int numParticles = 60;
constexpr float secondsPerTick = 0.016f;

const juce::Colour idleColour(140, 60, 200);
const juce::Colour coreGlowColour(0, 200, 255);

struct OrbGeometry
{
    juce::Rectangle<float> bounds;
    juce::Point<float> centre;
    float radius;
};

// The largest circle that fits, so a box that is not square still shows a round orb.
OrbGeometry orbGeometry(juce::Rectangle<float> bounds)
{
    const float side = std::min(bounds.getWidth(), bounds.getHeight());
    return { bounds, bounds.getCentre(), 0.48f * side };
}

// Level-driven alphas leave 0..1 at extreme levels; juce::Colour would accept
// them only after asserting.
juce::Colour withClampedAlpha(juce::Colour colour, float alpha)
{
    return colour.withAlpha(juce::jlimit(0.0f, 1.0f, alpha));
}

// Truncated toward zero and kept within a byte; anything that is not a positive
// number, NaN included, gives 0.
juce::uint8 toColourComponent(float value)
{
    return value > 0.0f ? static_cast<juce::uint8>(std::min(value, 255.0f)) : 0;
}

juce::Rectangle<float> circle(juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}

void strokeCircle(juce::Graphics& g, juce::Point<float> centre, float radius, float thickness)
{
    const auto square = circle(centre, radius);
    g.drawEllipse(square.getX(), square.getY(), square.getWidth(), square.getHeight(), thickness);
}

void fillCircle(juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse(circle(centre, radius));
}

// Where the picture lands: it spans 1.4 times the orb's diameter so the clip
// shows only its middle.
juce::Rectangle<int> pictureArea(const OrbGeometry& orb, const juce::Image& image)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    const float scale = 2.8f * orb.radius / static_cast<float>(std::min(width, height));
    const float drawnWidth = static_cast<float>(width) * scale;
    const float drawnHeight = static_cast<float>(height) * scale;

    return { static_cast<int>(orb.centre.x - drawnWidth / 2.0f),
             static_cast<int>(orb.centre.y - drawnHeight / 2.0f),
             static_cast<int>(drawnWidth),
             static_cast<int>(drawnHeight) };
}

// The picture resampled to the size it is drawn at, to be copied into place.
juce::Image scaledPicture(const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Image scaled(juce::Image::RGB, juce::jmax(1, area.getWidth()), juce::jmax(1, area.getHeight()), true);
    juce::Graphics g(scaled);
    g.drawImage(image, 0, 0, area.getWidth(), area.getHeight(), 0, 0, image.getWidth(), image.getHeight(), false);
    return scaled;
}

void paintTint(juce::Graphics& g, const OrbGeometry& orb, juce::Colour colour, float level)
{
    const float tint = juce::jlimit(0.0f, 0.3f, level / 2.0f);
    g.setColour(juce::Colour::fromFloatRGBA(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), tint));
    g.fillRect(orb.bounds);
}

void paintShadedBall(juce::Graphics& g, const OrbGeometry& orb, juce::Colour colour)
{
    g.setGradientFill(juce::ColourGradient(colour.brighter(0.4f), orb.centre.x, orb.centre.y,
                                           colour.darker(0.6f), orb.centre.x + orb.radius, orb.centre.y + orb.radius,
                                           true));
    fillCircle(g, orb.centre, orb.radius);
}

void paintPicture(juce::Graphics& g, const OrbGeometry& orb, const juce::Image& picture, juce::Point<int> pictureOrigin,
                  juce::Colour colour, float level)
{
    juce::Path disc;
    disc.addEllipse(circle(orb.centre, orb.radius));

    const juce::Graphics::ScopedSaveState savedState(g);
    g.reduceClipRegion(disc, juce::AffineTransform());

    if (picture.isValid())
    {
        // The parent's last colour would otherwise lend the picture its alpha.
        g.setOpacity(1.0f);
        g.drawImageAt(picture, pictureOrigin.x, pictureOrigin.y);
        paintTint(g, orb, colour, level);
    }
    else
    {
        paintShadedBall(g, orb, colour);
    }
}

void paintGlowRingsAndOutline(juce::Graphics& g, const OrbGeometry& orb, juce::Colour colour, float level)
{
    const float glow = 0.5f * level + 0.2f;
    for (int i = 3; i >= 0; --i)
    {
        const auto ring = static_cast<float>(i);
        g.setColour(withClampedAlpha(colour, (0.15f - 0.03f * ring) * glow));
        strokeCircle(g, orb.centre, orb.radius + 4.0f * ring + 8.0f * level, 2.0f);
    }

    g.setColour(withClampedAlpha(colour, 0.3f * level + 0.3f));
    strokeCircle(g, orb.centre, orb.radius, 1.5f);
}

// Silence keeps one slow ring breathing; sound brings all three, staggered.
void paintPulseRings(juce::Graphics& g, const OrbGeometry& orb, juce::Colour colour, float level, float time)
{
    const int numRings = level > 0.01f ? 3 : 1;
    for (int i = 0; i < numRings; ++i)
    {
        const auto ring = static_cast<float>(i);
        const float progress = std::fmod((0.3f * ring + 0.8f) * time + 2.1f * ring, 3.0f) / 3.0f;
        const float alpha = (0.25f * level + 0.08f) * (1.0f - progress);
        if (alpha > 0.01f)
        {
            g.setColour(withClampedAlpha(colour, alpha));
            strokeCircle(g, orb.centre, 15.0f * level + 40.0f + 0.7f * orb.radius * progress, 1.5f * level + 1.5f);
        }
    }
}

void paintCoreGlow(juce::Graphics& g, const OrbGeometry& orb, juce::Colour colour, float level)
{
    const float radius = 25.0f * level + 35.0f;
    const float alphaBase = 0.2f * level + 0.04f;
    const juce::Point<float> glowCentre(orb.centre.x, orb.centre.y - 8.0f);

    g.setGradientFill(juce::ColourGradient(withClampedAlpha(coreGlowColour, 1.5f * alphaBase), glowCentre.x, glowCentre.y,
                                           colour.withAlpha(0.0f), glowCentre.x, glowCentre.y + radius,
                                           true));
    fillCircle(g, glowCentre, radius);
}

// Particles advance once per paint, not per tick, and faster the louder the output.
void paintParticles(juce::Graphics& g, const OrbGeometry& orb, std::vector<OrbVisualizer::Particle>& particles,
                    juce::Colour colour, float level, float time)
{
    for (auto& particle : particles)
    {
        particle.angle = (0.01f * level + particle.speed) + particle.angle;

        const float alpha = juce::jlimit(0.0f, 0.7f, (2.0f * level + 0.3f) * particle.alpha);
        const float distance = std::sin(2.0f * time + particle.phase) * (12.0f * level + 5.0f) + particle.radius + 20.0f * level;
        const float dotRadius = (1.5f * level + 0.6f) * particle.size;

        g.setColour(colour.withAlpha(alpha));
        fillCircle(g, { orb.centre.x + distance * std::cos(particle.angle), orb.centre.y + distance * std::sin(particle.angle) },
                   dotRadius);
    }
}

// The vignette at full strength; it is drawn fainter by the level.
void paintVignetteShape(juce::Graphics& g, const OrbGeometry& orb)
{
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, orb.centre.x, orb.centre.y,
                                           juce::Colours::black, orb.centre.x + orb.radius, orb.centre.y, true));
    g.fillRect(orb.bounds);
}

// Loud output lifts the vignette until it vanishes.
float vignetteStrength(float level) { return juce::jlimit(0.0f, 1.0f, 0.15f - 0.08f * level); }
} // namespace

OrbVisualizer::OrbVisualizer()
    : engineImage(juce::ImageFileFormat::loadFrom(BinaryData::zorlupengine_jpg,
                                                  static_cast<size_t>(BinaryData::zorlupengine_jpgSize)))
{
    scatterParticles();

    startTimerHz(60);
}

OrbVisualizer::~OrbVisualizer() = default;

void OrbVisualizer::scatterParticles()
{
    particles.clear();
    particles.reserve(numParticles);
    for (int i = 0; i < numParticles; ++i)
    {
        // One draw per field, in field order, so a seed always gives the same cloud.
        const float angle = juce::MathConstants<float>::twoPi * random.nextFloat();
        const float radius = 100.0f + 40.0f * random.nextFloat();
        const float speed = 0.003f + 0.008f * random.nextFloat();
        const float size = 0.8f + 2.0f * random.nextFloat();
        const float alpha = 0.15f + 0.4f * random.nextFloat();
        const float phase = juce::MathConstants<float>::twoPi * random.nextFloat();
        particles.push_back({ angle, radius, speed, size, alpha, phase });
    }
}

juce::Colour OrbVisualizer::orbColour(float melt, float grime, float abyss)
{
    const float sum = melt + grime + abyss;
    if (sum < 0.01f)
        return idleColour;

    using ComponentGetter = juce::uint8 (juce::Colour::*)() const noexcept;
    const auto weightedMean = [=](ComponentGetter component) {
        const float weighted = static_cast<float>((AccentColours::melt.*component)()) * melt
                             + static_cast<float>((AccentColours::grime.*component)()) * grime
                             + static_cast<float>((AccentColours::abyss.*component)()) * abyss;
        return toColourComponent(weighted / sum);
    };

    return juce::Colour(weightedMean(&juce::Colour::getRed),
                        weightedMean(&juce::Colour::getGreen),
                        weightedMean(&juce::Colour::getBlue));
}

void OrbVisualizer::timerCallback()
{
    animationTime += secondsPerTick;
    repaint();
}

// What does not move from one frame to the next lies in cached layers: below
// the pulse rings the picture, tint, glow rings and outline, which change only
// with the colour and the level, and on top the vignette, whose shape changes
// only with the size. Only the rings, the core glow and the particles are drawn
// anew at every frame.
void OrbVisualizer::paint(juce::Graphics& g)
{
    const float outputLevel = level;
    const auto bounds = getLocalBounds();
    const auto orb = orbGeometry(bounds.toFloat());
    const auto colour = orbColour(meltAmount, grimeAmount, abyssAmount);

    const auto area = engineImage.isValid() ? pictureArea(orb, engineImage) : juce::Rectangle<int>();
    auto* parent = getParentComponent();
    const UnderLayerKey underKey { colour, outputLevel, engineImage.getPixelData(), getBoundsInParent(),
                                   parent != nullptr ? parent->getLocalBounds() : juce::Rectangle<int>() };

    g.setOpacity(1.0f);
    g.drawImageAt(underLayer.get(
                      bounds, underKey,
                      [&](juce::Graphics& layer) {
                          paintWhatLiesBeneath(layer);
                          const auto& picture = engineImage.isValid() ? pictureResampledTo(area) : engineImage;
                          paintPicture(layer, orb, picture, area.getPosition(), colour, outputLevel);
                          paintGlowRingsAndOutline(layer, orb, colour, outputLevel);
                      },
                      parent != nullptr ? juce::Image::RGB : juce::Image::ARGB),
                  0, 0);

    paintPulseRings(g, orb, colour, outputLevel, animationTime);
    paintCoreGlow(g, orb, colour, outputLevel);
    paintParticles(g, orb, particles, colour, outputLevel, animationTime);

    // The gradient is drawn once per size, and the level only sets how faintly
    // that shape is blended over the frame.
    g.setOpacity(vignetteStrength(outputLevel));
    g.drawImageAt(vignetteShape.get(bounds, SizeOnly {}, [&](juce::Graphics& shape) { paintVignetteShape(shape, orb); }),
                  0, 0);
}

bool OrbVisualizer::UnderLayerKey::operator==(const UnderLayerKey& other) const
{
    return colour == other.colour && level == other.level && picture == other.picture
        && placeInParent == other.placeInParent && parentArea == other.parentArea;
}

// The orb lies behind every other child, over nothing but its parent's own
// painting, the editor's still background. With that painted into the layer
// first, the layer is opaque and is copied at every frame instead of blended,
// and it holds exactly what the screen shows once the orb's still parts are
// drawn over the background.
void OrbVisualizer::paintWhatLiesBeneath(juce::Graphics& g)
{
    if (auto* parent = getParentComponent())
    {
        const juce::Graphics::ScopedSaveState savedState(g);
        g.setOrigin(-getPosition());
        parent->paint(g);
    }
}

// With its parent's painting in the layer the orb covers every pixel of its
// box, so JUCE need not paint the editor and the window beneath it at every
// frame; without a parent the layer keeps an alpha channel.
void OrbVisualizer::parentHierarchyChanged()
{
    setOpaque(getParentComponent() != nullptr);
}

// The picture is resampled once per orb size and picture, not at every frame.
const juce::Image& OrbVisualizer::pictureResampledTo(juce::Rectangle<int> area)
{
    if (resampledFrom != engineImage || resampledPicture.getBounds() != area.withZeroOrigin())
    {
        resampledPicture = scaledPicture(engineImage, area);
        resampledFrom = engineImage;
    }
    return resampledPicture;
}
