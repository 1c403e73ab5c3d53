/*
 * Holds the factory presets in list order and applies one by clamping the requested index, then
 * writing that preset's values through Parameters::setAllNotifyingHost.
 */
#include "PresetManager.h"

PresetManager::PresetManager()
    : presets {
          //  name             melt  grime  abyss  mix    in     out
          { "Clean",           0.0f,  0.0f,  0.0f, 100.0f, 50.0f, 50.0f },
          { "Dark Tape",      45.0f, 15.0f, 30.0f,  75.0f, 50.0f, 50.0f },
          { "Broken Radio",   20.0f, 70.0f, 10.0f,  85.0f, 50.0f, 50.0f },
          { "Cosmic Void",    10.0f,  5.0f, 90.0f,  60.0f, 50.0f, 50.0f },
          { "VHS Memories",   75.0f, 25.0f, 40.0f,  80.0f, 50.0f, 50.0f },
          { "Demon Core",     50.0f, 95.0f, 60.0f,  90.0f, 50.0f, 50.0f },
          { "Ghost Freq",     35.0f, 40.0f, 70.0f,  70.0f, 50.0f, 50.0f },
          { "Midnight Haze",  60.0f, 10.0f, 55.0f,  65.0f, 50.0f, 50.0f },
      }
{
}

int PresetManager::clampIndex(int index) const
{
    // Example: with eight presets, -3 becomes 0 and 20 becomes 7.
    return juce::jlimit(0, static_cast<int>(presets.size()) - 1, index);
}

void PresetManager::apply(int index, juce::AudioProcessorValueTreeState& parameters) const
{
    // values() gives the six numbers in table order, which is the order setAllNotifyingHost writes
    // them.
    Parameters::setAllNotifyingHost(parameters, presets[static_cast<size_t>(clampIndex(index))].values());
}
