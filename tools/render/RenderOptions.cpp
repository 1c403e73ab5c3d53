/*
 * Turns the render tool's command-line words into RenderOptions or a one-line error, and supplies
 * the help text. One ArgumentParser walks the arguments in order. It sends flags to handlers that
 * fill the options, and it collects bare words as files. The first handler to call fail ends the
 * walk, so only the first problem is reported. Files are assigned to input and output only after
 * every argument has been read without error, and not at all when help or the preset list was
 * asked for.
 */
#include "RenderOptions.h"

#include "ParameterTable.h"
#include "common/NumberArguments.h"

namespace render
{
namespace
{
using toolArguments::parseNumber;
using toolArguments::parseWholeNumber;
using toolArguments::resolvePath;

// Holds a reference to the arguments, so it must not outlive them; parseArguments builds one,
// parses and discards it in a single expression.
class ArgumentParser
{
public:
    explicit ArgumentParser(const juce::StringArray& argumentsToParse) : arguments(argumentsToParse) {}

    ParseResult parse()
    {
        // The loop ends as soon as an error is set. index is a member so that parseOptionWithValue
        // can step past a value it consumes: with '--block 256' it reads both words, and the
        // loop's ++index then moves beyond them.
        for (index = 0; index < arguments.size() && result.error.isEmpty(); ++index)
            parseArgument(arguments[index]);

        // Files are checked after all flags, so a --help or --list-presets anywhere on the line
        // still skips the file count check.
        if (result.error.isEmpty())
            assignFiles();
        return result;
    }

private:
    void parseArgument(const juce::String& argument)
    {
        // The exact flags are tested before the '--' prefix. A lone '-' has length 1 and falls
        // through to be kept as a file name, while any other single-dash word is rejected.
        if (argument == "-h" || argument == "--help")
            result.options.showHelp = true;
        else if (argument == "--list-presets")
            result.options.listPresets = true;
        else if (argument.startsWith("--"))
            parseOptionWithValue(argument);
        else if (argument.startsWith("-") && argument.length() > 1)
            fail("unknown option '" + argument + "'");
        else
            files.add(argument);
    }

    // Accepts both "--name value" and "--name=value".
    void parseOptionWithValue(const juce::String& argument)
    {
        // For '--block=256' the name is '--block'; without '=' the whole argument is the name.
        const auto name = argument.upToFirstOccurrenceOf("=", false, false);
        if (! isOptionWithValue(name))
        {
            fail("unknown option '" + name + "'");
            return;
        }

        // An empty optional, not an empty string, marks a missing value. '--tail=' yields an empty
        // string that then fails the number check, while '--tail' as the last word yields no value
        // at all.
        std::optional<juce::String> value;
        if (argument.containsChar('='))
            value = argument.fromFirstOccurrenceOf("=", false, false);
        else if (index + 1 < arguments.size())
            value = arguments[++index];

        if (! value.has_value())
            fail("option " + name + " needs a value");
        else
            applyOption(name, *value);
    }

    static bool isOptionWithValue(const juce::String& name)
    {
        return name == "--preset" || name == "--set" || name == "--block" || name == "--tail"
               || name == "--plugin" || name == "--spectrogram";
    }

    void applyOption(const juce::String& name, const juce::String& value)
    {
        auto& options = result.options;
        // A repeated --preset, --block, --tail, --plugin or --spectrogram replaces the earlier
        // one, while each --set is appended.
        if (name == "--preset")
            options.preset = value;
        else if (name == "--set")
            parseSetting(value);
        else if (name == "--block")
            parseBlockSize(value);
        else if (name == "--tail")
            parseTail(value);
        else if (name == "--plugin")
            options.plugin = resolvePath(value);
        else if (name == "--spectrogram")
            options.spectrogram = resolvePath(value);
    }

    void parseSetting(const juce::String& text)
    {
        if (! text.containsChar('='))
        {
            fail("--set needs ID=VALUE, not '" + text + "'");
            return;
        }

        // Splits at the first '=', so 'mix=50' gives id 'mix' and valueText '50'. The ID is
        // checked before the number, so an unknown ID is reported together with the valid list.
        const auto id = text.upToFirstOccurrenceOf("=", false, false);
        const auto valueText = text.fromFirstOccurrenceOf("=", false, false);
        if (! parameterIds().contains(id))
        {
            fail("unknown parameter '" + id + "'; valid parameters: " + listParameterIds());
            return;
        }

        const auto value = parseNumber(valueText);
        // Both ends are allowed: 'mix=0' and 'mix=100' pass, while 'mix=100.5' and '-1' fail. The
        // value is stored on the plain 0..100 scale, unconverted.
        if (! value.has_value() || *value < 0.0 || *value > 100.0)
        {
            fail("--set " + id + " needs a value from 0 to 100, not '" + valueText + "'");
            return;
        }

        result.options.settings.push_back({ id, static_cast<float>(*value) });
    }

    void parseBlockSize(const juce::String& text)
    {
        // Called with the bounds 1 and 16384; an empty result, whatever its cause, is reported
        // with that range.
        if (const auto value = parseWholeNumber(text, minBlockSize, maxBlockSize))
            result.options.blockSize = *value;
        else
            fail("--block needs a whole number of samples from " + juce::String(minBlockSize) + " to "
                 + juce::String(maxBlockSize) + ", not '" + text + "'");
    }

    void parseTail(const juce::String& text)
    {
        const auto value = parseNumber(text);
        // 0 is accepted, asking for no silence after the input. A parse failure and a value
        // outside 0..60 get the same message.
        if (value.has_value() && *value >= 0.0 && *value <= maxTailSeconds)
            result.options.tailSeconds = *value;
        else
            fail("--tail needs a number of seconds from 0 to " + juce::String(maxTailSeconds) + ", not '" + text
                 + "'");
    }

    // One file is the output of the demo phrase; two are input and output.
    void assignFiles()
    {
        auto& options = result.options;
        // With --help or --list-presets no files are needed, and any that are given are ignored,
        // so '--help a b c' is not an error.
        if (options.showHelp || options.listPresets)
            return;

        if (files.isEmpty())
            fail("missing OUTPUT.wav");
        else if (files.size() > 2)
            fail("too many files: expected [INPUT.wav] OUTPUT.wav, got " + juce::String(files.size()));
        else
        {
            // With a single file, input stays unset, which RenderOptions reads as the demo phrase.
            if (files.size() == 2)
                options.input = resolvePath(files[0]);
            options.output = resolvePath(files[files.size() - 1]);
        }
    }

    // Every caller returns right after this, and the parse loop checks error, so the first failure
    // is the one reported.
    void fail(const juce::String& message) { result.error = message; }

    const juce::StringArray& arguments;
    int index = 0;
    juce::StringArray files;
    ParseResult result;
};
} // namespace

// A fresh parser per call, so no index, files or result carry over between calls.
ParseResult parseArguments(const juce::StringArray& arguments) { return ArgumentParser(arguments).parse(); }

juce::String usageText()
{
    // The parameter IDs are listed from listParameterIds each time, so the help follows the
    // parameter table.
    return "Usage: zorlup-render [options] [INPUT.wav] OUTPUT.wav\n"
           "\n"
           "Renders a WAV file through the Zorlup FX plug-in (the built VST3 bundle),\n"
           "followed by the plug-in's reverb tail. Without INPUT.wav a built-in demo\n"
           "phrase of drums and a chord is rendered.\n"
           "\n"
           "Options:\n"
           "  --preset NAME|INDEX   start from a factory preset (name or 0-7)\n"
           "  --set ID=VALUE        set a parameter to a value from 0 to 100, after the\n"
           "                        preset; IDs: "
           + listParameterIds()
           + "\n"
             "  --block N             block size in samples (default 512)\n"
             "  --tail SECONDS        silence processed after the input (default: the\n"
             "                        plug-in's tail, 2 s)\n"
             "  --plugin PATH         the VST3 bundle to load (default: the one installed\n"
             "                        with this program, else this build's, else the\n"
             "                        first in ~/.vst3, /usr/local/lib/vst3, /usr/lib/vst3)\n"
             "  --spectrogram PNG     also write a spectrogram of input and output\n"
             "  --list-presets        print the plug-in's presets and exit\n"
             "  -h, --help            print this help and exit\n"
             "\n"
             "Output is 32-bit float WAV with the input's channels (mono or stereo) and\n"
             "sample rate. Exit status: 0 done, 1 the render failed, 2 bad arguments.\n";
}
} // namespace render
