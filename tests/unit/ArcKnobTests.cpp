/*
 * Renders ArcKnob onto black at known sizes and values and checks single pixels at computed track
 * angles, sorting them as pink accent, white pointer or faint neutral grey. Angles run clockwise
 * from 12 o'clock, and onTrack turns one into a pixel on the 130-pixel knob. Text is checked by
 * rendering two knobs and comparing their pixels, either whole or cropped to the number area.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using editortest::renderOnBlack;

const juce::Colour pink(255, 0, 127);

// Track start and end, in the arc convention: 0 at 12 o'clock, clockwise.
constexpr float trackStart = 2.3561945f;
// 2.356 rad is 135°, lower right, and 7.069 rad is 405°, that is 45°, upper right. The track
// sweeps 270° clockwise and leaves the quarter around 3 o'clock open.
constexpr float trackEnd = 7.0685835f;

juce::Image renderKnob(double value, int side = 130, const juce::String& label = "Melt")
{
    ArcKnob knob(label, pink, true);
    knob.setBounds(0, 0, side, side);
    knob.setValue(value);
    return renderOnBlack(knob);
}

// On the 130-pixel large knob the track is centred at (65, 54) with radius 38.
juce::Point<int> onTrack(float angle, float radius = 38.0f)
{
    // Screen y grows downwards, hence the minus on the cosine. π/2 (3 o'clock) gives (103, 54) and
    // 3π/2 (9 o'clock) gives (27, 54).
    return { juce::roundToInt(65.0f + radius * std::sin(angle)), juce::roundToInt(54.0f - radius * std::cos(angle)) };
}

bool isAccent(juce::Colour pixel)
{
    // Accepts colours near the pink (255, 0, 127) handed to the knob, not only its exact value.
    return pixel.getRed() > 200 && pixel.getGreen() < 60 && pixel.getBlue() > 80;
}

bool isWhite(juce::Colour pixel)
{
    return pixel.getRed() > 220 && pixel.getGreen() > 220 && pixel.getBlue() > 220;
}

bool isFaintGrey(juce::Colour pixel)
{
    // All three channels are equal and each is below 40.
    return pixel.getRed() < 40 && pixel.getRed() == pixel.getGreen() && pixel.getGreen() == pixel.getBlue();
}

juce::Image crop(const juce::Image& image, juce::Rectangle<int> area)
{
    return image.getClippedImage(area).createCopy();
}

// Loops over a's size only, so b must be at least as large; it stops at the first differing pixel.
bool samePixels(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

TEST(ArcKnob, AtTheMinimumShowsOnlyTheTrackAndThePointerAtTheLowerRightStart)
{
    const auto image = renderKnob(0.0);

    EXPECT_TRUE(isWhite(image.getPixelAt(onTrack(trackStart).x, onTrack(trackStart).y)));
    for (const float angle : { 3.1415927f, 4.712389f, 6.2831855f })
        EXPECT_TRUE(isFaintGrey(image.getPixelAt(onTrack(angle).x, onTrack(angle).y))) << "angle " << angle;
}

TEST(ArcKnob, AtTheMaximumTheArcCoversTheTrackAndThePointerSitsAtTheUpperRightEnd)
{
    const auto image = renderKnob(100.0);

    for (const float angle : { 2.6f, 3.1415927f, 4.712389f, 6.2831855f, 6.8f })
        EXPECT_TRUE(isAccent(image.getPixelAt(onTrack(angle).x, onTrack(angle).y))) << "angle " << angle;

    EXPECT_TRUE(isWhite(image.getPixelAt(onTrack(trackEnd).x, onTrack(trackEnd).y)));

    // The opening faces 3 o'clock: nothing is drawn there.
    EXPECT_EQ(image.getPixelAt(103, 54), juce::Colours::black);
}

// With the opening at 3 o'clock, the middle of the range sits at 9 o'clock.
TEST(ArcKnob, HalfTheRangeEndsTheArcAtNineOClock)
{
    const auto image = renderKnob(50.0);

    EXPECT_TRUE(isAccent(image.getPixelAt(onTrack(3.1415927f).x, onTrack(3.1415927f).y)));
    EXPECT_TRUE(isWhite(image.getPixelAt(27, 54)));
    EXPECT_TRUE(isFaintGrey(image.getPixelAt(onTrack(6.2831855f).x, onTrack(6.2831855f).y)));
}

// Half a percent of the range is too little for an arc. A knob this large puts
// the pointer far enough from the track's start for the arc's start to show.
TEST(ArcKnob, DrawsTheValueArcOnlyAboveHalfAPercent)
{
    constexpr int side = 1500;
    // The same formulas with 100 in place of 1470 give the 130-pixel knob's centre row 54 and
    // radius 38.
    const float centre = 4.0f + 1470.0f / 2.0f;
    const float radius = 0.38f * 1470.0f;
    const auto trackStartPixel = [&](const juce::Image& image) {
        return image.getPixelAt(juce::roundToInt(static_cast<float>(side) / 2.0f + radius * std::sin(trackStart)),
                                juce::roundToInt(centre - radius * std::cos(trackStart)));
    };

    // On the 0–100 range, 0.5 leaves the track start grey and 0.6 paints it with the accent.
    EXPECT_TRUE(isFaintGrey(trackStartPixel(renderKnob(0.5, side))));
    EXPECT_TRUE(isAccent(trackStartPixel(renderKnob(0.6, side))));
}

TEST(ArcKnob, ShowsTheValueTruncatedToAWholeNumber)
{
    const juce::Rectangle<int> numberArea(40, 40, 50, 28);
    const struct
    {
        double value, sameAs, differentFrom;
    } cases[] = { { 49.9, 49.0, 50.0 }, { 99.9, 99.0, 100.0 }, { 0.9, 0.0, 1.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Each value is compared with the whole numbers on either side: 49.9 must look like 49,
        // not 50.
        const auto shown = crop(renderKnob(c.value), numberArea);
        EXPECT_TRUE(samePixels(shown, crop(renderKnob(c.sameAs), numberArea)));
        EXPECT_FALSE(samePixels(shown, crop(renderKnob(c.differentFrom), numberArea)));
    }
}

TEST(ArcKnob, WritesItsLabelInUpperCase)
{
    // Only the label text differs, so equal images mean the label is drawn upper-cased. The MAX
    // case shows the comparison does notice a different label.
    EXPECT_TRUE(samePixels(renderKnob(0.0, 130, "Mix"), renderKnob(0.0, 130, "MIX")));
    EXPECT_FALSE(samePixels(renderKnob(0.0, 130, "Mix"), renderKnob(0.0, 130, "MAX")));
}
} // namespace
