/*
 * Builds the plug-in's processor and editor without a window, puts them into the state the
 * arguments ask for, and saves the editor's picture as a PNG. The processor is created before
 * parsing because the preset range and parameter IDs are checked against it, and the editor is
 * made only once the arguments are accepted. applySettings clicks the preset cell, applies each
 * --set, carries the level through one editor timer tick, then sets the orb's time and seed. Exit
 * status is 2 for bad arguments, 1 when the PNG cannot be written and 0 otherwise.
 */
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "common/NumberArguments.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace
{
constexpr const char* usage =
    "usage: zorlup-snapshot --output FILE.png [--preset N] [--set ID=VALUE]... [--level L] [--time T] [--seed S]\n"
    "\n"
    "Builds the plug-in and its editor off-screen and writes the editor's picture as a PNG.\n"
    "  --output FILE.png  where to write the picture (required)\n"
    "  --preset N         clicks preset cell N (0-7) in the preset bar\n"
    "  --set ID=VALUE     sets a parameter to a plain value 0-100 after the preset,\n"
    "                     ID one of melt, grime, abyss, mix, inputGain, outputGain\n"
    "  --level L          output level (linear RMS) the orb shows, default 0\n"
    "  --time T           orb animation time in seconds, default 0\n"
    "  --seed S           scatters the orb's particles from seed S (a whole number, 0 or more),\n"
    "                     so that runs give the same picture; default: a new cloud\n";

// Filled by parseArguments. parameterValues keeps the --set pairs in the order given, with plain
// values as typed.
struct Options
{
    juce::File output;
    std::optional<int> preset;
    std::vector<std::pair<juce::String, float>> parameterValues;
    float level = 0.0f;
    float animationTime = 0.0f;
    std::optional<int> particleSeed;
};

// Narrows the shared double parser's result to float; any failure becomes nullopt.
std::optional<float> parseFloat(const juce::String& text)
{
    if (const auto value = toolArguments::parseNumber(text))
        return static_cast<float>(*value);
    return std::nullopt;
}

// Returns false so callers can write 'return fail(...)'; the full usage text follows every error.
bool fail(const juce::String& message)
{
    std::cerr << "zorlup-snapshot: " << message << "\n\n" << usage;
    return false;
}

bool parseParameterSetting(const juce::String& setting, ZorlupFXAudioProcessor& processor, Options& options)
{
    // Checked in this order: '=' first, then the ID against the processor's parameters, then the
    // number. So 'foo=x' reports the unknown ID.
    if (! setting.contains("="))
        return fail("--set needs ID=VALUE: " + setting);

    const auto id = setting.upToFirstOccurrenceOf("=", false, false);
    const auto value = parseFloat(setting.fromFirstOccurrenceOf("=", false, false));
    if (processor.parameters.getParameter(id) == nullptr)
        return fail("unknown parameter in --set " + setting);
    if (! value)
        return fail("--set needs a number after '=': " + setting);

    options.parameterValues.emplace_back(id, *value);
    return true;
}

bool parseArguments(const juce::StringArray& arguments, ZorlupFXAudioProcessor& processor, Options& options)
{
    // Every flag takes exactly one value, so words are read in pairs, and a flag in last place is
    // an error. A repeated flag replaces its earlier value, except --set, which appends.
    for (int i = 0; i < arguments.size(); i += 2)
    {
        const auto& flag = arguments[i];
        if (i + 1 >= arguments.size())
            return fail(flag + " needs a value");

        const auto& value = arguments[i + 1];
        if (flag == "--output")
        {
            options.output = toolArguments::resolvePath(value);
        }
        else if (flag == "--preset")
        {
            // The range comes from the processor's program count; for example, 8 programs allow 0
            // to 7.
            options.preset = toolArguments::parseWholeNumber(value, 0, processor.getNumPrograms() - 1);
            if (! options.preset)
                return fail("--preset needs a preset number from 0 to " + juce::String(processor.getNumPrograms() - 1));
        }
        else if (flag == "--set")
        {
            if (! parseParameterSetting(value, processor, options))
                return false;
        }
        else if (flag == "--seed")
        {
            // Any whole number from 0 to the largest int is accepted; it later seeds the orb's
            // random generator.
            options.particleSeed = toolArguments::parseWholeNumber(value, 0, std::numeric_limits<int>::max());
            if (! options.particleSeed)
                return fail("--seed needs a whole number");
        }
        else if (flag == "--level" || flag == "--time")
        {
            const auto number = parseFloat(value);
            if (! number)
                return fail(flag + " needs a number");
            (flag == "--level" ? options.level : options.animationTime) = *number;
        }
        else
        {
            return fail("unknown option " + flag);
        }
    }

    // A default-constructed File means --output never appeared.
    if (options.output == juce::File())
        return fail("--output is required");
    return true;
}

template <typename ChildType>
ChildType* findChild(juce::Component& parent)
{
    // Searches direct children only and returns the first whose dynamic type matches.
    for (auto* child : parent.getChildren())
        if (auto* match = dynamic_cast<ChildType*>(child))
            return match;
    return nullptr;
}

std::optional<juce::Point<float>> cellCentre(const PresetBar& bar, int index)
{
    // Hit-tests every pixel across the bar's middle row and records the first and last x inside
    // the cell. A cell covering x 60 to 119 gives a centre of 89.5, and an index no pixel maps to
    // gives nullopt.
    const int y = bar.getHeight() / 2;
    std::optional<int> first;
    int last = 0;
    for (int x = 0; x < bar.getWidth(); ++x)
    {
        if (bar.presetIndexAt({ x, y }) == index)
        {
            first = first.value_or(x);
            last = x;
        }
    }

    if (! first)
        return std::nullopt;
    return juce::Point<float>(static_cast<float>(*first + last) / 2.0f, static_cast<float>(y));
}

// A press at the cell's centre, the way a user picks a preset, so the bar
// highlights the cell and the processor loads the preset.
void clickPresetCell(PresetBar& bar, int index)
{
    const auto position = cellCentre(bar, index);
    // When no cell is found, no preset is loaded and no error is raised.
    if (! position)
        return;

    const auto now = juce::Time::getCurrentTime();
    // A left-button press at the cell centre, with the bar as both event and originating
    // component, a click count of 1 and no drag.
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), *position,
                                 juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                 &bar, &bar, now, *position, now, 1, false);
    // The handler is called directly; no message loop runs in this tool to deliver real mouse
    // events.
    bar.mouseDown(press);
}

void applySettings(const Options& options, ZorlupFXAudioProcessor& processor, ZorlupFXAudioProcessorEditor& editor)
{
    // The preset goes first, so --set values are applied on top of it.
    if (options.preset)
        if (auto* bar = findChild<PresetBar>(editor))
            clickPresetCell(*bar, *options.preset);

    for (const auto& [id, plainValue] : options.parameterValues)
        processor.parameters.getParameter(id)->setValueNotifyingHost(plainValue / 100.0f);

    // The editor's own timer tick carries the level and the knob values into the orb.
    processor.outputRms = options.level;
    // Called once by hand, since main never runs the editor's timer.
    editor.timerCallback();

    if (auto* orb = findChild<OrbVisualizer>(editor))
    {
        orb->animationTime = options.animationTime;
        if (options.particleSeed)
        {
            // Reseeding and then scattering makes the particle cloud repeat for the same seed;
            // without --seed, the generator's current state is used.
            orb->random.setSeed(*options.particleSeed);
            orb->scatterParticles();
        }
    }
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    // Deleted first because juce::FileOutputStream appends to an existing file, which would leave
    // old bytes after the new PNG.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream(image, stream);
}
} // namespace

int main(int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI gui;

    ZorlupFXAudioProcessor processor;
    Options options;
    // argv[0], the program name, is skipped.
    if (! parseArguments(juce::StringArray(argv + 1, argc - 1), processor, options))
        return 2;

    ZorlupFXAudioProcessorEditor editor(processor);
    applySettings(options, processor, editor);

    // A picture of the whole editor at scale 1, clipped to its bounds.
    const auto image = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
    if (! writePng(image, options.output))
    {
        std::cerr << "zorlup-snapshot: cannot write " << options.output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
