// Damaged and hostile saved states: each must be ignored as a whole, quickly,
// without touching the parameters; states within the guard's limits, including
// what a later version may add, must still restore.

#include "PluginProcessor.h"
#include "ProcessorHarness.h"
#include "common/HostileStates.h"
#include "parameters/ParameterIDs.h"
#include "state/StateGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
using Limits = StateGuard::Limits;
using hostile_states::declaration;
using hostile_states::document;
using hostile_states::documentWithAttributesOnOneElement;
using hostile_states::frame;
using hostile_states::meltAt42;
using hostile_states::nestedDocument;
using hostile_states::repeated;
using hostile_states::rootElement;

// Asks the guard alone about a framed text, without any processor or restore.
bool guardAccepts(const std::string& text)
{
    const auto blob = frame(text);
    return StateGuard::isSafeToParse(blob.getData(), static_cast<int>(blob.getSize()));
}

// The two subtracted elements stand for the root and the melt element, so the document holds
// exactly `elements` elements.
std::string documentWithElements(int elements) { return document(meltAt42 + repeated("<a/>", elements - 2)); }

// Measures the document with an empty comment, then pads that comment with 'x' to reach exactly
// `bytes`. For example, a 100-byte bare document and bytes = 120 give 20 padding characters.
// `bytes` must be at least the bare size.
std::string documentOfSize(std::size_t bytes)
{
    const auto bare = document(meltAt42 + "<!---->");
    return document(meltAt42 + "<!--" + std::string(bytes - bare.size(), 'x') + "-->");
}

// A processor whose parameters are all away from their defaults, so that a
// restore that touched anything would show.
class HostileState : public testing::Test
{
protected:
    // Every test starts from a new processor holding the non-default values.
    void SetUp() override { startAfresh(); }

    // None of these values is a default or 42, so either an accepted restore or a reset to
    // defaults would show.
    void startAfresh()
    {
        processor = std::make_unique<ZorlupFXAudioProcessor>();
        harness::setAll(*processor, { 12.3f, 45.6f, 78.9f, 40.0f, 61.0f, 33.3f });
    }

    // The serialized state serves as a byte-exact snapshot of every parameter.
    juce::MemoryBlock save()
    {
        juce::MemoryBlock blob;
        processor->getStateInformation(blob);
        return blob;
    }

    void restore(const juce::MemoryBlock& blob)
    {
        processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    }

    // The byte comparison catches a change to any parameter. The two value checks also catch a
    // restore that saves identically but moved these values.
    void expectIgnored(const juce::MemoryBlock& blob, const std::string& what)
    {
        const auto before = save();
        restore(blob);
        EXPECT_EQ(save(), before) << what;
        EXPECT_FLOAT_EQ(plain(ParameterIDs::melt), 12.3f) << what;
        EXPECT_FLOAT_EQ(plain(ParameterIDs::outputGain), 33.3f) << what;
    }

    // Success is judged only by melt reaching 42, the value the test documents carry.
    void expectRestored(const std::string& text, const std::string& what)
    {
        restore(frame(text));
        EXPECT_FLOAT_EQ(plain(ParameterIDs::melt), 42.0f) << what;
    }

    float plain(const char* id) { return harness::getPlain(*processor, id); }

    std::unique_ptr<ZorlupFXAudioProcessor> processor;
};

//==============================================================================
// The inputs that crashed, hung or poisoned the host before the guard.

TEST_F(HostileState, SelfReferencingEntityIsIgnored)
{
    expectIgnored(hostile_states::selfReferencingEntity(), "self-referencing entity");
}

TEST_F(HostileState, ProcessingInstructionInsideTheDocumentIsIgnored)
{
    const auto blob = hostile_states::processingInstructionFollowedByText();
    // Pins the blob at 40 bytes, so a change in what the helper builds fails here first.
    ASSERT_EQ(blob.getSize(), 40u);
    expectIgnored(blob, "processing instruction followed by text");
}

TEST_F(HostileState, ExpandingEntitiesAreIgnored)
{
    expectIgnored(hostile_states::exponentiallyExpandingEntities(), "exponentially expanding entities");
}

TEST_F(HostileState, DeepNestingIsIgnored)
{
    expectIgnored(hostile_states::deepNesting(), "27,000 nested elements");
}

TEST_F(HostileState, MalformedUtf8IsIgnored)
{
    // Each entry pairs a description with its blob, and each blob is checked against the same
    // untouched state.
    for (const auto& [what, blob] : hostile_states::malformedUtf8())
        expectIgnored(blob, what);
}

TEST_F(HostileState, HundredThousandAttributesAreIgnored)
{
    expectIgnored(hostile_states::hundredThousandAttributes(), "100,000 attributes");
}

TEST_F(HostileState, EntityInjectingElementsIsIgnored)
{
    expectIgnored(hostile_states::entityInjectingAnElement(), "internal entity that injects an element");
}

TEST_F(HostileState, ValueWithARunawayExponentIsIgnored)
{
    for (const auto& [what, blob] : hostile_states::runawayExponents())
        expectIgnored(blob, what);
}

TEST_F(HostileState, LongButReadableExponentsAreClamped)
{
    // Exponents with many digits are still read as numbers and clamped to the range ends: the huge
    // one gives melt 100, and the vanishing one gives mix 0.
    restore(frame(document("<PARAM id=\"melt\" value=\"1e999999999\"/><PARAM id=\"mix\" value=\"5e-0000000000999999999\"/>")));
    EXPECT_FLOAT_EQ(plain(ParameterIDs::melt), 100.0f);
    EXPECT_FLOAT_EQ(plain(ParameterIDs::mix), 0.0f);
}

// The unusable blobs a restore has always ignored are still refused, by the
// guard or by the reader after it.
TEST_F(HostileState, FramesTheReaderWouldRejectAreIgnored)
{
    for (const auto& [what, blob] : hostile_states::framesTheReaderRejects())
        expectIgnored(blob, what);

    const auto good = document(meltAt42);
    const auto before = save();
    // A negative size and a null pointer must both leave the saved bytes unchanged.
    processor->setStateInformation(frame(good).getData(), -8);
    processor->setStateInformation(nullptr, 100);
    EXPECT_EQ(save(), before) << "negative size or no data";
}

//==============================================================================
// NaN and infinity in a "value".

TEST_F(HostileState, NaNValueRestoresTheDefault)
{
    // Covers sign, case, a leading space and a payload. Each variant starts afresh, because the
    // melt restore would otherwise spoil the next round.
    for (const char* nan : { "nan", "NaN", "-nan", " nan", "+NAN", "nan(0x1)" })
    {
        startAfresh();
        // The NaN resets only mix to its default of 100. Melt in the same document is still
        // applied, so the document as a whole is not refused.
        restore(frame(document("<PARAM id=\"mix\" value=\"" + std::string(nan) + "\"/>" + meltAt42)));
        EXPECT_FLOAT_EQ(plain(ParameterIDs::mix), 100.0f) << nan;
        EXPECT_FLOAT_EQ(plain(ParameterIDs::melt), 42.0f) << nan;
    }
}

TEST_F(HostileState, InfiniteValuesAreClampedToTheRange)
{
    // Positive infinity goes to the top of the range and negative infinity to the bottom.
    restore(frame(document("<PARAM id=\"mix\" value=\"inf\"/><PARAM id=\"melt\" value=\"-inf\"/>")));
    EXPECT_FLOAT_EQ(plain(ParameterIDs::mix), 100.0f);
    EXPECT_FLOAT_EQ(plain(ParameterIDs::melt), 0.0f);
}

// Before the guard a NaN reached every sample and came back with every reload.
TEST(HostileStateAudio, NaNValueNeitherReachesTheAudioNorSurvivesAReload)
{
    auto processor = harness::makePrepared(48000.0, 256);
    const auto blob = frame(document("<PARAM id=\"outputGain\" value=\"nan\"/><PARAM id=\"mix\" value=\"NaN\"/>"));
    processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));

    auto buffer = harness::noise(2, 256);
    // Every processed sample must be finite, with both output gain and mix given NaN.
    harness::process(*processor, buffer);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(std::isfinite(buffer.getSample(channel, i))) << channel << ", " << i;

    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    // A fresh processor loading the save must see the defaults, so the NaN was not written back
    // out.
    ZorlupFXAudioProcessor reloaded;
    reloaded.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    EXPECT_FLOAT_EQ(harness::getPlain(reloaded, ParameterIDs::outputGain), 50.0f);
    EXPECT_FLOAT_EQ(harness::getPlain(reloaded, ParameterIDs::mix), 100.0f);
}

//==============================================================================
// The guard's limits: the last accepted size of each and the first refused.

TEST_F(HostileState, LimitsAreInclusive)
{
    // Pairs the largest document each limit allows with one a single unit past it.
    struct Case
    {
        const char* what;
        std::string justWithin;
        std::string justBeyond;
    };
    const Case cases[] = {
        { "text size", documentOfSize(Limits::maxTextBytes), documentOfSize(Limits::maxTextBytes + 1) },
        { "nesting", nestedDocument(Limits::maxDepth), nestedDocument(Limits::maxDepth + 1) },
        { "elements", documentWithElements(Limits::maxElements), documentWithElements(Limits::maxElements + 1) },
        { "attributes on one element", documentWithAttributesOnOneElement(Limits::maxAttributesPerElement),
          documentWithAttributesOnOneElement(Limits::maxAttributesPerElement + 1) },
    };

    for (const auto& c : cases)
    {
        // The refused document must run first, on fresh values. expectIgnored checks melt at 12.3,
        // and the accepted document then sets it to 42.
        startAfresh();
        expectIgnored(frame(c.justBeyond), std::string(c.what) + " just beyond the limit");
        expectRestored(c.justWithin, std::string(c.what) + " at the limit");
    }
}

TEST(StateGuardLimits, TextSizeCountsWhatTheReaderIsHanded)
{
    const auto text = documentOfSize(Limits::maxTextBytes);
    // A length field past the end hands the reader the trailing zero as well.
    const auto overlong = frame(text, 0x7fffffffu);
    EXPECT_FALSE(StateGuard::isSafeToParse(overlong.getData(), static_cast<int>(overlong.getSize())));

    // A length field equal to the text's size keeps the bytes after it out of the count.
    const auto withinByTheLengthField = frame(text + "trailing bytes past the length", static_cast<std::uint32_t>(text.size()));
    EXPECT_TRUE(StateGuard::isSafeToParse(withinByTheLengthField.getData(),
                                          static_cast<int>(withinByTheLengthField.getSize())));
}

//==============================================================================
// What the markup may and may not contain.

TEST(StateGuardMarkup, RefusesDeclarationsInstructionsAndUnknownEntities)
{
    // Each entry pairs a description with a document that has otherwise valid content, so refusal
    // comes from the named feature alone.
    const std::pair<const char*, std::string> refused[] = {
        { "DOCTYPE", std::string(declaration) + "<!DOCTYPE Parameters> " + document(meltAt42) },
        { "lower-case doctype", std::string(declaration) + "<!doctype Parameters> " + document(meltAt42) },
        { "ENTITY in the document", document("<!ENTITY a \"b\">" + meltAt42) },
        { "ELEMENT declaration", document("<!ELEMENT a ANY>" + meltAt42) },
        { "declaration not at the start", " " + document(meltAt42) },
        { "stylesheet instruction at the start", "<?xml-stylesheet href=\"a\"?>" + rootElement(meltAt42) },
        { "instruction before the root", std::string(declaration) + "<?a?>" + rootElement(meltAt42) },
        { "instruction after the root", document(meltAt42) + "<?a?>" },
        { "instruction in a child", document("<x><?a?></x>" + meltAt42) },
        { "unknown entity", document("<x a=\"&foo;\"/>" + meltAt42) },
        { "predefined entity in capitals", document("<x a=\"&AMP;\"/>" + meltAt42) },
        { "bare ampersand", document("<x a=\"a & b\"/>" + meltAt42) },
        { "entity in text", document("&foo;" + meltAt42) },
        { "reference to NUL", document("<x a=\"&#0;\"/>" + meltAt42) },
        { "reference to a surrogate", document("<x a=\"&#xD800;\"/>" + meltAt42) },
        { "reference beyond U+10FFFF", document("<x a=\"&#x110000;\"/>" + meltAt42) },
        { "nine hex digits", document("<x a=\"&#x" + std::string(7, '0') + "41;\"/>" + meltAt42) },
        { "thirteen decimal digits", document("<x a=\"&#" + std::string(11, '0') + "65;\"/>" + meltAt42) },
        { "capital X in a hex reference", document("<x a=\"&#X41;\"/>" + meltAt42) },
        { "reference without digits", document("<x a=\"&#;\"/>" + meltAt42) },
        { "reference without semicolon", document("<x a=\"&#65\"/>" + meltAt42) },
    };

    // Only the guard is asked; no restore runs.
    for (const auto& [what, text] : refused)
        EXPECT_FALSE(guardAccepts(text)) << what;
}

TEST(StateGuardMarkup, RefusesBrokenStructure)
{
    // Each entry breaks one rule of element, attribute or text structure around otherwise valid
    // content.
    const std::pair<const char*, std::string> refused[] = {
        { "no root element", std::string(declaration) },
        { "text before the root", std::string(declaration) + "x" + rootElement(meltAt42) },
        { "text after the root", document(meltAt42) + "x" },
        { "second root", document(meltAt42) + "<Parameters/>" },
        { "unclosed root", std::string(declaration) + "<Parameters>" + meltAt42 },
        { "unterminated comment", document("<!-- " + meltAt42) },
        { "unterminated CDATA", document("<![CDATA[ " + meltAt42) },
        { "unterminated attribute value", std::string(declaration) + "<Parameters a=\"b></Parameters>" },
        { "unquoted attribute value", document("<x a=b/>" + meltAt42) },
        { "attribute without value", document("<x a/>" + meltAt42) },
        { "'<' in an attribute value", document("<x a=\"<\"/>" + meltAt42) },
        { "space after '<'", document("< x/>" + meltAt42) },
        { "non-ASCII tag name", document("<\xC3\xA9/>" + meltAt42) },
        { "non-ASCII character after a tag name", document("<x\xC3\xA9/>" + meltAt42) },
        { "vertical tab inside a tag", document("<x\va=\"1\"/>" + meltAt42) },
        { "comment inside a tag", document("<x <!-- c --> a=\"1\"/>" + meltAt42) },
        { "repeated attribute", document("<PARAM id=\"melt\" value=\"1\" value=\"2\"/>") },
        { "repeated id", document("<PARAM id=\"melt\" id=\"mix\" value=\"2\"/>") },
    };

    for (const auto& [what, text] : refused)
        EXPECT_FALSE(guardAccepts(text)) << what;
}

// Attributes named "base64:..." become binary properties; their decoder
// allocates whatever size the text states before reading it.
TEST(StateGuardMarkup, BinaryAttributesMustStateTheSizeTheyCarry)
{
    // The explicit length keeps the embedded zero, so all 11 bytes are encoded.
    juce::MemoryBlock bytes("binary\0data", 11);
    // The encoding starts with the decimal size and a dot, here "11.", which the "size one beyond"
    // case replaces with "12.".
    const auto encoded = bytes.toBase64Encoding().toStdString();

    const std::pair<const char*, std::string> refused[] = {
        { "negative size", "-1.AAAA" },
        { "size beyond the characters", "2000000000.AAAA" },
        { "size one beyond", "12." + encoded.substr(3) },
        { "no size", ".AAAA" },
        { "no dot", "AAAA" },
        { "character outside the alphabet", "3.AA/A" },
        { "entity in the block", "3.AA&amp;A" },
    };
    for (const auto& [what, value] : refused)
        EXPECT_FALSE(guardAccepts(document("<x base64:blob=\"" + value + "\"/>" + meltAt42))) << what;

    // An attribute named only by the prefix names no property.
    EXPECT_FALSE(guardAccepts(document("<x base64:=\"" + encoded + "\"/>" + meltAt42))) << "no property name";
    // The plain and the prefixed attribute would set the same property.
    EXPECT_FALSE(guardAccepts(document("<x blob=\"1\" base64:blob=\"" + encoded + "\"/>" + meltAt42)))
        << "names the same property twice";

    // A genuine encoding and an empty block with size zero are both allowed.
    EXPECT_TRUE(guardAccepts(document("<x base64:blob=\"" + encoded + "\"/>" + meltAt42))) << encoded;
    EXPECT_TRUE(guardAccepts(document("<x base64:blob=\"0.\"/>" + meltAt42))) << "empty block";
}

//==============================================================================
// States a user or a later version may legitimately hand back.

TEST_F(HostileState, LegitimateVariantsRestore)
{
    // Each entry pairs a description with a document that both the guard and a full restore must
    // accept.
    const std::pair<const char*, std::string> accepted[] = {
        { "without declaration", rootElement(meltAt42) },
        { "root in capitals", document(meltAt42, "PARAMETERS") },
        { "single quotes", document("<PARAM id='melt' value='42.0'/>") },
        { "indented over several lines", std::string(declaration) + "\r\n<Parameters>\n\t<PARAM id = \"melt\"\n value=\"42.0\" />\n</Parameters>\r\n" },
        { "comments everywhere", std::string(declaration) + "<!-- a --><Parameters><!-- <x> & -->" + meltAt42 + "</Parameters><!-- b -->" },
        { "CDATA and text", document("text &lt; <![CDATA[<not> & markup]]>" + meltAt42) },
        { "predefined entities", document("<x a=\"&amp;&lt;&gt;&quot;&apos;\"/>" + meltAt42) },
        { "character references", document("<x a=\"&#65;&#x42;&#x1F600;&#x10FFFF;&#9;&#" + std::string(10, '0') + "65;&#x"
                                           + std::string(6, '0') + "41;\"/>" + meltAt42) },
        { "non-ASCII text", document("<x a=\"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x8E\x9B\">\xE6\x97\xA5</x>" + meltAt42) },
        { "foreign elements and attributes", document("<Modulation source=\"lfo\"><Slot n=\"1\"/></Modulation><PARAM id=\"melt\" value=\"42.0\" curve=\"log\"/>") },
        { "binary property", document("<x base64:blob=\"3.Ehyz\"/>" + meltAt42) },
        { "trailing zero past the text", document(meltAt42) + std::string(1, '\0') + "\xFF garbage" },
    };

    for (const auto& [what, text] : accepted)
    {
        // A fresh processor for each entry, since melt at 42 from the previous entry would hide a
        // failed restore.
        startAfresh();
        EXPECT_TRUE(guardAccepts(text)) << what;
        expectRestored(text, what);
    }
}

TEST_F(HostileState, OwnSaveAndALengthFieldPastTheEndRestore)
{
    // The processor's own save must pass its own guard.
    harness::setPlain(*processor, ParameterIDs::melt, 42.0f);
    const auto saved = save();
    EXPECT_TRUE(StateGuard::isSafeToParse(saved.getData(), static_cast<int>(saved.getSize())));

    // Cuts out the text between the 8 leading bytes and the final byte of the save.
    const std::string text(static_cast<const char*>(saved.getData()) + 8, saved.getSize() - 9);
    startAfresh();
    // Reframes the text with a length field far past the end, which must still restore.
    restore(frame(text, 0x7fffffffu));
    EXPECT_FLOAT_EQ(plain(ParameterIDs::melt), 42.0f);
}

// Whatever the guard lets through must come back out of a save in a form the
// guard accepts again, or the user's project would be lost on the next load.
TEST_F(HostileState, AcceptedOddStatesSaveInAFormThatLoadsAgain)
{
    // States the guard accepts but that contain awkward content: control and noncharacter
    // references, tabs, raw bytes, a binary property, escaped markup characters, newlines and a
    // quote inside a single-quoted value, and a root name in mixed case.
    const std::string odd[] = {
        document("<x a=\"&#1;&#13;&#xFFFE;\xEF\xBF\xBF tab\there\"/>" + meltAt42),
        document("<x base64:blob=\"3.Ehyz\" b=\"&lt;&gt;\"/>" + meltAt42),
        document("<x value='\n\n\"A\x07&lt;\xC3\xA9 1e5'/>" + meltAt42),
        document(meltAt42, "pArAmEtErS"),
    };

    for (const auto& text : odd)
    {
        startAfresh();
        restore(frame(text));
        const auto saved = save();
        // The save must pass the guard; on failure the message prints the saved text.
        ASSERT_TRUE(StateGuard::isSafeToParse(saved.getData(), static_cast<int>(saved.getSize()))) << saved.toString();

        ZorlupFXAudioProcessor reloaded;
        // Loading the save into a fresh processor and saving again must give identical bytes, so
        // repeated save and load cycles do not drift.
        reloaded.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        juce::MemoryBlock savedAgain;
        reloaded.getStateInformation(savedAgain);
        EXPECT_EQ(savedAgain, saved) << saved.toString();
    }
}
} // namespace
