// The saved state: the exact bytes a new instance writes, what a restore
// brings back and tells the host, and the blobs it must leave alone.

#include "PluginProcessor.h"
#include "parameters/ParameterIDs.h"
#include "common/ExpectedPlugin.h"
#include "common/StateText.h"
#include "unit/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
using stateText::declaration;
using stateText::frame;
using stateText::param;
using stateText::parametersDocument;

// Copies the first count bytes of blob, so count must not exceed its size. The tests below use 0
// to 8.
juce::MemoryBlock firstBytes(const juce::MemoryBlock& blob, size_t count)
{
    return { blob.getData(), count };
}

std::string asString(const juce::MemoryBlock& blob)
{
    // Takes every byte, including embedded and trailing nulls, so the comparisons cover the full
    // blob.
    return { static_cast<const char*>(blob.getData()), blob.getSize() };
}

using PlainValues = Parameters::Values;

// Every value off its default and off the 0.1 grid's whole numbers, so a
// restore that misses one or rounds it shows.
constexpr PlainValues edited { 12.3f, 45.6f, 78.9f, 33.3f, 61.2f, 24.7f };

// The fixture listens to its processor from construction to destruction and keeps the last
// normalised value heard for each ID in heard.
class StatePersistence : public testing::Test, private juce::AudioProcessorListener
{
protected:
    StatePersistence() { processor.addListener(this); }
    ~StatePersistence() override { processor.removeListener(this); }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock blob;
        processor.getStateInformation(blob);
        return blob;
    }

    // The XML text of a save, after checking the framing around it.
    std::string savedDocument()
    {
        // A blob is 4 magic bytes, a little-endian 32-bit document length, the document, and one
        // null byte, so length = size - 9. For example, a 100-byte document makes a 109-byte blob.
        // Anything under 9 bytes cannot hold the header and null, so the function fails and
        // returns an empty string.
        const auto blob = save();
        EXPECT_GE(blob.getSize(), 9u);
        if (blob.getSize() < 9)
            return {};

        const auto* bytes = static_cast<const char*>(blob.getData());
        EXPECT_EQ(std::string(bytes, 4), "VC2!");
        EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), blob.getSize() - 9);
        EXPECT_EQ(bytes[blob.getSize() - 1], '\0');
        return { bytes + 8, blob.getSize() - 9 };
    }

    void restore(const juce::MemoryBlock& blob)
    {
        // The blob size is cast to int; every blob in these tests is far below that limit.
        processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    }

    void restoreDocument(const std::string& text) { restore(frame(text)); }

    void set(const PlainValues& values) { harness::setAll(processor, values); }

    void expectHolds(const PlainValues& values)
    {
        EXPECT_FLOAT_EQ(plain(ParameterIDs::melt), values.melt);
        EXPECT_FLOAT_EQ(plain(ParameterIDs::grime), values.grime);
        EXPECT_FLOAT_EQ(plain(ParameterIDs::abyss), values.abyss);
        EXPECT_FLOAT_EQ(plain(ParameterIDs::mix), values.mix);
        EXPECT_FLOAT_EQ(plain(ParameterIDs::inputGain), values.inputGain);
        EXPECT_FLOAT_EQ(plain(ParameterIDs::outputGain), values.outputGain);
    }

    float plain(const char* id) { return harness::getPlain(processor, id); }

    ZorlupFXAudioProcessor processor;

    // The last normalised value the host was told per parameter ID.
    std::map<std::string, float> heard;

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float newValue) override
    {
        // ASSERT_NE here returns only from this callback, so a parameter without an ID fails the
        // test but is not recorded.
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*>(processor.getParameters()[index]);
        ASSERT_NE(parameter, nullptr);
        heard[parameter->paramID.toStdString()] = newValue;
    }

    // AudioProcessorListener requires this override. The fixture ignores these notices.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

TEST_F(StatePersistence, NewInstanceSavesTheExactBlob)
{
    const std::string fresh(expected::freshStateBlob, expected::freshStateBlobSize);

    EXPECT_EQ(asString(save()), fresh);
    // Two identical saves show that getStateInformation leaves nothing behind that changes the
    // next one.
    EXPECT_EQ(asString(save()), fresh) << "saving must not disturb the next save";
}

TEST_F(StatePersistence, RestoringASaveBringsAllSixBackAndTellsTheHost)
{
    set(edited);
    // This save captures edited. All six are then moved elsewhere, and heard is cleared, so only
    // the restore's notifications are counted.
    const auto saved = save();
    set({ 90.0f, 80.0f, 70.0f, 60.0f, 10.0f, 0.0f });
    heard.clear();

    restore(saved);

    expectHolds(edited);
    // Each value the host hears is plain / 100: 12.3 becomes 0.123.
    const std::map<std::string, float> expectedHeard {
        { "melt", 0.123f }, { "grime", 0.456f }, { "abyss", 0.789f },
        { "mix", 0.333f }, { "inputGain", 0.612f }, { "outputGain", 0.247f },
    };
    // Exactly six entries, so the host heard nothing about any other ID.
    ASSERT_EQ(heard.size(), expectedHeard.size());
    for (const auto& [id, value] : expectedHeard)
        EXPECT_FLOAT_EQ(heard[id], value) << id;
}

TEST_F(StatePersistence, RestoringTellsTheHostOnlyOfValuesThatMove)
{
    set(edited);
    const auto saved = save();
    // Only melt and mix are moved away from the saved values, so the restore should notify those
    // two and no other parameter.
    harness::setPlain(processor, ParameterIDs::melt, 99.0f);
    harness::setPlain(processor, ParameterIDs::mix, 1.0f);
    heard.clear();

    restore(saved);

    expectHolds(edited);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard.count("melt"), 1u);
    EXPECT_EQ(heard.count("mix"), 1u);
}

TEST_F(StatePersistence, UnusableBlobsChangeNothing)
{
    // A document the processor would gladly take, so each case fails only by
    // the one fault it carries.
    const std::string usable = parametersDocument(param("abyss", "77.7") + param("grime", "77.7")
                                                  + param("inputGain", "77.7") + param("melt", "77.7")
                                                  + param("mix", "77.7") + param("outputGain", "77.7"));
    const auto usableLength = static_cast<juce::uint32>(usable.size());

    struct Case
    {
        std::string what;
        juce::MemoryBlock blob;
    };
    // Each case breaks one thing: the magic, the length (zero, huge, or ending inside the
    // document), the XML (plain text, declaration only, unclosed root) or the root tag. A length
    // that stops short is rejected, while one running past the end is cut back (see the test after
    // this one).
    std::vector<Case> cases {
        { "wrong magic", frame(usable, std::nullopt, "VC2?") },
        { "magic in the other byte order", frame(usable, std::nullopt, "!2CV") },
        { "zero length", frame(usable, 0u) },
        { "length 2^31", frame(usable, 0x80000000u) },
        { "length 2^32 - 1", frame(usable, 0xffffffffu) },
        { "length stops inside the document", frame(usable, usableLength / 2) },
        { "plain text", frame("these are not the parameters") },
        { "declaration only", frame(declaration) },
        { "unclosed root", frame(declaration + "<Parameters>" + param("melt", "77.7")) },
        { "root PARAM", frame(declaration + param("melt", "77.7")) },
        { "root Parameter", frame(parametersDocument(param("melt", "77.7"), "Parameter")) },
        { "root ParametersX", frame(parametersDocument(param("melt", "77.7"), "ParametersX")) },
    };
    const auto whole = frame(usable);
    // The first 0 to 8 bytes of a valid blob, all shorter than the 9 bytes of header and null.
    for (size_t size = 0; size <= 8; ++size)
        cases.push_back({ std::to_string(size) + " bytes of a usable blob", firstBytes(whole, size) });

    set(edited);
    // The reference save. After every rejected restore, the save must match it byte for byte and
    // the host must have heard nothing.
    const auto before = save();

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        heard.clear();

        restore(c.blob);

        expectHolds(edited);
        EXPECT_EQ(asString(save()), asString(before));
        EXPECT_TRUE(heard.empty());
    }

    // Restoring the whole blob confirms the base document is accepted, so each case above failed
    // only because of its own fault.
    restore(whole);
    expectHolds({ 77.7f, 77.7f, 77.7f, 77.7f, 77.7f, 77.7f });
}

TEST_F(StatePersistence, LengthFieldPastTheEndIsCutToTheData)
{
    const std::string document = parametersDocument(param("melt", "42.0"));

    // The length field claims 1000 bytes more than the blob holds, yet melt is still restored from
    // the document.
    restore(frame(document, static_cast<juce::uint32>(document.size()) + 1000u));

    EXPECT_FLOAT_EQ(plain(ParameterIDs::melt), 42.0f);
}

TEST_F(StatePersistence, RootTagInAnotherCaseIsAcceptedAndWrittenBackAsSpelled)
{
    const std::string children = param("abyss", "3.0") + param("grime", "2.0") + param("inputGain", "60.0")
                                 + param("melt", "1.0") + param("mix", "40.0") + param("outputGain", "45.0");

    // The lowercase root is accepted, and the next save writes the same bytes back, spelled
    // "parameters". The uppercase form below is accepted as well.
    restoreDocument(parametersDocument(children, "parameters"));

    expectHolds({ 1.0f, 2.0f, 3.0f, 40.0f, 60.0f, 45.0f });
    EXPECT_EQ(savedDocument(), parametersDocument(children, "parameters"));

    restoreDocument(parametersDocument(param("melt", "5.0"), "PARAMETERS"));
    EXPECT_FLOAT_EQ(plain(ParameterIDs::melt), 5.0f);
}

TEST_F(StatePersistence, MissingElementsComeBackAtTheirDefaultsAfterTheRestoredOnes)
{
    set(edited);

    // Deliberately not in ID order: the tree keeps the document's order.
    restoreDocument(parametersDocument(param("melt", "11.0") + param("outputGain", "22.0") + param("grime", "33.0")
                                       + param("abyss", "44.0") + param("inputGain", "55.0")));

    // mix is missing from the document, so it returns to its default of 100. The save keeps the
    // document's order and appends mix at the end.
    expectHolds({ 11.0f, 33.0f, 44.0f, 100.0f, 55.0f, 22.0f });
    EXPECT_EQ(savedDocument(),
              parametersDocument(param("melt", "11.0") + param("outputGain", "22.0") + param("grime", "33.0")
                                 + param("abyss", "44.0") + param("inputGain", "55.0") + param("mix", "100.0")));
}

TEST_F(StatePersistence, ElementWithoutValueRestoresTheDefault)
{
    set(edited);

    // The melt element has no value attribute, so melt takes its default of 0 instead of keeping
    // the edited 12.3.
    restoreDocument(parametersDocument("<PARAM id=\"melt\"/>" + param("grime", "45.6") + param("abyss", "78.9")
                                       + param("mix", "33.3") + param("inputGain", "61.2")
                                       + param("outputGain", "24.7")));

    expectHolds({ 0.0f, 45.6f, 78.9f, 33.3f, 61.2f, 24.7f });
}

TEST_F(StatePersistence, IdsDifferingOnlyInCaseNameNothingAndStayInTheTree)
{
    set(edited);
    const std::string others = param("grime", "45.0") + param("abyss", "78.0") + param("mix", "33.0")
                               + param("inputGain", "61.0") + param("outputGain", "24.0");

    // "MELT" does not match "melt", so melt counts as missing and returns to 0. The save keeps the
    // MELT element and appends melt with 0.0.
    restoreDocument(parametersDocument(param("MELT", "40.0") + others));

    EXPECT_FLOAT_EQ(plain(ParameterIDs::melt), 0.0f);
    EXPECT_EQ(savedDocument(), parametersDocument(param("MELT", "40.0") + others + param("melt", "0.0")));
}

TEST_F(StatePersistence, RestoredValuesAreClampedAndSnappedToTheGrid)
{
    struct Case
    {
        const char* stored;
        float restored;
    };
    // Values are clamped to 0..100 and snapped to steps of 0.1: 12.34 becomes 12.3, 12.36 becomes
    // 12.4, and 100.04 becomes 100.
    const Case cases[] = {
        { "150", 100.0f },
        { "100.04", 100.0f },
        { "-20", 0.0f },
        { "12.34", 12.3f },
        { "12.36", 12.4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // melt is set to 50 before each case, a value no case expects, so a restore that did
        // nothing would show.
        harness::setPlain(processor, ParameterIDs::melt, 50.0f);

        restoreDocument(parametersDocument(param("melt", c.stored)));

        EXPECT_FLOAT_EQ(plain(ParameterIDs::melt), c.restored);
    }
}

TEST_F(StatePersistence, UnknownElementsAndAttributesSurviveTheNextSave)
{
    // Contains an unknown root attribute, an unknown element, an extra attribute on grime and an
    // unknown ID "tone". The next save must reproduce all of it exactly.
    const std::string document = declaration + "<Parameters version=\"2\"><Note text=\"keep me\"/>"
                                 + param("abyss", "3.0") + "<PARAM id=\"grime\" value=\"2.0\" colour=\"teal\"/>"
                                 + param("inputGain", "60.0") + param("melt", "1.0") + param("mix", "40.0")
                                 + param("outputGain", "45.0") + param("tone", "7.0") + "</Parameters>";

    restoreDocument(document);

    expectHolds({ 1.0f, 2.0f, 3.0f, 40.0f, 60.0f, 45.0f });
    EXPECT_EQ(savedDocument(), document);
}

TEST_F(StatePersistence, RestoringLeavesTheCurrentProgramAlone)
{
    // Program 6 is selected first. Restoring the fresh blob must then reset all six values to
    // their defaults (0, 0, 0, 100, 50, 50) while the current program stays 6.
    processor.setCurrentProgram(6);

    restore({ expected::freshStateBlob, expected::freshStateBlobSize });

    EXPECT_EQ(processor.getCurrentProgram(), 6);
    expectHolds({ 0.0f, 0.0f, 0.0f, 100.0f, 50.0f, 50.0f });
}
