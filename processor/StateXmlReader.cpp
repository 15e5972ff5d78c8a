#include "StateXmlReader.h"

#include <expat.h>

#include <climits>
#include <type_traits>
#include <vector>

namespace
{
    /** Builds the element tree from expat's callbacks. Children are held until
        their parent closes and then put in front one by one, last first: JUCE's
        element appends by walking its list, which would make a long list of
        siblings cost the square of its length. */
    class ElementBuilder
    {
    public:
        explicit ElementBuilder (XML_Parser p) noexcept : parser (p) {}

        std::unique_ptr<juce::XmlElement> takeRoot()  { return refused ? nullptr : std::move (root); }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            static_cast<ElementBuilder*> (userData)->guarded ([&] (ElementBuilder& b) { b.open (name, attributes); });
        }

        static void XMLCALL endElement (void* userData, const XML_Char*)
        {
            static_cast<ElementBuilder*> (userData)->guarded ([] (ElementBuilder& b) { b.close(); });
        }

        static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            // A state has no use for a document type, and without one the text
            // can declare no entities: nothing to expand, nothing to fetch.
            static_cast<ElementBuilder*> (userData)->refuse();
        }

    private:
        struct OpenElement
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        XML_Parser parser;
        std::vector<OpenElement> openElements;
        std::unique_ptr<juce::XmlElement> root;
        bool refused = false;

        void refuse() noexcept
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }

        /** expat is C: nothing may be thrown back through it. A handler that
            fails (out of memory) refuses the text instead. Once refused, expat
            may still report an event or two; they are ignored. */
        template <typename Handler>
        void guarded (Handler&& handler) noexcept
        {
            if (refused)
                return;

            try
            {
                handler (*this);
            }
            catch (...)
            {
                refuse();
            }
        }

        static juce::String fromUtf8 (const XML_Char* text)  { return juce::String::fromUTF8 (text); }

        /** Counts no further than one past the limit. */
        static int countAttributes (const XML_Char** attributes) noexcept
        {
            int count = 0;

            for (auto* a = attributes; *a != nullptr && count <= maxStateXmlAttributes; a += 2)
                ++count;

            return count;
        }

        void open (const XML_Char* name, const XML_Char** attributes)
        {
            if ((int) openElements.size() >= maxStateXmlDepth || countAttributes (attributes) > maxStateXmlAttributes)
            {
                refuse();
                return;
            }

            auto element = std::make_unique<juce::XmlElement> (fromUtf8 (name));

            // expat lists the attributes in the order written, as name, value pairs,
            // and has already refused a name given twice.
            for (auto* a = attributes; *a != nullptr; a += 2)
                element->setAttribute (juce::Identifier (fromUtf8 (a[0])), fromUtf8 (a[1]));

            openElements.push_back ({ std::move (element), {} });
        }

        void close()
        {
            jassert (! openElements.empty());

            auto closing = std::move (openElements.back());
            openElements.pop_back();

            for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
                closing.element->prependChildElement (child->release());

            if (openElements.empty())
                root = std::move (closing.element);
            else
                openElements.back().children.push_back (std::move (closing.element));
        }
    };

    struct ParserDeleter
    {
        void operator() (XML_Parser p) const noexcept  { XML_ParserFree (p); }
    };
}

std::unique_ptr<juce::XmlElement> parseStateXml (const char* text, size_t numBytes)
{
    static_assert (maxStateXmlBytes <= (size_t) INT_MAX, "expat takes the length as an int");

    if (numBytes > maxStateXmlBytes)
        return {};

    // Naming the encoding here makes expat read the text as UTF-8 whatever its
    // declaration says, and refuse any byte sequence that isn't UTF-8. (A UTF-16
    // byte-order mark would still switch it to UTF-16, but UTF-16 can't write a
    // '<' without a zero byte, and the text holds none: such a text never parses.)
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return {};

    ElementBuilder builder (parser.get());
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), ElementBuilder::startElement, ElementBuilder::endElement);
    XML_SetStartDoctypeDeclHandler (parser.get(), ElementBuilder::startDoctype);

    if (XML_Parse (parser.get(), text, (int) numBytes, XML_TRUE) != XML_STATUS_OK)
        return {};

    return builder.takeRoot();
}
