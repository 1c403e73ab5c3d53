// The renderer's command line, parsed without running anything.

#include "RenderOptions.h"

#include <gtest/gtest.h>

namespace
{
// Relative paths in the parsed options are resolved against the current working directory, so
// expectations are built the same way.
juce::File inWorkingDirectory(const char* name) { return juce::File::getCurrentWorkingDirectory().getChildFile(name); }

// The list holds only the arguments, with no program name in front.
render::ParseResult parse(std::initializer_list<const char*> arguments)
{
    juce::StringArray list;
    for (const auto* argument : arguments)
        list.add(argument);
    return render::parseArguments(list);
}
} // namespace

TEST(RenderOptions, OneFileIsTheOutputOfTheDemoWithDefaults)
{
    // With one file, it is taken as the output and there is no input, the case the renderer turns
    // into the demo phrase.
    const auto result = parse({ "out.wav" });

    ASSERT_EQ(result.error, "");
    const auto& options = result.options;
    EXPECT_FALSE(options.input.has_value());
    EXPECT_EQ(options.output, inWorkingDirectory("out.wav"));
    EXPECT_FALSE(options.preset.has_value());
    EXPECT_TRUE(options.settings.empty());
    // 512 is the default that the render tests' reference relies on.
    EXPECT_EQ(options.blockSize, 512);
    // No tail given stays empty, which is distinct from --tail 0 as tested below.
    EXPECT_FALSE(options.tailSeconds.has_value());
    EXPECT_FALSE(options.plugin.has_value());
    EXPECT_FALSE(options.spectrogram.has_value());
}

TEST(RenderOptions, ReadsEveryOptionInBothSpellings)
{
    // Mixes the space and = spellings, with both --set forms in one call.
    const auto result = parse({ "--preset", "Dark Tape", "--set", "melt=12.5", "--set=mix=0", "--block=64", "--tail",
                                "0", "--plugin", "/opt/x.vst3", "--spectrogram=pics/s.png", "in.wav", "/tmp/out.wav" });

    ASSERT_EQ(result.error, "");
    const auto& options = result.options;
    EXPECT_EQ(options.preset.value_or(""), "Dark Tape");
    ASSERT_EQ(options.settings.size(), 2u);
    // Settings keep the order they were given in.
    EXPECT_EQ(options.settings[0].id, "melt");
    EXPECT_FLOAT_EQ(options.settings[0].plainValue, 12.5f);
    EXPECT_EQ(options.settings[1].id, "mix");
    EXPECT_FLOAT_EQ(options.settings[1].plainValue, 0.0f);
    EXPECT_EQ(options.blockSize, 64);
    EXPECT_DOUBLE_EQ(options.tailSeconds.value_or(-1.0), 0.0);
    // Absolute paths are kept as given; relative ones resolve against the working directory.
    EXPECT_EQ(options.plugin.value_or(juce::File()), juce::File("/opt/x.vst3"));
    EXPECT_EQ(options.spectrogram.value_or(juce::File()), inWorkingDirectory("pics/s.png"));
    EXPECT_EQ(options.input.value_or(juce::File()), inWorkingDirectory("in.wav"));
    EXPECT_EQ(options.output, juce::File("/tmp/out.wav"));
}

TEST(RenderOptions, AcceptsTheEdgesOfEveryRange)
{
    // Every bound is inclusive: 0 and 100 for values, 1 to 16384 for blocks, and 0 to 60 seconds
    // for the tail.
    const auto result = parse({ "--set", "inputGain=0", "--set", "outputGain=100", "--block", "1", "--tail", "60",
                                "out.wav" });
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.options.blockSize, 1);
    EXPECT_DOUBLE_EQ(result.options.tailSeconds.value_or(-1.0), 60.0);

    EXPECT_EQ(parse({ "--block", "16384", "out.wav" }).options.blockSize, 16384);
}

TEST(RenderOptions, HelpAndPresetListNeedNoFiles)
{
    // Help and the preset list parse without error even though no output file is named.
    EXPECT_EQ(parse({ "--help" }).error, "");
    EXPECT_TRUE(parse({ "--help" }).options.showHelp);
    EXPECT_TRUE(parse({ "-h" }).options.showHelp);
    EXPECT_EQ(parse({ "--list-presets" }).error, "");
    EXPECT_TRUE(parse({ "--list-presets" }).options.listPresets);
}

TEST(RenderOptions, RejectsBadArgumentsWithAMessageThatSaysWhy)
{
    struct Case
    {
        std::initializer_list<const char*> arguments;
        const char* messagePart;
    };
    // The cases pin down these rules: parameter ids are case-sensitive, a number must be the whole
    // text with no spaces, nan or inf, and a block size must be a whole number within range.
    const Case cases[] = {
        { {}, "missing OUTPUT.wav" },
        { { "--preset", "Clean" }, "missing OUTPUT.wav" },
        { { "a.wav", "b.wav", "c.wav" }, "too many files" },
        { { "-x", "out.wav" }, "unknown option '-x'" },
        { { "--colour=red", "out.wav" }, "unknown option '--colour'" },
        { { "out.wav", "--preset" }, "option --preset needs a value" },
        { { "--set", "warp=5", "out.wav" },
          "unknown parameter 'warp'; valid parameters: melt, grime, abyss, mix, inputGain, outputGain" },
        { { "--set", "Melt=5", "out.wav" }, "unknown parameter 'Melt'" },
        { { "--set", "melt", "out.wav" }, "--set needs ID=VALUE, not 'melt'" },
        { { "--set", "=5", "out.wav" }, "unknown parameter ''" },
        { { "--set", "melt=", "out.wav" }, "--set melt needs a value from 0 to 100, not ''" },
        { { "--set", "melt=100.1", "out.wav" }, "--set melt needs a value from 0 to 100" },
        { { "--set", "melt=-1", "out.wav" }, "--set melt needs a value from 0 to 100" },
        { { "--set", "melt=12abc", "out.wav" }, "not '12abc'" },
        { { "--set", "melt= 12", "out.wav" }, "not ' 12'" },
        { { "--set", "melt=nan", "out.wav" }, "not 'nan'" },
        { { "--set", "melt=inf", "out.wav" }, "not 'inf'" },
        { { "--block", "0", "out.wav" }, "--block needs a whole number of samples from 1 to 16384, not '0'" },
        { { "--block", "16385", "out.wav" }, "not '16385'" },
        { { "--block", "1.5", "out.wav" }, "not '1.5'" },
        { { "--block", "99999999999999", "out.wav" }, "not '99999999999999'" },
        { { "--tail", "-0.5", "out.wav" }, "--tail needs a number of seconds from 0 to 60, not '-0.5'" },
        { { "--tail", "60.5", "out.wav" }, "not '60.5'" },
        { { "--tail", "soon", "out.wav" }, "not 'soon'" },
    };

    for (const auto& c : cases)
    {
        const auto result = parse(c.arguments);
        // Only a part of each message is checked, so the wording around it may change.
        EXPECT_TRUE(result.error.contains(c.messagePart))
            << "got '" << result.error << "', wanted '" << c.messagePart << "'";
    }
}

TEST(RenderOptions, LaterValuesWinSoScriptsCanOverrideDefaults)
{
    const auto result = parse({ "--preset", "Clean", "--preset", "3", "--block", "128", "--block", "256", "out.wav" });
    ASSERT_EQ(result.error, "");
    // The preset is kept as the text given, so here it is "3" and not the name it indexes.
    EXPECT_EQ(result.options.preset.value_or(""), "3");
    // The second --block replaces the first instead of being rejected as a duplicate.
    EXPECT_EQ(result.options.blockSize, 256);
}
