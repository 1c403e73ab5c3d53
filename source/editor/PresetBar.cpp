/*
 * Lays out one cell per preset name across the bar's width and maps mouse positions back to those
 * cells. The hovered and selected indices, kept up to date by the mouse handlers, decide each
 * cell's fill when it is painted. setPresets selects the first cell whenever names exist. The
 * mouse handlers repaint only when a cell's state changes, and a click reports its cell through
 * onPresetSelected after the selection is updated.
 */
#include "PresetBar.h"

#include <algorithm>

namespace
{
constexpr int cellGap = 5;
constexpr float cornerSize = 4.0f;
constexpr int captionInset = 3;

const juce::Colour selectedFill(127, 0, 255);
const juce::Colour hoveredFill(56, 56, 80);
const juce::Colour idleFill(42, 42, 62);
const juce::Colour outlineColour(68, 68, 85);
const juce::Colour idleCaption(204, 204, 221);
} // namespace

PresetBar::PresetBar() = default;

PresetBar::~PresetBar() = default;

void PresetBar::setPresets(const std::vector<juce::String>& names)
{
    presetNames = names;

    if (! presetNames.empty())
        selectedIndex = 0;

    repaint();
}

int PresetBar::numCells() const noexcept
{
    return static_cast<int>(presetNames.size());
}

// Integer division on purpose: what it leaves over stays blank at the right end.
int PresetBar::cellWidth() const noexcept
{
    const int n = numCells();
    if (n == 0)
        return 0;

    // Example: a 400-pixel bar with 8 cells gives (400 - 5 * 7) / 8 = 45. The cells and gaps then
    // span 395 pixels, leaving 5 blank.
    return (getWidth() - cellGap * (n - 1)) / n;
}

int PresetBar::cellLeft(int index) const noexcept
{
    // Each cell begins one width plus one gap after the previous one, so with a width of 45, cell
    // 2 starts at 100.
    return index * (cellWidth() + cellGap);
}

int PresetBar::presetIndexAt(juce::Point<int> position) const
{
    // An empty bar, or a point above or below it, hits no cell.
    if (presetNames.empty() || position.y < 0 || position.y >= getHeight())
        return -1;

    const int width = cellWidth();
    // Gaps fall between one cell's right edge and the next cell's left edge, so no cell matches
    // there. With a width of 45, x = 47 returns -1.
    for (int i = 0; i < numCells(); ++i)
    {
        const int left = cellLeft(i);
        if (left <= position.x && position.x < left + width)
            return i;
    }

    return -1;
}

void PresetBar::mouseMove(const juce::MouseEvent& event)
{
    // The position is converted to the bar's own coordinates before the lookup. Repainting only on
    // a change avoids a repaint on every mouse move.
    const int index = presetIndexAt(event.getEventRelativeTo(this).getPosition());
    if (index != hoveredIndex)
    {
        hoveredIndex = index;
        repaint();
    }
}

void PresetBar::mouseExit(const juce::MouseEvent&)
{
    // Clears the hover so that no cell stays lit after the mouse leaves.
    if (hoveredIndex != -1)
    {
        hoveredIndex = -1;
        repaint();
    }
}

void PresetBar::mouseDown(const juce::MouseEvent& event)
{
    const int index = presetIndexAt(event.getEventRelativeTo(this).getPosition());
    if (index == -1)
        return;

    // The selection is set and the callback fired even when the cell is already selected.
    selectedIndex = index;
    repaint();

    if (onPresetSelected)
        onPresetSelected(index);
}

void PresetBar::paint(juce::Graphics& g)
{
    for (int i = 0; i < numCells(); ++i)
        paintCell(g, i);
}

void PresetBar::paintCell(juce::Graphics& g, int index) const
{
    const int left = cellLeft(index);
    // A bar too narrow for its cells draws them empty rather than inside out.
    const int width = std::max(cellWidth(), 0);
    const int height = getHeight();
    const bool isSelected = index == selectedIndex;

    // Selection wins over hover, so the clicked preset stays visible under the mouse.
    g.setColour(isSelected ? selectedFill : (index == hoveredIndex ? hoveredFill : idleFill));
    g.fillRoundedRectangle(juce::Rectangle<int>(left, 0, width, height).toFloat(), cornerSize);

    g.setColour(outlineColour);
    // The half-pixel offset and one-pixel shrink keep the 1-pixel stroke inside the cell rather
    // than clipped at its edges.
    g.drawRoundedRectangle(static_cast<float>(left) + 0.5f, 0.5f,
                           static_cast<float>(std::max(width - 1, 0)),
                           static_cast<float>(std::max(height - 1, 0)),
                           cornerSize, 1.0f);

    g.setColour(isSelected ? juce::Colours::white : idleCaption);
    g.setFont(juce::Font("Verdana", 10.0f, juce::Font::bold));
    // paint passes only indices 0 to numCells() - 1, so this index is always within presetNames.
    g.drawText(presetNames[static_cast<size_t>(index)],
               left + captionInset, 0, std::max(width - 2 * captionInset, 0), height,
               juce::Justification::centred, false);
}
