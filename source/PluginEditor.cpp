/*
 * Builds the editor: an orb, three large accent knobs and three small grey ones, each knob tied to
 * a parameter by an attachment, and a preset bar that switches the processor's program. A 30 Hz
 * timer copies the processor's output level and the three accent knobs, scaled to 0 to 1, into the
 * orb. The static background, made of glow, grid, frame, title and footer, is rendered into a
 * cached image and copied on every paint. Layout uses fixed pixel positions on an 860 by 660
 * canvas, with each row centred on the current width.
 */
#include "PluginEditor.h"

#include "editor/AccentColours.h"
#include "parameters/ParameterIDs.h"

#include <initializer_list>
#include <vector>

namespace
{
constexpr int editorWidth = 860;
constexpr int editorHeight = 660;
constexpr int gridSpacing = 40;

const juce::Colour backgroundColour(10, 10, 15);
const juce::Colour utilityKnobColour(136, 136, 153);

juce::Font verdana(float height, int style)
{
    return juce::Font("Verdana", height, style);
}

juce::String copyrightNotice()
{
    // The version comes from the build (project(VERSION) in the top CMakeLists.txt),
    // so the footer always names the release it is part of.
    return juce::String(juce::CharPointer_UTF8("\xc2\xa9 2026 Zorlup \xc2\xb7 Zorlup FX " JucePlugin_VersionString
                                               " \xc2\xb7 GPL-3.0"));
}
} // namespace

ZorlupFXAudioProcessorEditor::ZorlupFXAudioProcessorEditor(ZorlupFXAudioProcessor& pluginProcessor)
    : juce::AudioProcessorEditor(pluginProcessor),
      processorRef(pluginProcessor),
      meltKnob("Melt", AccentColours::melt, true),
      grimeKnob("Grime", AccentColours::grime, true),
      abyssKnob("Abyss", AccentColours::abyss, true),
      mixKnob("Mix", utilityKnobColour, false),
      inputKnob("Input", utilityKnobColour, false),
      outputKnob("Output", utilityKnobColour, false)
{
    setSize(editorWidth, editorHeight);
    // The background layer covers the whole editor, so the window around it
    // never needs to paint underneath.
    setOpaque(true);

    for (auto* child : std::initializer_list<juce::Component*> { &orb, &meltKnob, &grimeKnob, &abyssKnob,
                                                                 &mixKnob, &inputKnob, &outputKnob })
        addAndMakeVisible(child);

    // The attachments need the knobs built, and they keep each knob and its parameter in step from
    // here on.
    meltAttachment = attach(ParameterIDs::melt, meltKnob);
    grimeAttachment = attach(ParameterIDs::grime, grimeKnob);
    abyssAttachment = attach(ParameterIDs::abyss, abyssKnob);
    mixAttachment = attach(ParameterIDs::mix, mixKnob);
    inputGainAttachment = attach(ParameterIDs::inputGain, inputKnob);
    outputGainAttachment = attach(ParameterIDs::outputGain, outputKnob);

    showFactoryPresets();
    // Added after the orb and knobs, so the bar sits in front of them.
    addAndMakeVisible(presetBar);

    // The timer starts last, once the orb and every knob it reads exist.
    startTimerHz(30);
}

// The timer stops before any member goes, so no tick can reach a half-destroyed orb or knob.
ZorlupFXAudioProcessorEditor::~ZorlupFXAudioProcessorEditor()
{
    stopTimer();
}

std::unique_ptr<ZorlupFXAudioProcessorEditor::SliderAttachment>
ZorlupFXAudioProcessorEditor::attach(const char* parameterID, ArcKnob& knob)
{
    return std::make_unique<SliderAttachment>(processorRef.parameters, parameterID, knob);
}

// The bar always starts on the first preset; it does not follow the host's program.
void ZorlupFXAudioProcessorEditor::showFactoryPresets()
{
    // Names keep the presets' order, so the index the bar reports is the program index handed to
    // setCurrentProgram.
    std::vector<juce::String> names;
    for (const auto& preset : processorRef.presetManager.presets)
        names.push_back(preset.name);

    presetBar.setPresets(names);
    presetBar.onPresetSelected = [this](int index) { processorRef.setCurrentProgram(index); };
}

void ZorlupFXAudioProcessorEditor::resized()
{
    const int width = getWidth();

    // At 860 wide, the bar runs from x 220 to 844, right of the 200-pixel title that starts at x
    // 20, and the orb starts at (860 − 260) / 2 = 300.
    presetBar.setBounds(220, 8, width - 236, 26);
    orb.setBounds((width - 260) / 2, 52, 260, 260);

    // Three 130-pixel knobs with 30-pixel gaps take 450 pixels, so the row starts at 205; the
    // small row takes 3 × 85 + 2 × 25 = 305 and starts at 277.
    const int largeRowLeft = (width - 450) / 2;
    meltKnob.setBounds(largeRowLeft, 322, 130, 130);
    grimeKnob.setBounds(largeRowLeft + 160, 322, 130, 130);
    abyssKnob.setBounds(largeRowLeft + 320, 322, 130, 130);

    const int smallRowLeft = (width - 305) / 2;
    mixKnob.setBounds(smallRowLeft, 462, 85, 85);
    inputKnob.setBounds(smallRowLeft + 110, 462, 85, 85);
    outputKnob.setBounds(smallRowLeft + 220, 462, 85, 85);
}

// The background never changes, yet it is repainted under the orb at every
// frame of the orb's animation; so it is drawn once into an image and copied.
// A context that reaches beyond the window gets the plain fill there too.
void ZorlupFXAudioProcessorEditor::paint(juce::Graphics& g)
{
    if (! getLocalBounds().contains(g.getClipBounds()))
        g.fillAll(backgroundColour);

    // The layer is made at the editor's full size in RGB with no alpha, which suits an opaque
    // component.
    g.drawImageAt(backgroundLayer.get(
                      getLocalBounds(), {}, [this](juce::Graphics& layer) { paintBackground(layer); }, juce::Image::RGB),
                  0, 0);
}

void ZorlupFXAudioProcessorEditor::paintBackground(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
    paintGlowAndGrid(g);
    paintFrameAndTexts(g);
}

void ZorlupFXAudioProcessorEditor::paintGlowAndGrid(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);

    // The final true makes the gradient radial: centred at 30% of the height, reaching transparent
    // at the bottom edge, a radius of 462 pixels at height 660.
    g.setGradientFill(juce::ColourGradient(juce::Colour(127, 0, 255).withAlpha(0.04f), 0.5f * w, 0.3f * h,
                                           juce::Colours::transparentBlack, 0.5f * w, h,
                                           true));
    g.fillRect(getLocalBounds());

    g.setColour(juce::Colours::white.withAlpha(0.015f));
    // Lines every 40 pixels from 0: at 860 by 660 that gives 22 vertical lines and 17 horizontal
    // ones.
    for (int x = 0; x < width; x += gridSpacing)
        g.drawVerticalLine(x, 0.0f, h);
    for (int y = 0; y < height; y += gridSpacing)
        g.drawHorizontalLine(y, 0.0f, w);
}

void ZorlupFXAudioProcessorEditor::paintFrameAndTexts(juce::Graphics& g)
{
    g.setColour(juce::Colours::white.withAlpha(0.06f));
    // Shrinking by one pixel keeps the 1-pixel stroke inside the bounds instead of half outside.
    g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(1.0f), 12.0f, 1.0f);

    // The gradient spans x 20 to 200, the left part of the title's 200-pixel text box.
    g.setGradientFill(juce::ColourGradient(juce::Colour(255, 0, 127), 20.0f, 22.0f,
                                           juce::Colour(0, 255, 255), 200.0f, 22.0f,
                                           false));
    g.setFont(verdana(22.0f, juce::Font::bold));
    g.drawText("Z o r l u p", 20, 12, 200, 30, juce::Justification::centredLeft, false);

    g.setColour(juce::Colour(102, 102, 119));
    g.setFont(verdana(9.0f, juce::Font::bold));
    // The label sits at y 36, just below the preset bar, which ends at y 34.
    g.drawText("PRESETS", 220, 36, 60, 12, juce::Justification::centredLeft, false);

    g.setColour(juce::Colour(68, 68, 79));
    g.setFont(verdana(10.0f, juce::Font::plain));
    // The footer takes the bottom 25 pixels; the notice carries the version string supplied by the
    // build.
    g.drawText(copyrightNotice(), getLocalBounds().removeFromBottom(25), juce::Justification::centred, false);
}

void ZorlupFXAudioProcessorEditor::timerCallback()
{
    // The level is read atomically from the processor; the knob values, 0 to 100, are scaled so 50
    // becomes 0.5.
    orb.level = processorRef.outputRms.load();
    orb.meltAmount = static_cast<float>(meltKnob.getValue()) / 100.0f;
    orb.grimeAmount = static_cast<float>(grimeKnob.getValue()) / 100.0f;
    orb.abyssAmount = static_cast<float>(abyssKnob.getValue()) / 100.0f;
}
