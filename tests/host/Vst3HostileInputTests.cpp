// What a damaged or hostile project, or a host that breaks the rules, hands the
// built VST3 bundle: the instance must survive it, restore what can be
// restored, and afterwards still save its state and play finite audio.

#include "common/ExpectedPlugin.h"
#include "host/PluginHostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The marker is 15 characters long. Every state the client saves must end with it, and the private
// tree uses the same text as its type name.
const std::string marker = "JUCEPrivateData";

using Bytes = std::string;

// Writes the value as 8 bytes, least significant first. For example, 29 becomes one byte of 0x1d
// followed by seven zero bytes.
Bytes int64Bytes(std::uint64_t value)
{
    Bytes bytes;
    for (int i = 0; i < 8; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

// The private value tree as JUCE's VST3 client writes it: type name,
// one property "Bypass" holding a bool, no children.
Bytes privateTree(bool bypassed)
{
    // The literal is built with an explicit length of 27 because it holds zero bytes that would
    // otherwise end it early. It is split before "Bypass" because B is a hex digit and would join
    // the preceding escape. The value byte and the final zero bring the tree to 29 bytes, and the
    // true and false trees are the same length.
    return Bytes("JUCEPrivateData\0\x01\x01" "Bypass\0\x01\x01", 27) + (bypassed ? '\x02' : '\x03') + '\0';
}

// The client's trailer after the processor's blob: int64 0, the private data,
// the size it claims, the marker.
Bytes withTrailer(const Bytes& blob, const Bytes& privateData, std::uint64_t claimedSize)
{
    // For a sound tree the trailer adds 8 + 29 + 8 + 15 = 60 bytes after the blob.
    return blob + int64Bytes(0) + privateData + int64Bytes(claimedSize) + marker;
}

Bytes withTrailer(const Bytes& blob, const Bytes& privateData)
{
    // Claims the private data's real length, which makes the trailer a sound one.
    return withTrailer(blob, privateData, privateData.size());
}

// Repeats a 5-byte level depth times and closes with a 4-byte end, so a depth of 200 gives 1004
// bytes.
Bytes nestedTrees(int depth)
{
    Bytes tree;
    for (int level = 0; level < depth; ++level)
        tree += Bytes("T\0\0\x01\x01", 5);
    return tree + Bytes("T\0\0\0", 4);
}

// Each outcome decides which set of six values and which bypass value the test expects after the
// restore.
enum class Outcome
{
    blobAndBypassRestored, // a sound trailer: everything comes back
    blobRestoredBypassKept, // the trailer or its tree is unusable: our values come back, bypass stays
    nothingRestored, // no blob of ours in it: every value stays
};

// The name becomes the gtest case name, so it may hold only letters, digits and underscores. make
// is a plain function pointer, so every lambda in the table must be captureless.
struct DamagedState
{
    const char* name;
    Bytes (*make)(const Bytes& blob);
    Outcome outcome;
};

// Each row turns this instance's own blob into a state; 8 is the width of an int64 field and 29
// the length of privateTree. For a 100-byte blob, size_of_all_the_data_before_it claims 137,
// everything ahead of the size field, where a sound claim is 29. marker_cut_short keeps 100 + 8 +
// 29 + 8 + 14 bytes, dropping the marker's last character. Rows that ignore the blob hold no
// parameter data at all.
const DamagedState damagedStates[] = {
    { "sound_trailer", [](const Bytes& b) { return withTrailer(b, privateTree(false)); }, Outcome::blobAndBypassRestored },
    { "empty_private_data", [](const Bytes& b) { return withTrailer(b, {}); }, Outcome::blobRestoredBypassKept },

    // Sizes that do not fit the data.
    { "size_one_more_than_the_tree", [](const Bytes& b) { return withTrailer(b, privateTree(false), 30); }, Outcome::blobRestoredBypassKept },
    { "size_leaving_no_room_for_the_zero", [](const Bytes& b) { return withTrailer(b, privateTree(false), b.size() + 8 + 29 - 7); }, Outcome::blobRestoredBypassKept },
    { "size_of_all_the_data_before_it", [](const Bytes& b) { return withTrailer(b, privateTree(false), b.size() + 8 + 29); }, Outcome::blobRestoredBypassKept },
    { "size_past_the_start", [](const Bytes& b) { return withTrailer(b, privateTree(false), 100000); }, Outcome::blobRestoredBypassKept },
    { "maximum_unsigned_size", [](const Bytes& b) { return withTrailer(b, privateTree(false), ~std::uint64_t(0)); }, Outcome::blobRestoredBypassKept },
    { "size_wrapping_to_minus_eight", [](const Bytes& b) { return withTrailer(b, privateTree(false), ~std::uint64_t(0) - 7); }, Outcome::blobRestoredBypassKept },
    { "size_with_only_the_top_bit", [](const Bytes& b) { return withTrailer(b, privateTree(false), std::uint64_t(1) << 63); }, Outcome::blobRestoredBypassKept },

    // Markers with too little around them.
    { "marker_alone", [](const Bytes&) { return marker; }, Outcome::nothingRestored },
    { "marker_after_a_zero_size", [](const Bytes&) { return int64Bytes(0) + marker; }, Outcome::nothingRestored },
    { "marker_after_a_size_of_eight", [](const Bytes&) { return int64Bytes(0) + int64Bytes(8) + marker; }, Outcome::nothingRestored },
    { "marker_right_after_the_blob", [](const Bytes& b) { return b + marker; }, Outcome::blobRestoredBypassKept },
    { "marker_cut_short", [](const Bytes& b) { return withTrailer(b, privateTree(false)).substr(0, b.size() + 8 + 29 + 8 + 14); }, Outcome::blobRestoredBypassKept },
    { "ends_in_a_utf8_lead_byte", [](const Bytes& b) { return b + "\xf0"; }, Outcome::blobRestoredBypassKept },
    { "ends_in_fifteen_lead_bytes", [](const Bytes& b) { return b + Bytes(15, '\xf4'); }, Outcome::blobRestoredBypassKept },

    // Private trees whose counts, sizes or names lie.
    { "property_count_in_the_billions", [](const Bytes& b) { return withTrailer(b, Bytes("JUCEPrivateData\0\x04\xff\xff\xff\x7f", 21)); }, Outcome::blobRestoredBypassKept },
    { "child_count_in_the_billions", [](const Bytes& b) { return withTrailer(b, Bytes("JUCEPrivateData\0\0\x04\xff\xff\xff\x7f", 22)); }, Outcome::blobRestoredBypassKept },
    { "negative_property_count", [](const Bytes& b) { return withTrailer(b, Bytes("JUCEPrivateData\0\x81\x01" "Bypass\0\x01\x01\x03\0", 29)); }, Outcome::blobRestoredBypassKept },
    { "count_of_five_bytes", [](const Bytes& b) { return withTrailer(b, Bytes("JUCEPrivateData\0\x05\x01\0\0\0\0", 22)); }, Outcome::blobRestoredBypassKept },
    { "value_size_in_the_billions", [](const Bytes& b) { return withTrailer(b, Bytes("JUCEPrivateData\0\x01\x01" "Bypass\0\x04\xff\xff\xff\x7f\x05\0", 32)); }, Outcome::blobRestoredBypassKept },
    { "string_value_past_the_end", [](const Bytes& b) { return withTrailer(b, Bytes("JUCEPrivateData\0\x01\x01" "Bypass\0\x01\x40\x05" "ab\0", 31)); }, Outcome::blobRestoredBypassKept },
    { "int_value_of_two_bytes", [](const Bytes& b) { return withTrailer(b, Bytes("JUCEPrivateData\0\x01\x01" "Bypass\0\x01\x02\x01\x01\0", 30)); }, Outcome::blobRestoredBypassKept },
    { "array_value", [](const Bytes& b) { return withTrailer(b, Bytes("JUCEPrivateData\0\x01\x01" "Bypass\0\x01\x03\x07\x01\x7f\0", 31)); }, Outcome::blobRestoredBypassKept },
    { "unknown_value_type", [](const Bytes& b) { return withTrailer(b, Bytes("JUCEPrivateData\0\x01\x01" "Bypass\0\x01\x01\x63\0", 29)); }, Outcome::blobRestoredBypassKept },
    { "unterminated_type_name", [](const Bytes& b) { return withTrailer(b, marker); }, Outcome::blobRestoredBypassKept },
    { "empty_type_name", [](const Bytes& b) { return withTrailer(b, Bytes("\0\0\0", 3)); }, Outcome::blobRestoredBypassKept },
    { "unterminated_property_name", [](const Bytes& b) { return withTrailer(b, Bytes("JUCEPrivateData\0\x01\x01" "Bypass", 24)); }, Outcome::blobRestoredBypassKept },
    { "missing_child_count", [](const Bytes& b) { return withTrailer(b, privateTree(false).substr(0, 28)); }, Outcome::blobRestoredBypassKept },
    { "more_children_claimed_than_given", [](const Bytes& b) { return withTrailer(b, Bytes("JUCEPrivateData\0\0\x01\x03" "T\0\0\0", 23)); }, Outcome::blobRestoredBypassKept },
    { "nesting_two_hundred_deep", [](const Bytes& b) { return withTrailer(b, nestedTrees(200)); }, Outcome::blobRestoredBypassKept },
    { "bytes_left_after_the_tree", [](const Bytes& b) { return withTrailer(b, privateTree(false) + "junk"); }, Outcome::blobRestoredBypassKept },
    { "tree_larger_than_we_ever_write", [](const Bytes& b) { return withTrailer(b, Bytes("JUCEPrivateData\0\x01\x01" "Name\0\x02\x01\x20\x05", 27) + Bytes(8192, 'x') + Bytes(1, '\0')); }, Outcome::blobRestoredBypassKept },
};

// Each instantiated test is reported under its table name, so the names must stay unique.
std::string caseName(const testing::TestParamInfo<DamagedState>& info)
{
    return info.param.name;
}

// The copy takes an explicit length, so zero bytes inside the state are kept rather than ending
// the string.
Bytes asBytes(const juce::MemoryBlock& block)
{
    return { static_cast<const char*>(block.getData()), block.getSize() };
}

juce::MemoryBlock asBlock(const Bytes& bytes)
{
    return { bytes.data(), bytes.size() };
}

// Each test loads a fresh instance and looks up Bypass by name. A failed load or lookup stops the
// test before its body runs.
class Vst3DamagedState : public testing::TestWithParam<DamagedState>
{
protected:
    void SetUp() override
    {
        instance = host::loadVst3();
        ASSERT_NE(instance, nullptr);
        bypass = host::findParameter(*instance, "Bypass");
        ASSERT_NE(bypass, nullptr);
    }

    // plainValues must follow the order of expected::parameters, because both are indexed
    // together.
    void setSix(const float (&plainValues)[6])
    {
        for (size_t i = 0; i < 6; ++i)
            host::setPlain(*instance, expected::parameters[i].name, plainValues[i]);
    }

    // Compares normalised values with plain / 100, which assumes a 0 to 100 plain range for all
    // six parameters. For example, 55 is expected to read back as 0.55, within 1e-6.
    void expectSix(const float (&plainValues)[6])
    {
        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(host::findParameter(*instance, expected::parameters[i].name)->getValue(), plainValues[i] / 100.0f, 1.0e-6f)
                << expected::parameters[i].name;
    }

    // Whatever it was handed, the instance must still save a state of its own
    // and turn audio into finite audio.
    void expectStillWorking()
    {
        // A state of its own must still end with the marker, so the client is still writing its
        // trailer after the restore.
        const auto saved = asBytes(host::componentState(*instance));
        // Asserting the size first keeps the subtraction on the next line from wrapping on a short
        // state.
        ASSERT_GT(saved.size(), marker.size());
        EXPECT_EQ(saved.substr(saved.size() - marker.size()), marker);

        // Preparing again after the restore checks that a full prepare-and-process cycle still
        // yields finite samples.
        host::prepare(*instance, 48000.0, 256);
        host::expectFiniteOutput(*instance, 256);
    }

    // The processor's blob alone: the saved state without the client's trailer.
    Bytes processorBlob()
    {
        // Strips a trailer of 8 + 29 + 8 + 15 = 60 bytes. This holds only while the client's saved
        // tree has the same length as privateTree, which it does for either bypass value.
        const auto state = asBytes(host::componentState(*instance));
        const auto trailerSize = 8 + privateTree(false).size() + 8 + marker.size();
        EXPECT_GT(state.size(), trailerSize);
        return state.substr(0, state.size() - trailerSize);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* bypass = nullptr;
};
} // namespace

TEST_P(Vst3DamagedState, IsSurvivedAndRestoresWhatItCan)
{
    // Every parameter differs between saved and before, so each outcome is distinguishable for all
    // six values.
    const float saved[6] = { 22.0f, 33.0f, 44.0f, 55.0f, 66.0f, 77.0f };
    const float before[6] = { 90.0f, 80.0f, 70.0f, 60.0f, 10.0f, 5.0f };
    setSix(saved);
    const auto blob = processorBlob();
    // The blob is taken before the values change, so only a restore of it can bring back saved.
    setSix(before);
    // Bypass is turned on while every sound tree holds false, so a restored tree shows up as 0.
    bypass->setValueNotifyingHost(1.0f);

    // The damaged state is built from this instance's own blob, so a restore that reads the blob
    // yields exactly saved.
    host::restoreComponentState(*instance, asBlock(GetParam().make(blob)));

    switch (GetParam().outcome)
    {
    case Outcome::blobAndBypassRestored:
        expectSix(saved);
        EXPECT_EQ(bypass->getValue(), 0.0f);
        break;
    case Outcome::blobRestoredBypassKept:
        expectSix(saved);
        EXPECT_EQ(bypass->getValue(), 1.0f);
        break;
    case Outcome::nothingRestored:
        expectSix(before);
        EXPECT_EQ(bypass->getValue(), 1.0f);
        break;
    }
    // Whatever the outcome, the instance must still save a state and play audio.
    expectStillWorking();
}

// One test is created per table row, each named after its row.
INSTANTIATE_TEST_SUITE_P(Trailers, Vst3DamagedState, testing::ValuesIn(damagedStates), caseName);

// The inputs that first showed the client trusting its trailer: each holds a
// new instance's blob, so the values come back to their defaults.
TEST_F(Vst3DamagedState, FrameworkFindingsRestoreTheBlobInFrontOfThem)
{
    // Defaults are Mix at 100, both gains at 50 and the other three at 0, the normalised defaults
    // 1.0, 0.5 and 0 seen from the host.
    const float defaults[6] = { 0.0f, 0.0f, 0.0f, 100.0f, 50.0f, 50.0f };
    // Reads the findings directory given at build time without recursing. Exactly three trailer-
    // files must be found, so a lost or added file fails here.
    const auto findings = juce::File(ZORLUP_FRAMEWORK_FINDINGS).findChildFiles(juce::File::findFiles, false, "trailer-*");
    ASSERT_EQ(findings.size(), 3);

    for (const auto& finding : findings)
    {
        SCOPED_TRACE(finding.getFileName());
        // The same non-default values are set before each file, so every restore must visibly
        // bring the defaults back.
        setSix({ 90.0f, 80.0f, 70.0f, 60.0f, 10.0f, 5.0f });
        juce::MemoryBlock bytes;
        // An unreadable file stops the test instead of restoring an empty block.
        ASSERT_TRUE(finding.loadFileAsData(bytes));

        host::restoreComponentState(*instance, bytes);

        expectSix(defaults);
        expectStillWorking();
    }
}

namespace
{
struct OversizedBlocks
{
    int numChannels;
    int factor;
};

// Builds names such as stereo_8x or mono_16x.
std::string oversizedName(const testing::TestParamInfo<OversizedBlocks>& info)
{
    return (info.param.numChannels == 1 ? "mono_" : "stereo_") + std::to_string(info.param.factor) + "x";
}

class Vst3OversizedBlock : public testing::TestWithParam<OversizedBlocks>
{
protected:
    // 128 × 16 × 3 = 6144 samples, an exact multiple of every block size used (128, 256, 1024 and
    // 2048). The block loop therefore never leaves a partial last block.
    static constexpr int preparedSize = 128;
    static constexpr int length = preparedSize * 16 * 3;

    // Every stage busy, so any seam between pieces would show in the output.
    static juce::AudioBuffer<float> render(int numChannels, int blockSize)
    {
        // A failed load returns an empty buffer, whose zero channel count then fails the caller's
        // assertion.
        auto instance = host::loadVst3(48000.0, preparedSize);
        if (instance == nullptr)
            return {};
        // Every stage is set away from zero, and Mix sits below 100 so the dry and wet paths both
        // reach the output.
        const float settings[6] = { 70.0f, 60.0f, 65.0f, 90.0f, 55.0f, 45.0f };
        for (size_t i = 0; i < 6; ++i)
            host::setPlain(*instance, expected::parameters[i].name, settings[i]);
        host::prepare(*instance, 48000.0, preparedSize, numChannels);

        juce::AudioBuffer<float> signal(numChannels, length);
        // The fixed seed gives both renders identical noise, which the sample-exact comparison
        // requires.
        juce::Random random(1234);
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < length; ++i)
                signal.setSample(channel, i, 0.4f * std::sin(0.013f * static_cast<float>(i * (channel + 1))) + 0.2f * (random.nextFloat() - 0.5f));

        for (int start = 0; start < length; start += blockSize)
        {
            // The block refers to the signal's own memory starting at start and does not copy it,
            // so processing writes the result back into signal.
            juce::AudioBuffer<float> block(signal.getArrayOfWritePointers(), numChannels, start, blockSize);
            host::process(*instance, block);
        }
        return signal;
    }
};
} // namespace

// A block longer than the host prepared for is against the rules of VST3, but
// a host with a bug may send one: it must sound exactly as the same audio in
// blocks of the prepared size.
TEST_P(Vst3OversizedBlock, SoundsTheSameAsPreparedSizeBlocks)
{
    const auto [numChannels, factor] = GetParam();
    // Each render loads its own instance, so no state carries over from the reference render to
    // the oversized one.
    const auto expected = render(numChannels, preparedSize);
    const auto oversized = render(numChannels, preparedSize * factor);
    // These assertions catch a failed load, which would otherwise show as an empty buffer.
    ASSERT_EQ(expected.getNumChannels(), numChannels);
    ASSERT_EQ(oversized.getNumChannels(), numChannels);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(oversized.getSample(channel, i), expected.getSample(channel, i)) << "channel " << channel << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Blocks, Vst3OversizedBlock,
                         testing::Values(OversizedBlocks { 2, 2 }, OversizedBlocks { 2, 8 }, OversizedBlocks { 2, 16 },
                                         OversizedBlocks { 1, 2 }, OversizedBlocks { 1, 8 }, OversizedBlocks { 1, 16 }),
                         oversizedName);
