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

/** An element with more attributes than this is refused; the plug-in writes at
    most two on one element. JUCE looks up every attribute it adds by walking
    the element's list, so reading an element, and every save after, costs the
    square of its attribute count. */
constexpr int maxStateXmlAttributes = 64;

/** A text longer than this is refused before it is parsed; the plug-in writes
    about a hundred bytes. Within this length a restore and the saves after it
    stay cheap whatever the text holds. Beyond it two costs grow faster than the
    text: expat's work on one huge start tag (it gathers every attribute before
    it reports the element), and the new names a state holds, each of which JUCE
    inserts into its sorted pool of identifiers. */
constexpr size_t maxStateXmlBytes = 16 * 1024;

/** Parses numBytes of UTF-8 text (holding no zero byte) as one XML document and
    returns its root element, as JUCE's reader would build it: the same tags, the
    attributes in document order with their values entity-decoded, and the child
    elements in order. Text content is left out (a value tree has no place for it).

    Returns nullptr when the text is longer than maxStateXmlBytes, when it is not
    well-formed XML in UTF-8 (whatever encoding its declaration names), when it has
    a document type declaration, when its elements nest deeper than
    maxStateXmlDepth, or when an element has more than maxStateXmlAttributes
    attributes. */
std::unique_ptr<juce::XmlElement> parseStateXml (const char* text, size_t numBytes);
