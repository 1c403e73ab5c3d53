#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The strip of preset buttons: one rounded cell per name, lit under the mouse,
// highlighted when clicked. A click reports the cell's index to the owner on
// every press, so pressing the highlighted cell again reloads its preset.
class PresetBar : public juce::Component
{
public:
    PresetBar();
    ~PresetBar() override;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    void setPresets(const std::vector<juce::String>& names);

    // The cell under a position relative to the bar, or -1 for gaps, the blank
    // tail and anything outside the bar.
    int presetIndexAt(juce::Point<int> position) const;

    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getHoveredIndex() const noexcept { return hoveredIndex; }

    std::function<void(int)> onPresetSelected;

private:
    int numCells() const noexcept;
    int cellWidth() const noexcept;
    int cellLeft(int index) const noexcept;
    void paintCell(juce::Graphics& g, int index) const;

    std::vector<juce::String> presetNames;
    int selectedIndex = -1;
    int hoveredIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBar)
};
