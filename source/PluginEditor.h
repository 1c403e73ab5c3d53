#pragma once

#include "PluginProcessor.h"
#include "editor/ArcKnob.h"
#include "editor/CachedLayer.h"
#include "editor/OrbVisualizer.h"
#include "editor/PresetBar.h"

#include <memory>

// The plug-in's fixed-size window: a painted background, the orb, the preset
// bar and six knobs. Its timer feeds the orb with the output level and the
// character knobs' values.
class ZorlupFXAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit ZorlupFXAudioProcessorEditor(ZorlupFXAudioProcessor& pluginProcessor);
    ~ZorlupFXAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    std::unique_ptr<SliderAttachment> attach(const char* parameterID, ArcKnob& knob);
    void showFactoryPresets();
    void paintBackground(juce::Graphics& g);
    void paintGlowAndGrid(juce::Graphics& g);
    void paintFrameAndTexts(juce::Graphics& g);

    ZorlupFXAudioProcessor& processorRef;

    OrbVisualizer orb;
    PresetBar presetBar;

    ArcKnob meltKnob;
    ArcKnob grimeKnob;
    ArcKnob abyssKnob;
    ArcKnob mixKnob;
    ArcKnob inputKnob;
    ArcKnob outputKnob;

    // Declared after the knobs so that each attachment goes before its knob.
    std::unique_ptr<SliderAttachment> meltAttachment;
    std::unique_ptr<SliderAttachment> grimeAttachment;
    std::unique_ptr<SliderAttachment> abyssAttachment;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<SliderAttachment> inputGainAttachment;
    std::unique_ptr<SliderAttachment> outputGainAttachment;

    CachedLayer<SizeOnly> backgroundLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZorlupFXAudioProcessorEditor)
};
