#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using editortest::childrenOf;

class EditorLayout : public testing::Test
{
protected:
    ZorlupFXAudioProcessor processor;
    ZorlupFXAudioProcessorEditor editor { processor };
};

struct KnobRow
{
    const char* label;
    juce::Colour accent;
    bool isLarge;
    juce::Rectangle<int> bounds;
};

TEST_F(EditorLayout, WindowIsAFixedSize)
{
    EXPECT_EQ(editor.getWidth(), 860);
    EXPECT_EQ(editor.getHeight(), 660);
    EXPECT_FALSE(editor.isResizable());

    // No resizer corner or other hidden extra child beside the eight.
    EXPECT_EQ(editor.getNumChildComponents(), 8);
}

TEST_F(EditorLayout, ChildrenSitWhereTheLayoutPutsThemInZOrder)
{
    const auto children = childrenOf(editor);

    EXPECT_EQ(children.orb.getBounds(), juce::Rectangle<int>(300, 52, 260, 260));
    EXPECT_EQ(children.presetBar.getBounds(), juce::Rectangle<int>(220, 8, 624, 26));

    const juce::Colour utility(136, 136, 153);
    const std::pair<ArcKnob*, KnobRow> knobs[] = {
        { &children.melt, { "Melt", juce::Colour(255, 0, 127), true, { 205, 322, 130, 130 } } },
        { &children.grime, { "Grime", juce::Colour(0, 229, 255), true, { 365, 322, 130, 130 } } },
        { &children.abyss, { "Abyss", juce::Colour(127, 0, 255), true, { 525, 322, 130, 130 } } },
        { &children.mix, { "Mix", utility, false, { 277, 462, 85, 85 } } },
        { &children.input, { "Input", utility, false, { 387, 462, 85, 85 } } },
        { &children.output, { "Output", utility, false, { 497, 462, 85, 85 } } },
    };

    for (const auto& [knob, row] : knobs)
    {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(knob->getBounds(), row.bounds);
        EXPECT_EQ(knob->label, row.label);
        EXPECT_EQ(knob->accentColour, row.accent);
        EXPECT_EQ(knob->isLarge, row.isLarge);
        EXPECT_TRUE(knob->isVisible());
    }

    EXPECT_TRUE(children.orb.isVisible());
    EXPECT_TRUE(children.presetBar.isVisible());
}

TEST_F(EditorLayout, NoTwoChildrenOverlap)
{
    for (int i = 0; i < editor.getNumChildComponents(); ++i)
        for (int j = i + 1; j < editor.getNumChildComponents(); ++j)
            EXPECT_FALSE(editor.getChildComponent(i)->getBounds().intersects(editor.getChildComponent(j)->getBounds()))
                << "children " << i << " and " << j;
}

// The background alone, painted into a canvas larger than the window so that a
// grid line one step too far would show.
class EditorBackground : public EditorLayout
{
protected:
    void SetUp() override
    {
        juce::Graphics g(canvas);
        editor.paint(g);
    }

    bool hasGridLineAt(int x, int y) const
    {
        // Grid lines are white at 1.5 % over a background whose green is 10;
        // the violet glow adds no green.
        return canvas.getPixelAt(x, y).getGreen() >= 12;
    }

    juce::Image canvas { juce::Image::RGB, 900, 700, true };
};

TEST_F(EditorBackground, GridStopsInsideTheWindow)
{
    constexpr int rowWithoutHorizontalLine = 300;
    for (int x = 0; x < canvas.getWidth(); x += 20)
    {
        const bool expected = x % 40 == 0 && x <= 840;
        EXPECT_EQ(hasGridLineAt(x, rowWithoutHorizontalLine), expected) << "x = " << x;
    }

    constexpr int columnWithoutVerticalLine = 300;
    for (int y = 0; y < canvas.getHeight(); y += 20)
    {
        const bool expected = y % 40 == 0 && y <= 640;
        EXPECT_EQ(hasGridLineAt(columnWithoutVerticalLine, y), expected) << "y = " << y;
    }
}

TEST_F(EditorBackground, FillsTheWindowWithTheDarkBackground)
{
    // Far from the glow's centre, off the grid, the frame and the texts.
    EXPECT_EQ(canvas.getPixelAt(850, 610), juce::Colour(10, 10, 15));
    // Outside the window nothing but the fill of the whole canvas.
    EXPECT_EQ(canvas.getPixelAt(880, 690), juce::Colour(10, 10, 15));
}

TEST_F(EditorBackground, GlowIsVioletAndBrightestAboveTheMiddle)
{
    const auto centre = canvas.getPixelAt(430 + 20, 198 + 20);
    const auto rim = canvas.getPixelAt(850, 610);
    EXPECT_GT(centre.getBlue(), rim.getBlue());
    EXPECT_GT(centre.getRed(), rim.getRed());
}

TEST_F(EditorBackground, TitleSweepsFromPinkToCyan)
{
    // The brightest pixel of the title in its left and in its right part.
    const auto brightestIn = [this](int left, int right) {
        juce::Colour best;
        for (int x = left; x < right; ++x)
            for (int y = 12; y < 42; ++y)
                if (canvas.getPixelAt(x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                    best = canvas.getPixelAt(x, y);
        return best;
    };

    // The title is shorter than its box, so it never quite reaches the cyan end.
    const auto left = brightestIn(20, 45);
    const auto right = brightestIn(85, 120);
    EXPECT_GT(left.getRed(), left.getGreen());
    EXPECT_GT(left.getRed(), right.getRed());
    EXPECT_GT(right.getGreen(), left.getGreen() + 40);
}
// JUCE paints nothing beneath a component that calls itself opaque, so the
// editor and the orb inside it must cover every pixel of their boxes: painted
// over a colour that appears nowhere in them, none of it may show through.
TEST_F(EditorLayout, OpaqueComponentsCoverEveryPixelTheyClaim)
{
    const auto children = childrenOf(editor);
    ASSERT_TRUE(editor.isOpaque());
    ASSERT_TRUE(children.orb.isOpaque());

    for (const auto level : { 0.0f, 2.5f })
    {
        children.orb.level = level;
        juce::Image image(juce::Image::RGB, editor.getWidth(), editor.getHeight(), false);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::magenta);
        editor.paintEntireComponent(g, true);

        int showingThrough = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                showingThrough += image.getPixelAt(x, y) == juce::Colours::magenta ? 1 : 0;
        EXPECT_EQ(showingThrough, 0) << "level " << level;
    }
}
} // namespace
