#include "PluginEditor.h"

ZorlupFXAudioProcessorEditor::ZorlupFXAudioProcessorEditor(ZorlupFXAudioProcessor& p)
    : juce::AudioProcessorEditor(p), processorRef(p)
{
    setSize(860, 660);
}

void ZorlupFXAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(10, 10, 15));
}
