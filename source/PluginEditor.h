#pragma once

#include "PluginProcessor.h"

class ZorlupFXAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZorlupFXAudioProcessorEditor(ZorlupFXAudioProcessor&);

    void paint(juce::Graphics&) override;

private:
    ZorlupFXAudioProcessor& processorRef;
};
