#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/*  Reads a saved state's XML text with expat instead of JUCE's XML reader,
    which trusts its input: on text that isn't well-formed it can run past the
    end of its string, loop forever or recurse until the stack runs out. expat
    checks the text as XML requires and builds nothing recursively; this reader
    turns what it reports into the element JUCE's reader would have built.
*/

/** Elements nested deeper than this are refused; a state tree is two levels deep. */
constexpr int maxStateXmlDepth = 32;

/** Parses numBytes of UTF-8 text (holding no zero byte) as one XML document and
    returns its root element, as JUCE's reader would build it: the same tags, the
    attributes in document order with their values entity-decoded, and the child
    elements in order. Text content is left out (a value tree has no place for it).

    Returns nullptr when the text is not well-formed XML in UTF-8 (whatever encoding
    its declaration names), when it has a document type declaration, or when its
    elements nest deeper than maxStateXmlDepth. */
std::unique_ptr<juce::XmlElement> parseStateXml (const char* text, size_t numBytes);
