#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using editortest::renderOnBlack;

TEST(OrbColour, MixesTheAccentsOfTheKnobsByTheirAmounts)
{
    const struct
    {
        float melt, grime, abyss;
        juce::Colour expected;
    } cases[] = {
        { 0.0f, 0.0f, 0.0f, juce::Colour(140, 60, 200) },
        { 0.003f, 0.003f, 0.003f, juce::Colour(140, 60, 200) }, // sum below 0.01
        { 1.0f, 0.0f, 0.0f, juce::Colour(255, 0, 127) },
        { 0.0f, 1.0f, 0.0f, juce::Colour(0, 229, 255) },
        { 0.0f, 0.0f, 1.0f, juce::Colour(127, 0, 255) },
        { 0.4f, 0.4f, 0.4f, juce::Colour(127, 76, 212) },
        { 1.0f, 1.0f, 1.0f, juce::Colour(127, 76, 212) },
        { 0.5f, 0.25f, 0.0f, juce::Colour(170, 76, 169) },
    };

    for (const auto& c : cases)
        EXPECT_EQ(OrbVisualizer::orbColour(c.melt, c.grime, c.abyss), c.expected)
            << c.melt << ", " << c.grime << ", " << c.abyss;
}

TEST(OrbColour, StaysAValidColourForNonsenseAmounts)
{
    // Negative weights push components out of range; they are held to 0..255.
    EXPECT_EQ(OrbVisualizer::orbColour(1.0f, -0.98f, 0.0f), juce::Colour(255, 0, 0));
    EXPECT_EQ(OrbVisualizer::orbColour(std::nanf(""), 0.0f, 0.0f), juce::Colour(0, 0, 0));
}

// A picture we know: left half red, right half blue, in place of the engine.
juce::Image halvedPicture()
{
    juce::Image picture(juce::Image::RGB, 100, 100, true);
    juce::Graphics g(picture);
    g.setColour(juce::Colours::red);
    g.fillRect(0, 0, 50, 100);
    g.setColour(juce::Colours::blue);
    g.fillRect(50, 0, 50, 100);
    return picture;
}

class OrbFixture : public testing::Test
{
protected:
    OrbFixture()
    {
        orb.setBounds(0, 0, 260, 260);
        orb.particles.clear(); // random dots would land on the probed pixels
        orb.engineImage = halvedPicture();
    }

    juce::Colour at(const juce::Image& image, juce::Point<float> centre, float radius, float angle) const
    {
        return image.getPixelAt(juce::roundToInt(centre.x + radius * std::cos(angle)),
                                juce::roundToInt(centre.y + radius * std::sin(angle)));
    }

    static bool isDark(juce::Colour pixel)
    {
        return pixel.getRed() < 12 && pixel.getGreen() < 12 && pixel.getBlue() < 12;
    }

    OrbVisualizer orb;
};

TEST_F(OrbFixture, ClipsThePictureToTheOrb)
{
    const auto image = renderOnBlack(orb);
    const juce::Point<float> centre(130.0f, 130.0f);

    // Just inside R = 124.8 the picture shows; just outside, beyond the outline
    // and the innermost glow ring, it is cut away.
    // Straight up and down would probe the seam between the picture's halves.
    for (const float angle : { 0.0f, 0.785f, 1.3f, 2.356f, 3.1416f, 3.927f, 4.9f, 5.498f })
    {
        const auto inside = at(image, centre, 122.0f, angle);
        EXPECT_GT(std::max(inside.getRed(), inside.getBlue()), 150) << "angle " << angle;
        EXPECT_TRUE(isDark(at(image, centre, 126.8f, angle))) << "angle " << angle;
    }

    EXPECT_TRUE(isDark(image.getPixelAt(3, 3)));
}

TEST_F(OrbFixture, CentresThePictureOnTheOrb)
{
    const auto image = renderOnBlack(orb);

    EXPECT_GT(image.getPixelAt(60, 200).getRed(), 150);
    EXPECT_LT(image.getPixelAt(60, 200).getBlue(), 60);
    EXPECT_GT(image.getPixelAt(200, 200).getBlue(), 150);
    EXPECT_LT(image.getPixelAt(200, 200).getRed(), 60);
}

TEST_F(OrbFixture, DrawsTheRingsOutsideTheClip)
{
    orb.level = 1.0f;
    const auto image = renderOnBlack(orb);

    // The innermost glow ring moves out to R + 8 at full level; on the diagonal,
    // where the box leaves room for it.
    const auto ring = image.getPixelAt(223, 223);
    EXPECT_FALSE(isDark(ring));
}

TEST_F(OrbFixture, StaysRoundInABoxThatIsNotSquare)
{
    orb.setBounds(0, 0, 400, 260);
    const auto image = renderOnBlack(orb);
    const juce::Point<float> centre(200.0f, 130.0f);

    for (const float angle : { 0.0f, 1.4f, 3.1416f, 4.9f })
    {
        const auto inside = at(image, centre, 122.0f, angle);
        EXPECT_GT(std::max(inside.getRed(), inside.getBlue()), 150) << "angle " << angle;
        EXPECT_TRUE(isDark(at(image, centre, 126.8f, angle))) << "angle " << angle;
    }
}

TEST_F(OrbFixture, WithoutAPictureShowsAShadedBallInTheOrbColour)
{
    orb.engineImage = juce::Image();
    const auto image = renderOnBlack(orb);
    const juce::Point<float> centre(130.0f, 130.0f);

    // Idle colour (140, 60, 200): violet, lighter towards the middle.
    const auto middle = at(image, centre, 60.0f, 1.571f);
    const auto rim = at(image, centre, 120.0f, 1.571f);
    EXPECT_GT(middle.getBlue(), middle.getRed());
    EXPECT_GT(middle.getRed(), middle.getGreen());
    EXPECT_GT(middle.getPerceivedBrightness(), rim.getPerceivedBrightness());
    EXPECT_FALSE(isDark(rim));
    EXPECT_TRUE(isDark(at(image, centre, 126.8f, 1.571f)));
}

TEST_F(OrbFixture, TintsThePictureWithTheLevel)
{
    // Pure grime tints cyan: the red half gains green and blue as the level rises.
    orb.grimeAmount = 1.0f;
    const auto quiet = renderOnBlack(orb).getPixelAt(60, 200);
    orb.level = 0.6f;
    const auto loud = renderOnBlack(orb).getPixelAt(60, 200);

    EXPECT_GT(loud.getGreen(), quiet.getGreen() + 40);
}

// Only over its parent's painting does the orb cover its whole box.
TEST(OrbVisualizer, OnItsOwnKeepsItsAlphaChannel)
{
    OrbVisualizer orb;
    EXPECT_FALSE(orb.isOpaque());
}

TEST(OrbVisualizer, DecodesTheEnginePicture)
{
    OrbVisualizer orb;
    EXPECT_TRUE(orb.engineImage.isValid());
}

TEST(OrbVisualizer, ScattersSixtyParticlesWithinTheirRanges)
{
    OrbVisualizer orb;
    ASSERT_EQ(orb.particles.size(), 60u);

    const auto within = [](float value, float low, float high) { return value >= low && value < high; };
    for (const auto& p : orb.particles)
    {
        EXPECT_TRUE(within(p.angle, 0.0f, 6.2831855f)) << p.angle;
        EXPECT_TRUE(within(p.radius, 100.0f, 140.0f)) << p.radius;
        EXPECT_TRUE(within(p.speed, 0.003f, 0.011f)) << p.speed;
        EXPECT_TRUE(within(p.size, 0.8f, 2.8f)) << p.size;
        EXPECT_TRUE(within(p.alpha, 0.15f, 0.55f)) << p.alpha;
        EXPECT_TRUE(within(p.phase, 0.0f, 6.2831855f)) << p.phase;
    }

    // Scattered, not stacked: the radii spread over most of their range.
    const auto [smallest, largest] = std::minmax_element(orb.particles.begin(), orb.particles.end(),
                                                         [](const auto& a, const auto& b) { return a.radius < b.radius; });
    EXPECT_GT(largest->radius - smallest->radius, 20.0f);
}

TEST(OrbVisualizer, ParticlesAdvanceOncePerPaintAndFasterWhenLoud)
{
    OrbVisualizer orb;
    orb.setBounds(0, 0, 260, 260);
    orb.level = 0.5f;
    const auto before = orb.particles;

    orb.timerCallback();
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(orb.particles[i].angle, before[i].angle) << "the timer only moves the clock";

    renderOnBlack(orb);
    renderOnBlack(orb);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(orb.particles[i].angle, before[i].angle + 2.0f * (before[i].speed + 0.005f), 1.0e-5f);
}

TEST(OrbVisualizer, TimerAdvancesTheClock)
{
    OrbVisualizer orb;
    for (int i = 0; i < 10; ++i)
        orb.timerCallback();
    EXPECT_NEAR(orb.animationTime, 0.16f, 1.0e-6f);
}

// A parent whose painting the orb keeps in its layers.
class Backdrop : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.setGradientFill(juce::ColourGradient(juce::Colours::darkred, 0.0f, 0.0f, juce::Colours::navy, 300.0f, 300.0f, false));
        g.fillAll();
    }
};

int pixelsThatDiffer(const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt(x, y) == b.getPixelAt(x, y) ? 0 : 1;
    return differing;
}

// The orb keeps its still parts in layers between frames, painting them again
// only when what they show changes. An orb that has painted other levels and
// colours before must paint, pixel for pixel, what a new orb paints, over a
// parent and on its own.
TEST(OrbVisualizer, RepaintedAtNewSettingsMatchesAFreshOrb)
{
    struct Settings
    {
        float level;
        float grime;
    };
    const Settings sequence[] = {
        { 0.0f, 0.0f }, { 0.3f, 0.0f }, { 0.8f, 0.0f },
        { 0.9f, 0.0f }, // the tint is already at its strongest; only the rings move
        { 0.9f, 1.0f }, { 2.5f, 1.0f }, { 0.1f, 0.5f },
    };

    for (const bool overParent : { true, false })
    {
        SCOPED_TRACE(overParent ? "over a parent" : "on its own");
        Backdrop parent;
        OrbVisualizer orb;
        const auto place = [overParent](Backdrop& backdrop, OrbVisualizer& visualizer) -> juce::Component& {
            visualizer.particles.clear();
            backdrop.setBounds(0, 0, 300, 300);
            visualizer.setBounds(20, 20, 260, 260);
            if (! overParent)
                return visualizer;
            backdrop.addAndMakeVisible(visualizer);
            return backdrop;
        };
        auto& repainted = place(parent, orb);

        for (const auto& settings : sequence)
        {
            SCOPED_TRACE(testing::Message() << "level " << settings.level << ", grime " << settings.grime);
            Backdrop freshParent;
            OrbVisualizer fresh;
            auto& painted = place(freshParent, fresh);
            for (auto* visualizer : { &orb, &fresh })
            {
                visualizer->level = settings.level;
                visualizer->grimeAmount = settings.grime;
            }

            EXPECT_EQ(pixelsThatDiffer(renderOnBlack(repainted), renderOnBlack(painted)), 0);
        }
    }
}

TEST(OrbVisualizer, PaintsAtExtremeLevelsAndSizes)
{
    OrbVisualizer orb;
    for (const float level : { 0.0f, 3.5f, 1000.0f })
        for (const auto& bounds : { juce::Rectangle<int>(0, 0, 260, 260), juce::Rectangle<int>(0, 0, 1, 300) })
        {
            orb.level = level;
            orb.animationTime = 1.0e6f;
            orb.setBounds(bounds);
            renderOnBlack(orb);
        }
    SUCCEED();
}
} // namespace
