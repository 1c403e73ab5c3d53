#include "ArcKnob.h"

#include <algorithm>
#include <cmath>

namespace
{
struct KnobSizes
{
    float labelHeight;
    float radiusFraction;
    float strokeWidth;
    float glowExtraWidth;
    float pointerRadius;
    float valueFontHeight;
    float labelFontHeight;
};

constexpr KnobSizes largeSizes { 22.0f, 0.38f, 4.5f, 12.0f, 5.0f, 18.0f, 11.0f };
constexpr KnobSizes smallSizes { 18.0f, 0.35f, 3.0f, 6.0f, 3.5f, 12.0f, 9.0f };

// Angles in the convention of juce::Path::addCentredArc (0 at 12 o'clock,
// clockwise). The track starts at half past four and ends at half past one, so
// its opening faces 3 o'clock.
constexpr float trackStartAngle = 2.3561945f;
constexpr float trackEndAngle = 7.0685835f;
constexpr float trackSweep = 4.712389f;

// Below half a percent the arc would be a dot hidden under the pointer.
constexpr float minimumVisibleProportion = 0.005f;

const juce::Colour trackColour = juce::Colour(255, 255, 255).withAlpha(0.06f);
const juce::Colour valueTextColour(224, 224, 232);
const juce::Colour labelTextColour(153, 153, 170);

struct KnobGeometry
{
    juce::Rectangle<float> square;
    juce::Point<float> centre;
    float radius;
};

KnobGeometry computeGeometry(juce::Rectangle<float> localBounds, const KnobSizes& sizes)
{
    const auto inner = localBounds.reduced(4.0f);
    const float side = std::min(inner.getWidth(), inner.getHeight() - sizes.labelHeight);
    const juce::Rectangle<float> square(inner.getX() + inner.getWidth() / 2.0f - side / 2.0f, inner.getY(), side, side);
    return { square, square.getCentre(), sizes.radiusFraction * side };
}

juce::Point<float> pointOnArc(juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle) };
}

void strokeArc(juce::Graphics& g, const KnobGeometry& geometry, float endAngle, float width)
{
    juce::Path arc;
    arc.addCentredArc(geometry.centre.x, geometry.centre.y, geometry.radius, geometry.radius, 0.0f,
                      trackStartAngle, endAngle, true);
    g.strokePath(arc, juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                 juce::AffineTransform());
}

void fillDisc(juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse(centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}
} // namespace

ArcKnob::ArcKnob(const juce::String& labelText, juce::Colour accent, bool large)
    : accentColour(accent), isLarge(large), label(labelText)
{
    setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setRange(0.0, 100.0, 0.1);
    setValue(0.0);
}

ArcKnob::~ArcKnob() = default;

void ArcKnob::paint(juce::Graphics& g)
{
    const auto& sizes = isLarge ? largeSizes : smallSizes;
    const auto geometry = computeGeometry(getLocalBounds().toFloat(), sizes);

    // Linear on purpose: the arc shows the plain value, whatever skew the slider has.
    const auto proportion = static_cast<float>((getValue() - getMinimum()) / (getMaximum() - getMinimum()));
    const float valueAngle = trackStartAngle + trackSweep * proportion;

    g.setColour(trackColour);
    strokeArc(g, geometry, trackEndAngle, sizes.strokeWidth);

    if (proportion > minimumVisibleProportion)
    {
        g.setColour(accentColour.withAlpha(0.15f));
        strokeArc(g, geometry, valueAngle, sizes.strokeWidth + sizes.glowExtraWidth);
        g.setColour(accentColour);
        strokeArc(g, geometry, valueAngle, sizes.strokeWidth);
    }

    const auto pointer = pointOnArc(geometry.centre, geometry.radius, valueAngle);
    g.setColour(accentColour.withAlpha(0.3f));
    fillDisc(g, pointer, 1.5f * sizes.pointerRadius);
    g.setColour(juce::Colours::white);
    fillDisc(g, pointer, sizes.pointerRadius);

    // Truncated, not rounded: 99.9 must not read as the maximum.
    g.setColour(valueTextColour);
    g.setFont(juce::Font("Verdana", sizes.valueFontHeight, juce::Font::bold));
    g.drawText(juce::String(static_cast<int>(getValue())), geometry.square, juce::Justification::centred, false);

    // A fixed 100-pixel box so that small knobs keep their captions centred even
    // where the caption is wider than the knob.
    g.setColour(labelTextColour);
    g.setFont(juce::Font("Verdana", sizes.labelFontHeight, juce::Font::bold));
    g.drawText(label.toUpperCase(),
               static_cast<int>(geometry.centre.x - 50.0f),
               static_cast<int>(geometry.square.getBottom() + 2.0f),
               100,
               static_cast<int>(sizes.labelHeight),
               juce::Justification::centred,
               false);
}
