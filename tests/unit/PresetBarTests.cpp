/*
 * Exercises the preset strip: hit-testing positions against eight cells at a 78-pixel pitch, hover
 * tracking through mouseMove and mouseExit, and selection through mouseDown, which reports each
 * press via onPresetSelected. Each state is also checked by the fill it paints. The fixture sets
 * the bounds and the names before any event is sent, because lookups depend on both. Colours are
 * checked by rendering onto black and sampling a pixel clear of outline and caption. Further cases
 * cover an empty name list, presses in gaps, and bars too narrow to hold a cell.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using editortest::mouseEventAt;
using editortest::renderOnBlack;

const std::vector<juce::String> eightNames { "Clean", "Dark Tape", "Broken Radio", "Cosmic Void",
                                             "VHS Memories", "Demon Core", "Ghost Freq", "Midnight Haze" };

// When a cell is both selected and hovered, the selected fill is the one painted.
const juce::Colour selectedFill(127, 0, 255);
const juce::Colour hoveredFill(56, 56, 80);
const juce::Colour idleFill(42, 42, 62);

// The bar as the editor holds it: 624 x 26 with eight cells 73 wide, 5 apart.
class PresetBarFixture : public testing::Test
{
protected:
    PresetBarFixture()
    {
        bar.setBounds(0, 0, 624, 26);
        bar.setPresets(eightNames);
        // Records every reported index in order, repeats included, so double presses stay visible.
        bar.onPresetSelected = [this](int index) { reported.push_back(index); };
    }

    static juce::Point<float> cellCentre(int index)
    {
        // Cell i spans x from 78i to 78i+72, so its centre is 78i+36; cell 2's centre is at 192,
        // and y 13 is half the 26-pixel height.
        return { static_cast<float>(index * 78 + 36), 13.0f };
    }

    void press(juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        bar.mouseDown(mouseEventAt(bar, position, position, modifiers));
    }

    void moveTo(juce::Point<float> position) { bar.mouseMove(mouseEventAt(bar, position)); }

    // A spot inside a cell that neither its outline, its corners nor its caption touch.
    juce::Colour fillOf(int index)
    {
        // Samples the pixel at offset (6, 4) inside cell index, which is inside the fill but clear
        // of its edges and text.
        return renderOnBlack(bar).getPixelAt(index * 78 + 6, 4);
    }

    PresetBar bar;
    std::vector<int> reported;
};

TEST_F(PresetBarFixture, FindsTheCellUnderAPosition)
{
    // Cell 7 starts at 7*78 = 546 and ends at 618, since 8*78-5 = 619; the 624-wide bar therefore
    // leaves x 619..623 outside every cell.
    const struct
    {
        int x, y, expected;
    } cases[] = {
        { 0, 0, 0 },     { 72, 25, 0 },    // first cell, both corners
        { 73, 13, -1 },  { 77, 13, -1 },   // the gap after it
        { 78, 13, 1 },   { 546, 13, 7 },   // next cells start every 78 pixels
        { 618, 13, 7 },  { 619, 13, -1 },  // last cell ends at 619 ...
        { 623, 13, -1 }, { 700, 13, -1 },  // ... leaving a blank tail
        { -1, 13, -1 },  { 10, -1, -1 },   { 10, 26, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ(bar.presetIndexAt({ c.x, c.y }), c.expected) << c.x << ", " << c.y;
}

TEST_F(PresetBarFixture, StartsWithTheFirstPresetSelectedAndNothingHovered)
{
    EXPECT_EQ(bar.getSelectedIndex(), 0);
    EXPECT_EQ(bar.getHoveredIndex(), -1);
    EXPECT_EQ(fillOf(0), selectedFill);
    EXPECT_EQ(fillOf(1), idleFill);
}

TEST_F(PresetBarFixture, LightsTheCellUnderTheMouseUntilItLeaves)
{
    moveTo(cellCentre(2));
    EXPECT_EQ(bar.getHoveredIndex(), 2);
    EXPECT_EQ(fillOf(2), hoveredFill);

    // x = 231 falls in the gap after cell 2, which runs from 229 to 233.
    moveTo({ 2 * 78 + 75, 13 });
    EXPECT_EQ(bar.getHoveredIndex(), -1) << "a gap clears the light";
    EXPECT_EQ(fillOf(2), idleFill);

    moveTo(cellCentre(3));
    // On exit the hover light clears, even though the last move left cell 3 lit.
    bar.mouseExit(mouseEventAt(bar, { 700.0f, 13.0f }));
    EXPECT_EQ(bar.getHoveredIndex(), -1);
    EXPECT_EQ(fillOf(3), idleFill);
}

TEST_F(PresetBarFixture, ReportsEveryPressOnACellWithAnyButton)
{
    press(cellCentre(3));
    press(cellCentre(3));
    press(cellCentre(6), juce::ModifierKeys::rightButtonModifier);

    EXPECT_EQ(reported, (std::vector<int> { 3, 3, 6 }));
    EXPECT_EQ(bar.getSelectedIndex(), 6);
    EXPECT_EQ(fillOf(6), selectedFill);
    EXPECT_EQ(fillOf(3), idleFill);
}

TEST_F(PresetBarFixture, IgnoresPressesBetweenAndBesideTheCells)
{
    press(cellCentre(4));
    reported.clear();

    // x 75 is in the gap after cell 0, x 621 is in the blank tail, and x -3 is left of the bar.
    for (const juce::Point<float> position : { juce::Point<float>(75.0f, 13.0f), { 621.0f, 13.0f }, { -3.0f, 13.0f } })
        press(position);

    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(bar.getSelectedIndex(), 4);
}

TEST_F(PresetBarFixture, PressingDoesNotChangeTheHoverLight)
{
    moveTo(cellCentre(1));
    press(cellCentre(1));
    EXPECT_EQ(bar.getHoveredIndex(), 1);
}

TEST_F(PresetBarFixture, SelectionWinsOverHover)
{
    press(cellCentre(1));
    moveTo(cellCentre(1));
    EXPECT_EQ(fillOf(1), selectedFill);

    moveTo(cellCentre(2));
    EXPECT_EQ(fillOf(1), selectedFill);
    EXPECT_EQ(fillOf(2), hoveredFill);
}

TEST_F(PresetBarFixture, SelectedCaptionIsWhite)
{
    const auto image = renderOnBlack(bar);
    // Returns the brightest pixel in a cell's interior, which is its caption: white text in the
    // selected cell gives over 0.95.
    const auto brightestIn = [&image](int cell) {
        float best = 0.0f;
        for (int x = cell * 78 + 3; x < cell * 78 + 70; ++x)
            for (int y = 0; y < 26; ++y)
                best = std::max(best, image.getPixelAt(x, y).getPerceivedBrightness());
        return best;
    };

    EXPECT_GT(brightestIn(0), 0.95f);
    EXPECT_LT(brightestIn(1), 0.9f);
}

TEST(PresetBar, WithoutNamesDrawsNothingAndIgnoresTheMouse)
{
    PresetBar bar;
    bar.setBounds(0, 0, 624, 26);
    int calls = 0;
    bar.onPresetSelected = [&calls](int) { ++calls; };

    bar.mouseMove(mouseEventAt(bar, { 36.0f, 13.0f }));
    bar.mouseDown(mouseEventAt(bar, { 36.0f, 13.0f }));

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(bar.getSelectedIndex(), -1);
    EXPECT_EQ(bar.getHoveredIndex(), -1);
    EXPECT_EQ(bar.presetIndexAt({ 36, 13 }), -1);

    const auto image = renderOnBlack(bar);
    for (int x = 0; x < image.getWidth(); x += 3)
        for (int y = 0; y < image.getHeight(); y += 3)
            ASSERT_EQ(image.getPixelAt(x, y), juce::Colours::black);
}

// Pressing at 3*78+10 = 244 selects cell 3, and loading an empty list afterwards leaves that index
// in place.
TEST(PresetBar, AnEmptyListKeepsTheSelection)
{
    PresetBar bar;
    bar.setBounds(0, 0, 624, 26);
    bar.setPresets(eightNames);
    bar.mouseDown(mouseEventAt(bar, { 3.0f * 78.0f + 10.0f, 13.0f }));

    bar.setPresets({});
    EXPECT_EQ(bar.getSelectedIndex(), 3);
}

TEST(PresetBar, ANarrowBarNeverFailsToPaintOrLookUp)
{
    PresetBar bar;
    bar.setPresets(eightNames);
    for (const int width : { 1, 20, 43 })
    {
        bar.setBounds(0, 0, width, 26);
        renderOnBlack(bar);
        // At these widths, no cell covers x 0 at widths 1 and 20, while at width 43 x 0 lies in
        // cell 0.
        EXPECT_EQ(bar.presetIndexAt({ 0, 13 }), width >= 43 ? 0 : -1) << width;
    }
}
} // namespace
