#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

/*  Checks a saved state passes before JUCE's XML reader and value-tree state
    see it. Both trust their input: on text that isn't well-formed the reader can
    run past the end of its string, loop forever or recurse until the stack runs
    out, and the value-tree state reads numbers with an int exponent that can
    overflow. Everything JUCE writes for this plug-in passes every check, so
    saved projects restore exactly as before.
*/

/** True when the numBytes bytes at text are well-formed UTF-8: every sequence
    complete, none overlong, no surrogates, nothing beyond U+10FFFF. */
bool isStrictUtf8 (const char* text, size_t numBytes) noexcept;

/** True when the numBytes bytes at text (UTF-8, with no zero byte) form one
    well-formed XML element, optionally preceded by a declaration, and with only
    whitespace, comments and processing instructions around it. Inside the
    element there are no processing instructions, every entity is one of XML's
    own or a valid character reference, and tags nest properly and no deeper
    than maxStateTextDepth. */
bool isWellFormedStateText (const char* text, size_t numBytes) noexcept;

/** Elements deeper than this are refused; a state tree is two levels deep. */
constexpr int maxStateTextDepth = 32;

/** True when tree can be handed to the value-tree state: no node holds one
    property twice, and every "value" of the root's children reads as a finite
    single-precision number. */
bool isRestorableStateTree (const juce::ValueTree& tree);
