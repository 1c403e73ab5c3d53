/*
 * Builds hostile saved states by concatenating XML text and wrapping it in the processor's frame
 * through stateText::frame. regressionInputs gathers every case into one named list. Most texts
 * carry meltAt42 beside the harmful part, so a test can tell a restore that went through from one
 * that was ignored.
 */
#include "common/HostileStates.h"

namespace hostile_states
{
std::string repeated(const std::string& piece, int count)
{
    std::string result;
    result.reserve(piece.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        result += piece;
    return result;
}

std::string rootElement(const std::string& children, const std::string& tag)
{
    return "<" + tag + ">" + children + "</" + tag + ">";
}

std::string document(const std::string& children, const std::string& rootTag)
{
    return stateText::parametersDocument(children, rootTag);
}

std::string nestedDocument(int depth)
{
    // The root element is depth 1 and each "<a>" adds one level, so the nesting equals depth. For
    // example, nestedDocument(17) opens 16 "<a>" elements and goes one past Limits::maxDepth.
    return document(meltAt42 + repeated("<a>", depth - 1) + repeated("</a>", depth - 1));
}

std::string documentWithAttributesOnOneElement(int attributes)
{
    std::string extra;
    // PARAM already has id and value, so the loop adds attributes minus two. For example, 65 adds
    // a2 to a64, giving 65 attributes in all, one over Limits::maxAttributesPerElement.
    for (int i = 2; i < attributes; ++i)
        extra += " a" + std::to_string(i) + "=\"\"";
    return document("<PARAM id=\"melt\" value=\"42.0\"" + extra + "/>");
}

juce::MemoryBlock selfReferencingEntity()
{
    // The entity names itself in its own replacement text. The guard refuses the DOCTYPE before
    // any expansion is tried.
    return frame(std::string(declaration) + "<!DOCTYPE Parameters [<!ENTITY a \"&&a;\">]> "
                 + document("<PARAM id=\"melt\" value=\"&a;\"/><PARAM id=\"mix\" value=\"&a;&a;&a;\"/>"));
}

// The guard accepts "<?" only as the XML declaration at the very start of the text, so this
// instruction inside the element is refused.
juce::MemoryBlock processingInstructionFollowedByText() { return frame("<Parameters><?a?>x</Parameters>"); }

juce::MemoryBlock exponentiallyExpandingEntities()
{
    std::string entities = "<!ENTITY a0 \"" + std::string(64, 'z') + "\">";
    // Level 0 holds 64 characters and each level repeats the level below eight times, so &a7;
    // would expand to 64 × 8^7 = 134,217,728 characters.
    for (int level = 1; level < 8; ++level)
    {
        const auto previous = "&a" + std::to_string(level - 1) + ";";
        entities += "<!ENTITY a" + std::to_string(level) + " \"" + repeated(previous, 8) + "\">";
    }
    return frame(std::string(declaration) + "<!DOCTYPE Parameters [" + entities + "]> "
                 + document("<PARAM id=\"melt\" value=\"1\" x=\"&a7;\"/>"));
}

juce::MemoryBlock deepNesting() { return frame(nestedDocument(27000)); }

std::vector<NamedState> malformedUtf8()
{
    const std::pair<const char*, std::string> cases[] = {
        { "4-byte lead as the last byte", document(meltAt42) + "\xF0" },
        { "3-byte lead cut short at the end", document(meltAt42) + "\xE2\x82" },
        { "lead cut short in an unterminated value", std::string(declaration) + "<Parameters><PARAM id=\"melt\" value=\"\xF0" },
        { "lead byte followed by markup", document("<PARAM id=\"melt\" value=\"\xE2<\"/>") },
        { "overlong encoding of '/'", document("<x a=\"\xC0\xAF\"/>" + meltAt42) },
        { "encoded surrogate", document("<x a=\"\xED\xA0\x80\"/>" + meltAt42) },
        { "beyond U+10FFFF", document("<x a=\"\xF4\x90\x80\x80\"/>" + meltAt42) },
        { "stray continuation byte", document("<x a=\"\x80\"/>" + meltAt42) },
        { "byte 0xFF", document("<x a=\"\xFF\"/>" + meltAt42) },
    };

    std::vector<NamedState> states;
    for (const auto& [what, text] : cases)
        states.push_back({ what, frame(text) });
    return states;
}

juce::MemoryBlock hundredThousandAttributes() { return frame(documentWithAttributesOnOneElement(100000)); }

juce::MemoryBlock entityInjectingAnElement()
{
    // The entity's replacement is markup that would add a parameter element. Any reference other
    // than the five predefined ones and character references is refused.
    return frame(std::string(declaration) + "<!DOCTYPE Parameters [<!ENTITY inject \"<PARAM id='melt' value='99'/>\">]> "
                 + document("&inject;"));
}

std::vector<NamedState> runawayExponents()
{
    std::vector<NamedState> states;
    // The last case hides the exponent marker behind a character reference. The guard decodes
    // references before it counts exponent digits.
    for (const char* value : { "1e1234567890", "503333e3333333333333333333333.3", "1e+99999999999", "1&#101;99999999999" })
        states.push_back({ value, frame(document("<PARAM id=\"melt\" value=\"" + std::string(value) + "\"/>")) });
    return states;
}

std::vector<NamedState> framesTheReaderRejects()
{
    const auto good = document(meltAt42);
    auto wrongMagic = frame(good);
    // Only the first magic byte changes; the length and the text stay valid.
    static_cast<char*>(wrongMagic.getData())[0] = 'X';

    // "frame without text" keeps just the 8 header bytes. "another root tag" is a well-formed
    // document that restore's tag-name check turns away.
    return {
        { "empty", juce::MemoryBlock() },
        { "frame without text", juce::MemoryBlock(frame(good).getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", frame(good, 0) },
        { "length of 2^31", frame(good, 0x80000000u) },
        { "text cut short", frame(good.substr(0, good.size() - 3)) },
        { "another root tag", frame(document(meltAt42, "PARAM")) },
    };
}

std::vector<NamedState> regressionInputs()
{
    std::vector<NamedState> states {
        { "self-referencing entity", selfReferencingEntity() },
        { "processing instruction followed by text", processingInstructionFollowedByText() },
        { "exponentially expanding entities", exponentiallyExpandingEntities() },
        { "27,000 nested elements", deepNesting() },
        { "100,000 attributes", hundredThousandAttributes() },
        { "internal entity that injects an element", entityInjectingAnElement() },
    };
    // Each list is appended in turn after the single cases, so one loop over the result covers
    // every hostile input.
    for (auto group : { malformedUtf8(), runawayExponents(), framesTheReaderRejects() })
        states.insert(states.end(), group.begin(), group.end());
    return states;
}
} // namespace hostile_states
