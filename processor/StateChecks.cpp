/*
 * Checks saved state text before it is restored: strict UTF-8 validation of raw bytes, a recursive
 * walk that accepts only a narrow subset of XML, and checks on an already parsed value tree for
 * repeated properties, overlong exponents and NaN values. The text checker keeps a cursor, an end
 * pointer and a sticky failure flag; element and content call each other for nested tags, with the
 * depth bounded by maxStateTextDepth. No input is ever read past numBytes, so the text need not be
 * null-terminated.
 */
#include "StateChecks.h"

#include <cmath>
#include <cstdint>
#include <cstring>

//==============================================================================
bool isStrictUtf8 (const char* text, size_t numBytes) noexcept
{
    // Unsigned bytes, so the range tests against 0x80 and above behave the same whether char is
    // signed or not.
    const auto* p = reinterpret_cast<const uint8_t*> (text);
    const auto* end = p + numBytes;

    while (p < end)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        int extra = 0;
        uint32_t codePoint = 0, minimum = 0;

        // The lead byte fixes how many continuation bytes follow and which payload bits it
        // carries; for C3 A9, 0xC3 & 0x1f = 3 and 0xA9 & 0x3f = 0x29 give 3 << 6 | 0x29 = 0xE9,
        // which is above its minimum of 0x80.
        if      (lead >= 0xc2 && lead <= 0xdf)  { extra = 1; codePoint = lead & 0x1fu; minimum = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef)  { extra = 2; codePoint = lead & 0x0fu; minimum = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4)  { extra = 3; codePoint = lead & 0x07u; minimum = 0x10000; }
        else return false;   // a stray continuation byte, an overlong C0/C1, or F5 and above

        // A sequence cut off by the end of the buffer fails here instead of reading past it.
        if (end - p < extra)
            return false;

        for (int i = 0; i < extra; ++i)
        {
            const auto next = *p++;

            // Every continuation byte must have the form 10xxxxxx.
            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        // The minimum refuses overlong forms such as E0 80 80 (0 is below 0x800); F4 90 80 80
        // gives 0x110000 and is refused as too high, and UTF-16 surrogate values are refused too.
        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }

    // An empty buffer counts as valid.
    return true;
}

//==============================================================================
namespace
{
    /** A recursive-descent walk over the text that accepts only the plain XML a
        value tree is written as. It never builds anything: it only says whether
        JUCE's reader will meet text it handles. */
    class StateTextChecker
    {
    public:
        StateTextChecker (const char* text, size_t numBytes) noexcept
            : pos (text), end (text + numBytes) {}

        bool check() noexcept
        {
            skipMisc();

            if (! element (1))
                return false;

            skipMisc();
            // skipMisc reports errors only through failed; pos == end means only whitespace,
            // comments or processing instructions may follow the root element.
            return failed == false && pos == end;
        }

    private:
        const char* pos;
        const char* end;
        bool failed = false;

        bool atEnd() const noexcept                 { return pos >= end; }
        // Past the end this yields '\0', which no caller accepts as a quote, '<', '=', '#' or name
        // start, so lookahead needs no separate bounds test.
        char peek (size_t ahead = 0) const noexcept { return (size_t) (end - pos) > ahead ? pos[ahead] : '\0'; }

        bool startsWith (const char* s) const noexcept
        {
            const auto n = std::strlen (s);
            // The length test comes first so memcmp never reads beyond end.
            return (size_t) (end - pos) >= n && std::memcmp (pos, s, n) == 0;
        }

        static bool isSpace (char c) noexcept       { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
        // Names are ASCII only; any byte above 0x7f fails as a name start or ends a name.
        static bool isNameStart (char c) noexcept   { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
        static bool isNameChar (char c) noexcept    { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

        bool skipSpace() noexcept
        {
            const auto* start = pos;

            while (! atEnd() && isSpace (*pos))
                ++pos;

            // Reports whether anything was consumed, which attributes uses to demand whitespace
            // between a tag name or value and the next attribute.
            return pos != start;
        }

        /** Moves past the first occurrence of terminator; fails if there is none. */
        bool skipPast (const char* terminator) noexcept
        {
            const auto n = std::strlen (terminator);

            for (; (size_t) (end - pos) >= n; ++pos)
            {
                if (std::memcmp (pos, terminator, n) == 0)
                {
                    pos += n;
                    return true;
                }
            }

            // On failure the cursor sits at end, so every later check fails as well.
            pos = end;
            return false;
        }

        /** Whitespace, comments and processing instructions, before and after the element. */
        void skipMisc() noexcept
        {
            for (;;)
            {
                skipSpace();

                if (startsWith ("<!--"))
                {
                    pos += 4;
                    failed |= ! skipPast ("-->");
                }
                else if (startsWith ("<?"))
                {
                    pos += 2;

                    // A processing instruction needs a target name, so "<? x?>" fails.
                    if (! isNameStart (peek()))
                        failed = true;

                    failed |= ! skipPast ("?>");
                }
                else
                {
                    return;
                }

                if (failed)
                    return;
            }
        }

        bool name (const char** start = nullptr, size_t* length = nullptr) noexcept
        {
            if (! isNameStart (peek()))
                return false;

            const auto* first = pos;

            while (! atEnd() && isNameChar (*pos))
                ++pos;

            // Both outputs are optional; element uses them to match the closing tag.
            if (start != nullptr)   *start = first;
            if (length != nullptr)  *length = (size_t) (pos - first);
            return true;
        }

        /** One of XML's five entities, or a character reference to a valid code point. */
        bool reference() noexcept
        {
            ++pos;   // '&'

            // Only these five named entities pass; anything else, such as "&nbsp;", fails unless
            // it is a numeric reference.
            for (const auto* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            {
                if (startsWith (entity))
                {
                    pos += std::strlen (entity);
                    return true;
                }
            }

            if (peek() != '#')
                return false;

            ++pos;
            const bool hex = peek() == 'x';
            const int base = hex ? 16 : 10;
            // Six hex digits already reach 0xFFFFFF and seven decimal digits reach 9999999, both
            // beyond 0x10ffff, so the caps keep codePoint from overflowing uint32_t.
            const int maxDigits = hex ? 6 : 7;

            if (hex)
                ++pos;

            uint32_t codePoint = 0;
            int digits = 0;

            for (; ! atEnd() && *pos != ';'; ++pos)
            {
                const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (uint8_t) *pos);

                // getHexDigitValue also accepts letters, so digit >= base refuses "&#1a;" in a
                // decimal reference; "&#x41;" gives 0x41.
                if (digit < 0 || digit >= base || ++digits > maxDigits)
                    return false;

                codePoint = codePoint * (uint32_t) base + (uint32_t) digit;
            }

            // Fails on "&#;" and on a reference with no ';' before the end.
            if (atEnd() || digits == 0)
                return false;

            ++pos;   // ';'
            // A reference to code point 0 or to a surrogate is refused, as is anything above
            // 0x10ffff.
            return codePoint != 0 && codePoint <= 0x10ffff && ! (codePoint >= 0xd800 && codePoint <= 0xdfff);
        }

        bool attributeValue() noexcept
        {
            const char quote = peek();

            if (quote != '"' && quote != '\'')
                return false;

            ++pos;

            while (! atEnd() && *pos != quote)
            {
                // A raw '<' inside a quoted value is refused; it must be written as "&lt;".
                if (*pos == '<')
                    return false;

                if (*pos == '&')
                {
                    if (! reference())
                        return false;
                }
                else
                {
                    ++pos;
                }
            }

            if (atEnd())
                return false;

            ++pos;
            return true;
        }

        bool attributes() noexcept
        {
            // A repeated attribute is left to the tree check, which also sees
            // the "base64:" twins JUCE turns into properties of the same name.
            for (;;)
            {
                const bool spaced = skipSpace();

                // The closing "/>" or '>' is left in place for element to consume.
                if (startsWith ("/>") || peek() == '>')
                    return true;

                // Without whitespace before it an attribute fails, so <a b="1"c="2"> is refused.
                if (! spaced || ! name())
                    return false;

                skipSpace();

                if (peek() != '=')
                    return false;

                ++pos;
                skipSpace();

                if (! attributeValue())
                    return false;
            }
        }

        bool content (int depth) noexcept
        {
            for (;;)
            {
                // Reaching the end inside content means an element was never closed.
                if (atEnd())
                    return false;

                if (*pos == '&')
                {
                    if (! reference())
                        return false;

                    continue;
                }

                if (*pos != '<')
                {
                    ++pos;
                    continue;
                }

                // Any "</" ends the content; element then checks that the name matches.
                if (peek (1) == '/')
                    return true;

                if (startsWith ("<!--"))
                {
                    pos += 4;

                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    pos += 9;

                    if (! skipPast ("]]>"))
                        return false;
                }
                else if (! element (depth + 1))
                {
                    // Processing instructions are refused here too: JUCE's reader
                    // stalls on one that is followed by text.
                    return false;
                }
            }
        }

        bool element (int depth) noexcept
        {
            // The depth limit bounds the recursion between element and content; the root is depth
            // 1.
            if (depth > maxStateTextDepth || peek() != '<')
                return false;

            ++pos;
            const char* tag = nullptr;
            size_t tagLength = 0;

            if (! name (&tag, &tagLength) || ! attributes())
                return false;

            if (startsWith ("/>"))
            {
                pos += 2;
                return true;
            }

            // attributes returned true and "/>" was ruled out, so this byte is '>'.
            ++pos;   // '>'

            if (! content (depth))
                return false;

            // content returns true only when pos is at "</", so both bytes exist.
            pos += 2;   // "</"

            if ((size_t) (end - pos) < tagLength || std::memcmp (pos, tag, tagLength) != 0)
                return false;

            pos += tagLength;

            // Refuses a closing name that only starts with the tag, such as <ab></abc>.
            if (isNameChar (peek()))
                return false;

            // Whitespace is allowed before the '>' of an end tag, as in "</a >".
            skipSpace();

            if (peek() != '>')
                return false;

            ++pos;
            return true;
        }
    };

    /** JUCE reads a number's exponent into an int without a bound. An exponent
        of up to six digits (after leading zeros) is safe and already far beyond
        any float; anything longer is refused. */
    bool hasReadableExponent (const juce::String& text)
    {
        // Every 'e' or 'E' in the string is checked, not only those inside a number, so any text
        // with an 'e' followed by seven or more significant digits is refused.
        auto p = text.getCharPointer();

        while (! p.isEmpty())
        {
            const auto c = p.getAndAdvance();

            if (c != 'e' && c != 'E')
                continue;

            auto digits = p;

            if (*digits == '+' || *digits == '-')
                ++digits;

            // Leading zeros don't count: "1e0000012" has two significant exponent digits and
            // passes, while "1e1234567" has seven and is refused.
            while (*digits == '0')
                ++digits;

            int count = 0;

            while (digits.isDigit())
            {
                if (++count > 6)
                    return false;

                ++digits;
            }
        }

        return true;
    }

    bool hasDuplicateProperty (const juce::ValueTree& node)
    {
        // Each pair of names on a node is compared, and the recursion below covers every
        // descendant.
        const auto count = node.getNumProperties();

        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                if (node.getPropertyName (i) == node.getPropertyName (j))
                    return true;

        for (const auto& child : node)
            if (hasDuplicateProperty (child))
                return true;

        return false;
    }
}

bool isWellFormedStateText (const char* text, size_t numBytes) noexcept
{
    return StateTextChecker (text, numBytes).check();
}

bool isRestorableStateTree (const juce::ValueTree& tree)
{
    // A repeated attribute is not well-formed XML, and JUCE keeps both copies:
    // the parameter would take one value and the next save write the other.
    if (hasDuplicateProperty (tree))
        return false;

    static const juce::Identifier valueProperty { "value" };

    // Only the direct children of tree are checked for a value property, while the duplicate check
    // above reaches every level.
    for (const auto& child : tree)
    {
        if (! child.hasProperty (valueProperty))
            continue;

        const auto& value = child.getProperty (valueProperty);

        // Only string values can carry exponent text; numeric values skip this check.
        if (value.isString() && ! hasReadableExponent (value.toString()))
            return false;

        // A NaN level would reach the gain and could not be saved again.
        if (std::isnan ((double) value))
            return false;
    }

    return true;
}
