#include "NodeReader.h"

#include "LoadBuffer.h"
#include "LoadNames.h"
#include "Names.h"

#include "tessel/Utf8.h"
#include "tessel/XmlSafety.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vemo {

namespace {

// What decides the syntax is the checked loader's parser (pugixml, default options:
// CDATA kept, references decoded, line ends normalised, blanks in attribute values made
// spaces, comments, processing instructions and the DOCTYPE skipped). The comments below
// say where it is lenient, since this pass must accept exactly what it accepts.

enum CharClass : std::uint8_t {
    kSpace = 1,      // \t \n \r ' '
    kSymbol = 2,     // a name character: letters, digits, '_', ':', '-', '.', any byte >= 0x80
    kStartSymbol = 4 // a name's first character: letters, '_', ':', any byte >= 0x80
};

// The bytes at which a scan of an attribute value, a text or a CDATA section stops.
enum StopClass : std::uint8_t {
    kValueStop = 1, // NUL & \r \n \t ' " controls, >= 0x80
    kTextStop = 2,  // NUL & \r < controls, >= 0x80
    kCdataStop = 4, // NUL ] \r controls, >= 0x80
    kSkipStop = 8   // NUL, >= 0x80 (comments, processing instructions, the DOCTYPE)
};

struct Tables {
    std::uint8_t chars[256] = {};
    std::uint8_t stops[256] = {};
    constexpr Tables()
    {
        for (int c : {'\t', '\n', '\r', ' '})
            chars[c] = kSpace;
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (letter || c == '_' || c == ':' || c >= 0x80)
                chars[c] |= kSymbol | kStartSymbol;
            if ((c >= '0' && c <= '9') || c == '-' || c == '.')
                chars[c] |= kSymbol;
            const bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
            if (control || c >= 0x80) {
                stops[c] |= kValueStop | kTextStop | kCdataStop;
                if (c == 0 || c >= 0x80)
                    stops[c] |= kSkipStop;
            }
        }
        for (int c : {'&', '\r', '\n', '\t', '\'', '"'})
            stops[c] |= kValueStop;
        for (int c : {'&', '\r', '<'})
            stops[c] |= kTextStop;
        for (int c : {']', '\r'})
            stops[c] |= kCdataStop;
    }
};
constexpr Tables kTables;

inline bool IsSpace(char c) { return kTables.chars[static_cast<unsigned char>(c)] & kSpace; }
inline bool IsSymbol(char c) { return kTables.chars[static_cast<unsigned char>(c)] & kSymbol; }
inline bool IsStartSymbol(char c) { return kTables.chars[static_cast<unsigned char>(c)] & kStartSymbol; }
inline bool Stops(char c, StopClass stop) { return kTables.stops[static_cast<unsigned char>(c)] & stop; }
inline bool IsControl(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}

inline bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence of two or more bytes at s (Unicode's
// table 3-7); 0 when it is ill-formed. The buffer ends in a NUL, which is no
// continuation byte, so nothing is read past it.
inline std::size_t SequenceAt(const char* s)
{
    const auto lead = static_cast<unsigned char>(s[0]);
    const auto second = static_cast<unsigned char>(s[1]);
    if (lead >= 0xC2 && lead <= 0xDF)
        return IsContinuation(s[1]) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return second >= low && second <= high && IsContinuation(s[2]) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return second >= low && second <= high && IsContinuation(s[2]) && IsContinuation(s[3]) ? 4 : 0;
    }
    return 0;
}

// U+FFFE and U+FFFF, well-formed UTF-8 that is no XML character.
inline bool IsNonCharacter(const char* s)
{
    return static_cast<unsigned char>(s[0]) == 0xEF && static_cast<unsigned char>(s[1]) == 0xBF &&
           (static_cast<unsigned char>(s[2]) & 0xFE) == 0xBE;
}

// The parser's way of writing a character reference: any 32-bit number, in the UTF-8
// pattern of its size (so a number above U+10FFFF gives bytes that are not UTF-8).
inline char* PutReference(char* out, std::uint32_t c)
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Decoding in place shortens a value: the bytes dropped so far form a gap that moves
// along, closed by moving the kept bytes back once, when the next gap opens or the
// value ends.
struct Gap {
    char* end = nullptr;
    std::size_t size = 0;

    // The count bytes at s are dropped; s moves past them.
    void Push(char*& s, std::size_t count)
    {
        if (end)
            std::memmove(end - size, end, static_cast<std::size_t>(s - end));
        s += count;
        end = s;
        size += count;
    }
    // Closes the gap; answers the end of the value that ends at s.
    char* Flush(char* s)
    {
        if (!end)
            return s;
        std::memmove(end - size, end, static_cast<std::size_t>(s - end));
        return s - size;
    }
};

class Reader {
public:
    Reader(CLoadBuffer& buffer, CNodeStore& store, bool roomForValues)
        : m_begin(buffer.data()), m_end(buffer.data() + buffer.size()), m_store(store), m_roomForValues(roomForValues),
          m_buffer(buffer), m_regionStart(buffer.data()), m_regionStays(buffer.size() <= kRegion)
    {
    }

    ReadResult Run();

private:
    // A refusal: the pass stops; the reason is the checked loader's.
    bool Fail(const char* fault)
    {
        if (!m_fault)
            m_fault = fault;
        return false;
    }

    bool ParseTree();
    bool OpenElement(char*& s);
    bool CloseElement(char*& s);
    bool ParseAttributes(char*& s, bool& selfClosing);
    bool ParseText(char*& s);
    bool ParseExclamation(char*& s);
    bool ParseQuestion(char*& s);
    bool SkipDoctype(char*& s);
    bool SkipDoctypeIgnore(char*& s);
    bool SkipDoctypePrimitive(char*& s);
    // Skips bytes until found answers true at s, checking the UTF-8 of what it skips;
    // false at the end of the buffer or a NUL.
    template <class Found>
    bool SkipUntil(char*& s, Found found);
    bool SkipName(char*& s);
    bool Utf8At(char*& s);

    // Decoders: they end the value at its end, answer where the scan goes on, and set
    // fix when the value holds what XML cannot (a control character, U+FFFE, U+FFFF, or
    // a reference to what is no XML character).
    char* DecodeValue(char* s, char quote, char*& valueEnd, bool& fix);
    char* DecodeText(char* s, char*& textEnd, bool& fix);
    char* DecodeCdata(char* s, char*& textEnd, bool& fix);
    bool Reference(char*& s, Gap& gap, bool& fix);

    Text Kept(char* begin, char* end, bool fix, std::size_t room);
    bool CountElement();
    bool CountText();
    bool WithinBudget();
    void SetFirstText(Text text);
    // A file of one region keeps its buffer: nothing to note.
    void Keep(Text* slot)
    {
        if (!m_regionStays)
            NoteKept(slot);
    }
    void NoteKept(Text* slot);
    void EndRegion(char* at);

    // An open element; its children so far are linked from the last one read back to
    // the first (CNode::LinkAfterSibling), so no list of them is kept beside the store.
    struct Frame {
        CNode* node;
        CNode* lastChild;
        std::size_t children;
        bool hasText;
    };

    char* m_begin;
    char* m_end; // *m_end is NUL
    CNodeStore& m_store;
    bool m_roomForValues;
    CLoadNames m_names;
    std::vector<Frame> m_open;
    CNode* m_root = nullptr;
    std::vector<CNode::Attribute> m_attrs;
    bool m_rootSeen = false;
    std::size_t m_elements = 0;
    std::size_t m_attributes = 0;
    std::size_t m_texts = 0;
    bool m_overBudget = false;
    const char* m_fault = nullptr;
    // The buffer in regions of kRegion bytes: the slots of the current region's values
    // and texts kept in place, and their bytes (EndRegion).
    static constexpr std::size_t kRegion = std::size_t{4} << 20;
    CLoadBuffer& m_buffer;
    char* m_regionStart;
    std::size_t m_regionKept = 0;
    bool m_regionStays = false;
    std::vector<Text*> m_regionSlots;
};

bool Reader::Utf8At(char*& s)
{
    const std::size_t length = SequenceAt(s);
    if (length == 0)
        return Fail("the text is not valid UTF-8");
    s += length;
    return true;
}

template <class Found>
bool Reader::SkipUntil(char*& s, Found found)
{
    for (;;) {
        while (!Stops(*s, kSkipStop) && !found(s))
            ++s;
        if (*s == 0)
            return s == m_end ? false : Fail("the text holds a NUL character");
        if (found(s))
            return true;
        if (!Utf8At(s))
            return false;
    }
}

bool Reader::SkipName(char*& s)
{
    for (;;) {
        while (IsSymbol(*s) && static_cast<unsigned char>(*s) < 0x80)
            ++s;
        if (static_cast<unsigned char>(*s) < 0x80)
            return true;
        if (!Utf8At(s))
            return false;
    }
}

bool Reader::WithinBudget()
{
    // The checked loader's budget, reckoned as the document goes; it only grows, so the
    // file is refused as soon as it would be in the end.
    const std::size_t tree =
        (m_elements + m_texts) * tessel::xml::kXmlNodeBytes + m_attributes * tessel::xml::kXmlAttributeBytes;
    if (tree > tessel::xml::kMaxXmlTreeBytes) {
        m_overBudget = true;
        return Fail("the document is too large to open");
    }
    return true;
}

bool Reader::CountElement()
{
    ++m_elements;
    return WithinBudget();
}

bool Reader::CountText()
{
    ++m_texts;
    return WithinBudget();
}

Text Reader::Kept(char* begin, char* end, bool fix, std::size_t room)
{
    const auto size = static_cast<std::size_t>(end - begin);
    if (fix) {
        const std::string text = tessel::text::ToXmlText(std::string_view(begin, size));
        char* bytes = m_store.AllocateBytes(text.size());
        std::memcpy(bytes, text.data(), text.size());
        return Text(bytes, static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(text.size()));
    }
    return Text(begin, static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(room));
}

void Reader::NoteKept(Text* slot)
{
    if (!slot || slot->size() == 0 || slot->data() < m_begin || slot->data() > m_end)
        return;
    m_regionKept += slot->size();
    // A region that holds a quarter of its size in kept bytes stays: no more slots.
    if (m_regionKept * 4 > kRegion) {
        m_regionStays = true;
        m_regionSlots.clear();
        return;
    }
    m_regionSlots.push_back(slot);
}

void Reader::EndRegion(char* at)
{
    // A region mostly of markup (names are interned, so rows of few values keep little of
    // it): its values and texts move into the store and its pages go back, so the file's
    // bytes and the tree are not both held whole. One rich in values stays where it is.
    if (!m_regionStays && m_regionKept * 4 <= static_cast<std::size_t>(at - m_regionStart)) {
        for (Text* slot : m_regionSlots) {
            char* bytes = m_store.AllocateBytes(slot->size());
            std::memcpy(bytes, slot->data(), slot->size());
            *slot = Text(bytes, static_cast<std::uint32_t>(slot->size()), static_cast<std::uint32_t>(slot->size()));
        }
        m_buffer.Release(m_regionStart, at);
    }
    m_regionSlots.clear();
    m_regionKept = 0;
    m_regionStays = static_cast<std::size_t>(m_end - at) <= kRegion;
    m_regionStart = at;
}

void Reader::SetFirstText(Text text)
{
    Frame& frame = m_open.back();
    if (frame.hasText)
        return;
    frame.hasText = true;
    frame.node->SetTextUnchecked(text);
    Keep(frame.node->TextSlot());
}

bool Reader::Reference(char*& s, Gap& gap, bool& fix)
{
    // As the parser reads one: "&#x" (lowercase x) and hexadecimal digits, or "&#" and
    // decimal digits, then ';', the number wrapping around at 32 bits; the five named
    // ones; anything else stays as it is written.
    char* at = s + 1;
    // A named reference read up to its ';' (at): its character written in its place.
    const auto Put = [&](char c) {
        *s++ = c;
        ++at;
        gap.Push(s, static_cast<std::size_t>(at - s));
        return true;
    };
    switch (*at) {
    case '#': {
        std::uint32_t code = 0;
        const std::uint32_t base = at[1] == 'x' ? 16 : 10;
        at += base == 16 ? 2 : 1;
        if (*at == ';') {
            s = at;
            return true;
        }
        for (;; ++at) {
            const char c = *at;
            std::uint32_t digit;
            if (static_cast<unsigned>(c - '0') <= 9)
                digit = static_cast<std::uint32_t>(c - '0');
            else if (base == 16 && static_cast<unsigned>((c | ' ') - 'a') <= 5)
                digit = static_cast<std::uint32_t>((c | ' ') - 'a' + 10);
            else if (c == ';')
                break;
            else {
                s = at;
                return true;
            }
            code = base * code + digit;
        }
        ++at;
        if (code == 0)
            return Fail("the text holds a character reference to U+0000");
        if (!tessel::text::IsXmlChar(code) || code > 0x10FFFF)
            fix = true;
        s = PutReference(s, code);
        gap.Push(s, static_cast<std::size_t>(at - s));
        return true;
    }
    case 'a':
        ++at;
        if (*at == 'm') {
            if (*++at == 'p' && *++at == ';') {
                return Put('&');
            }
        } else if (*at == 'p') {
            if (*++at == 'o' && *++at == 's' && *++at == ';') {
                return Put('\'');
            }
        }
        break;
    case 'g':
        if (*++at == 't' && *++at == ';') {
            return Put('>');
        }
        break;
    case 'l':
        if (*++at == 't' && *++at == ';') {
            return Put('<');
        }
        break;
    case 'q':
        if (*++at == 'u' && *++at == 'o' && *++at == 't' && *++at == ';') {
            return Put('"');
        }
        break;
    default:
        break;
    }
    // Not a reference: kept as written; the scan goes on where the match stopped.
    s = at;
    return true;
}

char* Reader::DecodeValue(char* s, char quote, char*& valueEnd, bool& fix)
{
    Gap gap;
    for (;;) {
        while (!Stops(*s, kValueStop))
            ++s;
        const char c = *s;
        if (c == quote) {
            valueEnd = gap.Flush(s);
            return s + 1;
        }
        if (c == '\r') {
            *s++ = ' ';
            if (*s == '\n')
                gap.Push(s, 1);
        } else if (c == '\n' || c == '\t') {
            *s++ = ' ';
        } else if (c == '&') {
            if (!Reference(s, gap, fix))
                return nullptr;
        } else if (c == 0) {
            Fail(s == m_end ? "the document ends inside an attribute value" : "the text holds a NUL character");
            return nullptr;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            if (IsNonCharacter(s))
                fix = true;
            if (!Utf8At(s))
                return nullptr;
        } else if (IsControl(c)) {
            fix = true;
            ++s;
        } else {
            ++s; // the other quote
        }
    }
}

char* Reader::DecodeText(char* s, char*& textEnd, bool& fix)
{
    Gap gap;
    for (;;) {
        while (!Stops(*s, kTextStop))
            ++s;
        const char c = *s;
        if (c == '<') {
            textEnd = gap.Flush(s);
            return s + 1;
        }
        if (c == '\r') {
            *s++ = '\n';
            if (*s == '\n')
                gap.Push(s, 1);
        } else if (c == '&') {
            if (!Reference(s, gap, fix))
                return nullptr;
        } else if (c == 0) {
            textEnd = gap.Flush(s);
            return s;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            if (IsNonCharacter(s))
                fix = true;
            if (!Utf8At(s))
                return nullptr;
        } else {
            fix = true; // a control character
            ++s;
        }
    }
}

char* Reader::DecodeCdata(char* s, char*& textEnd, bool& fix)
{
    Gap gap;
    for (;;) {
        while (!Stops(*s, kCdataStop))
            ++s;
        const char c = *s;
        if (c == '\r') {
            *s++ = '\n';
            if (*s == '\n')
                gap.Push(s, 1);
        } else if (c == ']') {
            if (s[1] == ']' && s[2] == '>') {
                textEnd = gap.Flush(s);
                return s + 3;
            }
            ++s;
        } else if (c == 0) {
            Fail(s == m_end ? "the document ends inside a CDATA section" : "the text holds a NUL character");
            return nullptr;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            if (IsNonCharacter(s))
                fix = true;
            if (!Utf8At(s))
                return nullptr;
        } else {
            fix = true;
            ++s;
        }
    }
}

bool Reader::ParseAttributes(char*& s, bool& selfClosing)
{
    for (;;) {
        while (IsSpace(*s))
            ++s;
        if (IsStartSymbol(*s)) {
            char* name = s;
            if (!SkipName(s))
                return false;
            const Name atom = m_names.GetAttribute(name, static_cast<std::size_t>(s - name), m_attrs.size());
            char c = *s++;
            if (IsSpace(c)) {
                while (IsSpace(*s))
                    ++s;
                c = *s++;
            }
            if (c != '=')
                return Fail("an attribute has no value");
            while (IsSpace(*s))
                ++s;
            const char quote = *s;
            if (quote != '"' && quote != '\'')
                return Fail("an attribute value is not quoted");
            char* value = ++s;
            char* valueEnd = nullptr;
            bool fix = false;
            s = DecodeValue(s, quote, valueEnd, fix);
            if (!s)
                return false;
            // Room to write a value in its place: everything between the quotes.
            m_attrs.push_back(CNode::Attribute{atom, Kept(value, valueEnd, fix, static_cast<std::size_t>(s - 1 - value))});
            ++m_attributes;
            // Blanks, '/' and '>' may follow a value; the parser refuses a name at once.
            if (IsStartSymbol(*s))
                return Fail("attributes are not separated by blanks");
        } else if (*s == '/') {
            ++s;
            if (*s != '>')
                return Fail("a start tag is malformed");
            ++s;
            selfClosing = true;
            return true;
        } else if (*s == '>') {
            ++s;
            selfClosing = false;
            return true;
        } else {
            return Fail(*s == 0 && s != m_end ? "the text holds a NUL character" : "a start tag is malformed");
        }
    }
}

bool Reader::OpenElement(char*& s)
{
    if (m_open.empty() && m_rootSeen)
        return Fail("the document has more than one document element");
    if (m_open.size() >= static_cast<std::size_t>(tessel::xml::kMaxXmlDepth))
        return Fail("elements are nested too deep");
    if (!CountElement())
        return false;
    // Everything before the '<' of this tag has been read.
    if (static_cast<std::size_t>(s - m_regionStart) >= kRegion)
        EndRegion(s - 1);
    char* name = s;
    if (!SkipName(s))
        return false;
    CNode* node = m_names.CreateNode(m_store, name, static_cast<std::size_t>(s - name), static_cast<int>(m_open.size()) + 1);
    bool selfClosing = false;
    const char c = *s;
    if (c == '>') {
        ++s;
    } else if (IsSpace(c)) {
        ++s;
        m_attrs.clear();
        if (!ParseAttributes(s, selfClosing))
            return false;
        if (!m_attrs.empty()) {
            // A duplicate is the same interned name twice.
            const std::size_t count = m_attrs.size();
            if (count <= 16) {
                for (std::size_t i = 1; i < count; ++i)
                    for (std::size_t j = 0; j < i; ++j)
                        if (m_attrs[i].first == m_attrs[j].first)
                            return Fail("an element carries an attribute twice");
            } else {
                std::vector<Name> sorted;
                sorted.reserve(count);
                for (const CNode::Attribute& attr : m_attrs)
                    sorted.push_back(attr.first);
                std::sort(sorted.begin(), sorted.end());
                if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
                    return Fail("an element carries an attribute twice");
            }
            std::size_t room = count;
            if (m_roomForValues && node->GetNameAtom() == names::Row()) {
                room += 3;
                for (const CNode::Attribute& attr : m_attrs)
                    if (attr.first == names::Formula() || attr.first == names::Second() || attr.first == names::Third())
                        --room;
            }
            node->ReserveAttrs(room);
            for (const CNode::Attribute& attr : m_attrs)
                node->AppendAttrUnchecked(attr.first, attr.second);
            // The list has its room already: its slots stay where they are.
            for (CNode::Attribute& attr : node->Attributes())
                Keep(&attr.second);
        }
    } else if (c == '/') {
        ++s;
        if (*s != '>')
            return Fail("a start tag is malformed");
        ++s;
        selfClosing = true;
    } else {
        return Fail(c == 0 && s != m_end ? "the text holds a NUL character" : "a start tag is malformed");
    }
    if (m_open.empty()) {
        m_rootSeen = true;
        m_root = node;
    } else {
        Frame& parent = m_open.back();
        node->LinkAfterSibling(parent.lastChild);
        parent.lastChild = node;
        ++parent.children;
    }
    if (m_roomForValues && node->GetNameAtom() == names::Row() && node->Attributes().empty())
        node->ReserveAttrs(3);
    if (!selfClosing)
        m_open.push_back(Frame{node, nullptr, 0, false});
    return true;
}

bool Reader::CloseElement(char*& s)
{
    if (m_open.empty())
        return Fail("an end tag has no start tag");
    const Frame frame = m_open.back();
    const std::string& name = frame.node->GetElementName();
    // The end tag's name characters must be the start tag's, all of them.
    std::size_t i = 0;
    while (IsSymbol(*s)) {
        if (i >= name.size() || *s != name[i])
            return Fail("an end tag does not match its start tag");
        ++s;
        ++i;
    }
    if (i != name.size())
        return Fail("an end tag does not match its start tag");
    while (IsSpace(*s))
        ++s;
    if (*s != '>')
        return Fail("an end tag is malformed");
    ++s;
    frame.node->AdoptLinkedChildren(frame.lastChild, frame.children);
    m_open.pop_back();
    return true;
}

bool Reader::SkipDoctypePrimitive(char*& s)
{
    if (*s == '"' || *s == '\'') {
        const char quote = *s++;
        if (!SkipUntil(s, [quote](const char* at) { return *at == quote; }))
            return Fail("the DOCTYPE is malformed");
        ++s;
    } else if (s[0] == '<' && s[1] == '?') {
        s += 2;
        if (!SkipUntil(s, [](const char* at) { return at[0] == '?' && at[1] == '>'; }))
            return Fail("the DOCTYPE is malformed");
        s += 2;
    } else if (s[0] == '<' && s[1] == '!' && s[2] == '-' && s[3] == '-') {
        s += 4;
        if (!SkipUntil(s, [](const char* at) { return at[0] == '-' && at[1] == '-' && at[2] == '>'; }))
            return Fail("the DOCTYPE is malformed");
        s += 3;
    } else {
        return Fail("the DOCTYPE is malformed");
    }
    return true;
}

bool Reader::SkipDoctypeIgnore(char*& s)
{
    std::size_t depth = 0;
    s += 3; // "<!["
    for (;;) {
        if (!SkipUntil(s, [](const char* at) {
                return (at[0] == '<' && at[1] == '!' && at[2] == '[') || (at[0] == ']' && at[1] == ']' && at[2] == '>');
            }))
            return Fail("the DOCTYPE is malformed");
        s += 3;
        if (s[-3] == '<') {
            ++depth;
        } else {
            if (depth == 0)
                return true;
            --depth;
        }
    }
}

bool Reader::SkipDoctype(char*& s)
{
    // Nested "<!" groups closed by '>', with quoted strings, comments, processing
    // instructions and "<![" sections skipped whole, as the parser skips them.
    std::size_t depth = 0;
    s += 2; // "<!"
    for (;;) {
        if (!SkipUntil(s, [](const char* at) { return *at == '<' || *at == '"' || *at == '\'' || *at == '>'; }))
            return Fail("the DOCTYPE is malformed");
        if (s[0] == '<' && s[1] == '!' && s[2] != '-') {
            if (s[2] == '[') {
                if (!SkipDoctypeIgnore(s))
                    return false;
            } else {
                s += 2;
                ++depth;
            }
        } else if (*s == '<' || *s == '"' || *s == '\'') {
            if (!SkipDoctypePrimitive(s))
                return false;
        } else { // '>'
            if (depth == 0) {
                ++s;
                return true;
            }
            --depth;
            ++s;
        }
    }
}

bool Reader::ParseExclamation(char*& s)
{
    // s is at '!'.
    if (s[1] == '-') {
        if (s[2] != '-')
            return Fail("a comment is malformed");
        s += 3;
        // The parser ends a comment at the first "-->" and takes "--" inside it.
        if (!SkipUntil(s, [](const char* at) { return at[0] == '-' && at[1] == '-' && at[2] == '>'; }))
            return Fail("a comment is not closed");
        s += 3;
        return true;
    }
    if (s[1] == '[') {
        if (std::strncmp(s + 2, "CDATA[", 6) != 0)
            return Fail("a CDATA section is malformed");
        s += 8;
        char* text = s;
        char* textEnd = nullptr;
        bool fix = false;
        s = DecodeCdata(s, textEnd, fix);
        if (!s)
            return false;
        if (m_open.empty())
            return Fail("the document has text outside its document element");
        if (!CountText())
            return false;
        SetFirstText(Kept(text, textEnd, fix, static_cast<std::size_t>(s - 3 - text)));
        return true;
    }
    if (std::strncmp(s + 1, "DOCTYPE", 7) == 0) {
        if (!m_open.empty())
            return Fail("a DOCTYPE stands inside an element");
        s -= 1; // at '<'
        return SkipDoctype(s);
    }
    return Fail("a tag is not recognised");
}

bool Reader::ParseQuestion(char*& s)
{
    // s is at '?'. Declarations and processing instructions are skipped, wherever they
    // stand; the target must be a name.
    ++s;
    if (!IsStartSymbol(*s))
        return Fail("a processing instruction is malformed");
    if (!SkipName(s))
        return false;
    if (*s == 0)
        return Fail(s == m_end ? "a processing instruction is not closed" : "the text holds a NUL character");
    if (!SkipUntil(s, [](const char* at) { return at[0] == '?' && at[1] == '>'; }))
        return Fail("a processing instruction is not closed");
    s += 2;
    return true;
}

bool Reader::ParseText(char*& s)
{
    // s is at a byte that is no '<'. A text of blanks only is dropped; another one is an
    // element's text, or refused outside the document element.
    char* mark = s;
    while (IsSpace(*s))
        ++s;
    if (*s == '<' || *s == 0)
        return true;
    if (m_open.empty())
        return Fail("the document has text outside its document element");
    s = mark;
    char* textEnd = nullptr;
    bool fix = false;
    char* next = DecodeText(s, textEnd, fix);
    if (!next)
        return false;
    if (!CountText())
        return false;
    const std::size_t room = static_cast<std::size_t>((*next == 0 ? next : next - 1) - mark);
    SetFirstText(Kept(mark, textEnd, fix, room));
    // At '<' the scan goes on with the tag (DecodeText stepped over it); at the end it stops.
    s = *next == 0 ? next : next - 1;
    return true;
}

bool Reader::ParseTree()
{
    char* s = m_begin;
    if (m_end - m_begin >= 3 && std::memcmp(s, "\xEF\xBB\xBF", 3) == 0)
        s += 3;
    while (*s) {
        if (*s != '<') {
            if (!ParseText(s))
                return false;
            continue;
        }
        ++s;
        if (IsStartSymbol(*s)) {
            if (!OpenElement(s))
                return false;
        } else if (*s == '/') {
            ++s;
            if (!CloseElement(s))
                return false;
        } else if (*s == '?') {
            if (!ParseQuestion(s))
                return false;
        } else if (*s == '!') {
            if (!ParseExclamation(s))
                return false;
        } else {
            return Fail(*s == 0 && s != m_end ? "the text holds a NUL character" : "a tag is not recognised");
        }
    }
    if (s != m_end)
        return Fail("the text holds a NUL character");
    if (!m_open.empty())
        return Fail("an element is not closed");
    if (!m_rootSeen)
        return Fail("the document has no document element");
    return WithinBudget();
}

ReadResult Reader::Run()
{
    ReadResult result;
    m_open.reserve(64);
    m_attrs.reserve(32);
    if (ParseTree())
        result.root = m_root;
    result.overBudget = m_overBudget;
    result.fault = m_fault;
    return result;
}

} // namespace

ReadResult ReadNodes(std::unique_ptr<CLoadBuffer> buffer, CNodeStore& store, bool roomForValues)
{
    ReadResult result;
    if (!buffer || buffer->size() == 0) {
        result.fault = "the document has no document element";
        return result;
    }
    Reader reader(*buffer, store, roomForValues);
    result = reader.Run();
    if (result.root)
        store.Keep(std::move(buffer));
    return result;
}

} // namespace vemo
