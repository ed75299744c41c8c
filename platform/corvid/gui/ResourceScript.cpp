/*
 * Turns the text of a Windows-style resource script into DialogTemplate values, and checks such
 * templates against the styles and control classes accepted here. ParseResourceScript runs a
 * Parser, which pulls tokens from a Lexer one at a time and hands its dialogs over only once the
 * whole script has parsed. Errors inside the parser travel as a thrown ParseFailure and leave as a
 * ScriptError with source and line. Parsing does not judge style bits or sizes;
 * ValidateDialogTemplate is a separate step that the caller has to make.
 */
#include "ResourceScript.h"

#include "tessel/Utf8.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace corvid::gui {

std::string ScriptError::describe() const
{
    return source + ":" + std::to_string(line) + ": " + message;
}

namespace {

using namespace rc;

// The end of the script is a token, not a failure, so the parser can test for it and say what was
// still expected.
enum class Tok { End, Ident, Number, String, Punct };

// Owns copies of its text, so it does not depend on the script buffer. Which fields count depends
// on kind: upper is filled only for Ident and number only for Number.
struct Token {
    Tok kind = Tok::End;
    // For a String these are the decoded bytes, not yet checked as UTF-8. For a Number it is the
    // spelling in the script, which messages quote.
    std::string text;  // identifier (upper-cased copy in upper), string bytes, punctuation
    std::string upper;
    // From 0 to 0xFFFFFFFF. A minus sign is a token of its own and is applied by the parser.
    long long number = 0;
    int line = 0;
};

// The names an expression may use, built once on first call. Primary looks them up by exact
// spelling, so ws_child is unknown, while statement words such as BEGIN match in any case. A name
// listed here merely parses; whether its bits suit a dialog or a control is decided by
// ValidateDialogTemplate.
const std::map<std::string, long long>& Symbols()
{
    static const std::map<std::string, long long> symbols = {
        {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD}, {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED},
        {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS}, {"WS_CLIPCHILDREN", WS_CLIPCHILDREN}, {"WS_CAPTION", WS_CAPTION},
        {"WS_BORDER", WS_BORDER}, {"WS_DLGFRAME", WS_DLGFRAME}, {"WS_VSCROLL", WS_VSCROLL},
        {"WS_HSCROLL", WS_HSCROLL}, {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME},
        {"WS_GROUP", WS_GROUP}, {"WS_TABSTOP", WS_TABSTOP},
        {"DS_3DLOOK", DS_3DLOOK}, {"DS_FIXEDSYS", DS_FIXEDSYS}, {"DS_SETFONT", DS_SETFONT},
        {"DS_SHELLFONT", DS_SETFONT | DS_FIXEDSYS}, {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_CONTROL", DS_CONTROL},
        {"DS_CENTER", DS_CENTER},
        {"WS_EX_TOPMOST", WS_EX_TOPMOST}, {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
        {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE}, {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT},
        {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
        {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT}, {"SS_ICON", SS_ICON},
        {"SS_BLACKFRAME", SS_BLACKFRAME}, {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP}, {"SS_BITMAP", SS_BITMAP},
        {"SS_NOPREFIX", SS_NOPREFIX}, {"SS_NOTIFY", SS_NOTIFY}, {"SS_CENTERIMAGE", SS_CENTERIMAGE},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX}, {"BS_GROUPBOX", BS_GROUPBOX},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
        {"ES_LEFT", 0}, {"ES_CENTER", ES_CENTER}, {"ES_RIGHT", ES_RIGHT}, {"ES_MULTILINE", ES_MULTILINE},
        {"ES_PASSWORD", ES_PASSWORD}, {"ES_AUTOVSCROLL", ES_AUTOVSCROLL}, {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
        {"ES_NOHIDESEL", ES_NOHIDESEL}, {"ES_READONLY", ES_READONLY}, {"ES_WANTRETURN", ES_WANTRETURN},
        {"CBS_DROPDOWN", CBS_DROPDOWN}, {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
        {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL}, {"CBS_HASSTRINGS", CBS_HASSTRINGS},
        {"CBS_NOINTEGRALHEIGHT", CBS_NOINTEGRALHEIGHT}, {"PBS_SMOOTH", PBS_SMOOTH},
        {"IDC_STATIC", -1}, {"IDOK", 1}, {"IDCANCEL", 2},
        {"LANG_NEUTRAL", 0}, {"SUBLANG_NEUTRAL", 0}, {"SUBLANG_DEFAULT", 1}, {"LANG_CHINESE", 0x04},
        {"SUBLANG_CHINESE_SIMPLIFIED", 0x02}, {"LANG_ENGLISH", 0x09}, {"SUBLANG_ENGLISH_US", 0x01},
        {"GB2312_CHARSET", 134}, {"DEFAULT_CHARSET", 1},
    };
    return symbols;
}

std::string Upper(std::string s)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes from 0x80 up become where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Bytes of the script as an error message may show them: control characters, and
// every byte of text that is not UTF-8, as \xNN, so a message never carries raw
// terminal controls.
std::string Shown(const std::string& bytes)
{
    // Validity is decided for the whole string: one bad byte makes every byte from 0x80 up appear
    // as \xNN, while valid text keeps its characters readable.
    const bool utf8 = tessel::text::IsValidUtf8(bytes);
    std::string shown;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || (b >= 0x80 && !utf8)) {
            // Holds a backslash, an x, two hex digits and the closing NUL, five bytes in all.
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", b);
            shown += buffer;
        } else {
            shown += c;
        }
    }
    return shown;
}

// Cuts the script into tokens on demand and counts lines as it goes. It keeps a view of the text,
// so the buffer must outlive the lexer. After a failed Next the token may be half filled and
// should not be used.
class Lexer {
public:
    Lexer(std::string_view text) : m_text(text) {}

    // False with a message on a lexical error.
    bool Next(Token& token, std::string& error)
    {
        // Loops because a directive yields no token: after an accepted one, blanks and comments
        // have to be skipped again before the next token can start.
        for (;;) {
            if (!SkipBlanks(error))
                return false;
            if (m_pos >= m_text.size()) {
                token = Token{Tok::End, "", "", 0, m_line};
                return true;
            }
            // A '#' elsewhere in a line is no directive and ends in the unexpected character error
            // below.
            if (AtLineStart() && m_text[m_pos] == '#') {
                if (!Directive(error))
                    return false;
                continue;
            }
            break;
        }
        token = Token{};
        token.line = m_line;
        char c = m_text[m_pos];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t start = m_pos;
            while (m_pos < m_text.size() &&
                   (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_'))
                ++m_pos;
            token.kind = Tok::Ident;
            token.text = std::string(m_text.substr(start, m_pos - start));
            token.upper = Upper(token.text);
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t start = m_pos;
            int base = 10;
            // Only 0x or 0X changes the base. A leading zero does not mean octal: 010 is ten.
            if (c == '0' && m_pos + 1 < m_text.size() && (m_text[m_pos + 1] == 'x' || m_text[m_pos + 1] == 'X')) {
                base = 16;
                m_pos += 2;
            }
            unsigned long long value = 0;
            std::size_t digits = 0;
            // Hex digits are collected in decimal numbers too, so that 12AB fails as a bad digit
            // instead of splitting into the number 12 and the name AB.
            while (m_pos < m_text.size() && std::isxdigit(static_cast<unsigned char>(m_text[m_pos]))) {
                char d = m_text[m_pos];
                int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : (std::tolower(d) - 'a' + 10);
                if (v >= base) {
                    error = "bad digit in number";
                    return false;
                }
                value = value * static_cast<unsigned>(base) + static_cast<unsigned>(v);
                // Tested after each digit, so value is at most 0xFFFFFFFF before the next
                // multiplication, and the 64-bit product cannot overflow however long the number
                // is.
                if (value > 0xFFFFFFFFull) {
                    error = "number too large";
                    return false;
                }
                ++m_pos;
                ++digits;
            }
            // Reached with no digits when 0x is followed by something that is not a hex digit.
            if (digits == 0) {
                error = "bad number";
                return false;
            }
            // The L suffix of C is accepted and has no effect on the value.
            if (m_pos < m_text.size() && (m_text[m_pos] == 'L' || m_text[m_pos] == 'l'))
                ++m_pos;
            token.kind = Tok::Number;
            token.number = static_cast<long long>(value);
            token.text = std::string(m_text.substr(start, m_pos - start));
            return true;
        }
        if (c == '"')
            return String(token, error);
        if (c == ',' || c == '|' || c == '(' || c == ')' || c == '-' || c == '+') {
            token.kind = Tok::Punct;
            token.text = std::string(1, c);
            ++m_pos;
            return true;
        }
        // A lone byte from 0x80 up is not valid UTF-8, so Shown prints it as \xNN instead of
        // putting half a character into the message.
        error = "unexpected character '" + Shown(std::string(1, c)) + "'";
        return false;
    }

    int line() const { return m_line; }

private:
    // Walks back over blanks from the current position; only a line feed or the start of the text
    // counts as a line start. A comment before the '#' on the same line therefore rules a
    // directive out.
    bool AtLineStart() const
    {
        for (std::size_t i = m_pos; i > 0; --i) {
            char p = m_text[i - 1];
            if (p == '\n')
                return true;
            if (p != ' ' && p != '\t' && p != '\r')
                return false;
        }
        return true;
    }

    // Skips blanks, line ends and comments; false at a comment that never closes.
    bool SkipBlanks(std::string& error)
    {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
                ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '*') {
                const std::size_t close = m_text.find("*/", m_pos + 2);
                // The position and line count still stand at the opening of the comment, so the
                // error names the line where it begins, not the end of the script.
                if (close == std::string_view::npos) {
                    error = "unterminated comment: '/*' is never closed";
                    return false;
                }
                // The jump to the closing mark bypasses the line feed branch above, so lines
                // inside the comment are counted here. Without this, later errors would name lines
                // too early.
                for (std::size_t i = m_pos; i < close; ++i)
                    if (m_text[i] == '\n')
                        ++m_line;
                m_pos = close + 2;
            } else if (m_pos == 0 && m_text.substr(0, 3) == "\xEF\xBB\xBF") {
                m_pos = 3;
            } else {
                break;
            }
        }
        return true;
    }

    bool Directive(std::string& error)
    {
        std::size_t end = m_text.find('\n', m_pos);
        std::string line(m_text.substr(m_pos, end == std::string_view::npos ? std::string_view::npos : end - m_pos));
        // Stops at the line feed and leaves it unread, so that SkipBlanks counts the line.
        m_pos = end == std::string_view::npos ? m_text.size() : end;
        std::string compact;
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\r')
                compact += c;
        if (compact == "#pragmacode_page(65001)")
            return true;
        if (compact.rfind("#pragmacode_page", 0) == 0)
            error = "only code page 65001 (UTF-8) is supported";
        else {
            // The carriage return of a CRLF line end would otherwise show up as \x0D in the
            // message.
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            error = "unsupported preprocessor line: " + Shown(line);
        }
        return false;
    }

    // Decodes a quoted string into raw bytes. UTF-8 is not checked here because DLGINIT data may
    // be put together from several strings and numbers and is valid only as a whole; Text and
    // DlgInit check what they use.
    bool String(Token& token, std::string& error)
    {
        ++m_pos;
        std::string bytes;
        for (;;) {
            // A string may not run across lines, and a backslash before the line end is an unknown
            // escape. That is why no lines are counted in this method.
            if (m_pos >= m_text.size() || m_text[m_pos] == '\n') {
                error = "unterminated string";
                return false;
            }
            char c = m_text[m_pos++];
            if (c == '"') {
                // A doubled quote stands for one quote: "a""b" gives a"b.
                if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                    bytes += '"';
                    ++m_pos;
                    continue;
                }
                break;
            }
            if (c != '\\') {
                bytes += c;
                continue;
            }
            if (m_pos >= m_text.size()) {
                error = "unterminated string";
                return false;
            }
            char e = m_text[m_pos++];
            switch (e) {
            case 'n': bytes += '\n'; break;
            case 'r': bytes += '\r'; break;
            case 't': bytes += '\t'; break;
            case 'a': bytes += '\a'; break;
            case '\\': bytes += '\\'; break;
            case '"': bytes += '"'; break;
            case 'x': {
                int value = 0, n = 0;
                // Takes at most two digits, unlike C, where \x runs on: \x41B is the byte 0x41
                // followed by the letter B.
                while (n < 2 && m_pos < m_text.size() && std::isxdigit(static_cast<unsigned char>(m_text[m_pos]))) {
                    char d = m_text[m_pos++];
                    value = value * 16 + (std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10);
                    ++n;
                }
                if (n == 0) {
                    error = "bad \\x escape";
                    return false;
                }
                bytes += static_cast<char>(value);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int value = e - '0', n = 1;
                    // Up to three octal digits, so \000 is a single NUL, the usual end of a
                    // DLGINIT string. \777 comes to 511, of which the low byte 0xFF is kept.
                    while (n < 3 && m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '7') {
                        value = value * 8 + (m_text[m_pos++] - '0');
                        ++n;
                    }
                    bytes += static_cast<char>(value & 0xFF);
                } else {
                    error = "unknown escape \\" + Shown(std::string(1, e));
                    return false;
                }
            }
        }
        token.kind = Tok::String;
        token.text = bytes;
        return true;
    }

    // Not owned; each token copies what it needs.
    std::string_view m_text;
    std::size_t m_pos = 0;
    // Counted from 1, as editors do.
    int m_line = 1;
};

// Thrown by Parser::Fail and caught in ParseResourceScript, which adds the source name. It must
// not leave that function, as callers expect a bool.
struct ParseFailure {
    int line;
    std::string message;
};

// A recursive descent parser with one token of lookahead: m_tok is the next token not yet
// consumed, and each parse method starts on its own first token and stops on the first one it does
// not own. One instance serves one script, because a failure leaves it in the middle of things.
class Parser {
public:
    Parser(std::string_view text, std::string source) : m_lexer(text), m_source(std::move(source)) {}

    void Run(std::vector<DialogTemplate>& out)
    {
        Advance();
        std::vector<DialogTemplate> dialogs;
        struct Init {
            int dialogId;
            int controlId;
            std::wstring text;
            int line;
        };
        // Entries wait here until all dialogs are known, so a DLGINIT block may stand before the
        // dialog it fills.
        std::vector<Init> inits;
        while (m_tok.kind != Tok::End) {
            if (IsWord("LANGUAGE")) {
                Advance();
                // Holds for the dialogs that follow, up to the next LANGUAGE at this level.
                m_language = Language();
                continue;
            }
            // Taken before the id is consumed, so that errors about this resource point at its
            // first line.
            int line = m_tok.line;
            // Ids are numbers or names known to Symbols; a resource named by another identifier
            // fails as an unknown symbol.
            int id = static_cast<int>(Integer("a resource id"));
            if (IsWord("DIALOGEX")) {
                Advance();
                DialogTemplate dialog = Dialog(id, line);
                // The id alone must be unique within the script; the same dialog in a second
                // language counts as a duplicate.
                for (const DialogTemplate& d : dialogs)
                    if (d.id == id)
                        Fail(line, "dialog " + std::to_string(id) + " is defined twice");
                dialogs.push_back(std::move(dialog));
            } else if (IsWord("DLGINIT")) {
                Advance();
                for (auto& entry : DlgInit())
                    inits.push_back({id, entry.first, entry.second, line});
            } else if (IsWord("DIALOG")) {
                Fail(m_tok.line, "DIALOG is not supported, write DIALOGEX");
            } else {
                Fail(m_tok.line, "unsupported resource type '" + Shown(m_tok.text) + "'");
            }
        }
        for (const Init& init : inits) {
            DialogTemplate* dialog = nullptr;
            for (DialogTemplate& d : dialogs)
                if (d.id == init.dialogId)
                    dialog = &d;
            if (!dialog)
                Fail(init.line, "DLGINIT " + std::to_string(init.dialogId) + " names no dialog of this script");
            DialogItem* item = nullptr;
            // No break: when several controls share an id, the last one is taken.
            for (DialogItem& i : dialog->items)
                if (i.id == init.controlId)
                    item = &i;
            if (!item || item->className != L"COMBOBOX")
                Fail(init.line, "DLGINIT entry for control " + std::to_string(init.controlId) +
                                    ", which is not a combo box of dialog " + std::to_string(init.dialogId));
            // Strings are appended in script order, also across several DLGINIT blocks for one
            // dialog.
            item->initStrings.push_back(init.text);
        }
        // The only place where out changes, so a failure earlier on leaves it as it was.
        for (DialogTemplate& d : dialogs)
            out.push_back(std::move(d));
    }

private:
    // Being noreturn, it lets callers go on as if the check had passed: the pointers tested in Run
    // are used right after it, and value-returning methods may end in it.
    [[noreturn]] void Fail(int line, const std::string& message) { throw ParseFailure{line, message}; }

    void Advance()
    {
        std::string error;
        // After a lexical error m_tok cannot be relied on for a position, so the lexer's own line
        // is used.
        if (!m_lexer.Next(m_tok, error))
            Fail(m_lexer.line(), error);
    }

    // The word has to be given in upper case, since it is compared with the upper-cased spelling.
    bool IsWord(const char* word) const { return m_tok.kind == Tok::Ident && m_tok.upper == word; }
    bool IsPunct(char c) const { return m_tok.kind == Tok::Punct && m_tok.text.size() == 1 && m_tok.text[0] == c; }

    void Expect(char c)
    {
        if (!IsPunct(c))
            Fail(m_tok.line, std::string("expected '") + c + "'" + Near());
        Advance();
    }

    // For optional punctuation: consumes the token and answers true, or leaves it in place and
    // answers false.
    bool Accept(char c)
    {
        if (!IsPunct(c))
            return false;
        Advance();
        return true;
    }

    std::string Near() const
    {
        if (m_tok.kind == Tok::End)
            return " at the end of the script";
        return " near '" + Shown(m_tok.text) + "'";
    }

    // Parentheses and unary minus recurse; a limit keeps a hostile script from
    // overflowing the stack. No template comes near it.
    static constexpr int kMaxNesting = 64;

    // Counts one level for as long as it lives, so the count also drops when the parser leaves a
    // level by return. "((1))" reaches 2. If the constructor itself fails, the destructor does not
    // run and the count stays up, which does not matter because the exception ends the parse.
    class Nesting {
    public:
        Nesting(Parser& parser) : m_parser(parser)
        {
            if (++m_parser.m_nesting > kMaxNesting)
                m_parser.Fail(m_parser.m_tok.line, "expression nested deeper than " + std::to_string(kMaxNesting) +
                                                       " levels");
        }
        ~Nesting() { --m_parser.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_parser;
    };

    // Every value, also in between, is a 32-bit number, signed or unsigned.
    long long Checked(long long v, int line)
    {
        // The range runs from -2147483648 to 4294967295, so both -1 and 0xFFFFFFFF pass. Since
        // operands stay in it as well, a sum, difference or negation cannot overflow long long.
        if (v < -0x80000000LL || v > 0xFFFFFFFFLL)
            Fail(line, "value out of the 32-bit range");
        return v;
    }

    // unary := "-" unary | "(" expression ")" | number | symbol
    long long Primary(const char* what)
    {
        const int line = m_tok.line;
        if (Accept('-')) {
            Nesting nesting(*this);
            return Checked(-Primary(what), line);
        }
        if (Accept('(')) {
            Nesting nesting(*this);
            long long v = Expression(what);
            Expect(')');
            return v;
        }
        if (m_tok.kind == Tok::Number) {
            // Copied first, because Advance overwrites m_tok.
            long long v = m_tok.number;
            Advance();
            return v;
        }
        if (m_tok.kind == Tok::Ident) {
            auto it = Symbols().find(m_tok.text);
            if (it == Symbols().end())
                Fail(m_tok.line, "unknown symbol '" + m_tok.text + "'");
            Advance();
            return it->second;
        }
        Fail(m_tok.line, std::string("expected ") + what + Near());
    }

    // sum := unary { ("+" | "-") unary }, binding tighter than "|", as in C.
    long long Sum(const char* what)
    {
        // Works from left to right, so 10 - 3 - 2 is 5. The operator's line is kept for the range
        // error because the right-hand side may stand on a later line.
        long long v = Primary(what);
        while (IsPunct('+') || IsPunct('-')) {
            const bool plus = IsPunct('+');
            const int line = m_tok.line;
            Advance();
            const long long w = Primary(what);
            v = Checked(plus ? v + w : v - w, line);
        }
        return v;
    }

    // expression := sum { "|" sum }
    long long Expression(const char* what)
    {
        long long v = Sum(what);
        while (Accept('|'))
            v |= Sum(what);
        return v;
    }

    long long Integer(const char* what) { return Expression(what); }

    // A style: the default bits, then each "|" term ORed in or, after NOT, taken out.
    // NOT takes the unary right after it; a term without NOT is a sum.
    std::uint32_t Style(std::uint32_t defaults)
    {
        std::uint32_t style = defaults;
        do {
            if (IsWord("NOT")) {
                Advance();
                style &= ~static_cast<std::uint32_t>(Primary("a style"));
            } else {
                style |= static_cast<std::uint32_t>(Sum("a style"));
            }
        } while (Accept('|'));
        return style;
    }

    // Reads one quoted string as text. An empty string is accepted.
    std::wstring Text(const char* what)
    {
        if (m_tok.kind != Tok::String)
            Fail(m_tok.line, std::string("expected ") + what + " in quotes" + Near());
        if (!tessel::text::IsValidUtf8(m_tok.text))
            Fail(m_tok.line, "text is not valid UTF-8");
        // A template's texts end at their first NUL, so a NUL inside would cut them.
        if (m_tok.text.find('\0') != std::string::npos)
            Fail(m_tok.line, "text holds a NUL character");
        // The token is converted before Advance replaces it.
        std::wstring text = tessel::text::FromUtf8(m_tok.text);
        Advance();
        return text;
    }

    // A LANGID: 10 bits of primary language, 6 of sub-language.
    int Language()
    {
        const int line = m_tok.line;
        long long primary = Integer("a language");
        Expect(',');
        long long sub = Integer("a sub-language");
        // Checked because a larger value would spill into the other field when the two are joined.
        if (primary < 0 || primary > 0x3FF || sub < 0 || sub > 0x3F)
            Fail(line, "LANGUAGE " + std::to_string(primary) + ", " + std::to_string(sub) +
                           " is out of range (language 0 to 1023, sub-language 0 to 63)");
        // LANG_CHINESE with SUBLANG_CHINESE_SIMPLIFIED gives (2 << 10) | 4 = 0x804; LANG_ENGLISH
        // with SUBLANG_ENGLISH_US gives (1 << 10) | 9 = 0x409.
        return static_cast<int>((sub << 10) | primary);
    }

    // Parses what follows DIALOGEX: position and size, options in any order up to BEGIN, then
    // controls up to END. A repeated option replaces the earlier one.
    DialogTemplate Dialog(int id, int line)
    {
        DialogTemplate d;
        d.id = id;
        d.line = line;
        d.source = m_source;
        // A LANGUAGE among the options below changes this dialog only and leaves m_language alone.
        d.language = m_language;
        d.x = static_cast<int>(Integer("x"));
        Expect(',');
        d.y = static_cast<int>(Integer("y"));
        Expect(',');
        d.cx = static_cast<int>(Integer("width"));
        Expect(',');
        d.cy = static_cast<int>(Integer("height"));
        if (Accept(','))
            Integer("a help id");
        bool sawStyle = false;
        // Applies only when there is no STYLE statement, which starts again from 0. It lacks
        // DS_SETFONT, and FONT does not add it, so a dialog that keeps this default parses but
        // does not pass ValidateDialogTemplate.
        d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        while (!IsWord("BEGIN")) {
            if (m_tok.kind == Tok::End)
                Fail(m_tok.line, "expected BEGIN");
            if (IsWord("STYLE")) {
                Advance();
                d.style = Style(0);
                sawStyle = true;
            } else if (IsWord("EXSTYLE")) {
                Advance();
                d.exStyle = Style(0);
            } else if (IsWord("CAPTION")) {
                Advance();
                d.caption = Text("a caption");
            } else if (IsWord("LANGUAGE")) {
                Advance();
                d.language = Language();
            } else if (IsWord("FONT")) {
                Advance();
                d.fontSize = static_cast<int>(Integer("a point size"));
                Expect(',');
                d.fontName = Text("a font name");
                // Weight, italic flag and character set come together: after this comma all three
                // are required.
                if (Accept(',')) {
                    d.fontWeight = static_cast<int>(Integer("a font weight"));
                    Expect(',');
                    d.fontItalic = Integer("an italic flag") != 0;
                    Expect(',');
                    d.fontCharset = static_cast<int>(Integer("a character set"));
                }
            } else {
                Fail(m_tok.line, "unsupported dialog option '" + Shown(m_tok.text) + "'");
            }
        }
        (void)sawStyle;
        Advance();
        while (!IsWord("END")) {
            // Without this test a script that stops early would fail inside Control with a message
            // that does not name the dialog.
            if (m_tok.kind == Tok::End)
                Fail(m_tok.line, "expected END of dialog " + std::to_string(id));
            d.items.push_back(Control());
        }
        Advance();
        return d;
    }

    void Rectangle(DialogItem& item)
    {
        item.x = static_cast<int>(Integer("x"));
        Expect(',');
        item.y = static_cast<int>(Integer("y"));
        Expect(',');
        item.cx = static_cast<int>(Integer("width"));
        Expect(',');
        item.cy = static_cast<int>(Integer("height"));
    }

    // Optional ", style [, exstyle]" of the short control statements.
    void OptionalStyles(DialogItem& item)
    {
        if (Accept(',')) {
            item.style = Style(item.style);
            if (Accept(','))
                item.exStyle = Style(0);
        }
    }

    // Parses one control statement. CONTROL spells out class and style and puts the style before
    // the rectangle; the short statements imply both and take further styles after the rectangle.
    DialogItem Control()
    {
        DialogItem item;
        item.line = m_tok.line;
        if (m_tok.kind != Tok::Ident)
            Fail(m_tok.line, "expected a control statement" + Near());
        // Kept aside because Advance replaces the token.
        std::string kind = m_tok.upper;
        Advance();
        const std::uint32_t base = WS_CHILD | WS_VISIBLE;
        if (kind == "CONTROL") {
            item.text = Text("the control text");
            Expect(',');
            item.id = static_cast<int>(Integer("a control id"));
            Expect(',');
            std::wstring cls = Text("the control class");
            item.className = CanonicalClass(cls, item.line);
            Expect(',');
            // Even the full form starts out as a visible child, so hiding a control takes NOT
            // WS_VISIBLE.
            item.style = Style(base);
            Expect(',');
            Rectangle(item);
            if (Accept(','))
                item.exStyle = Style(0);
            return item;
        }
        // What a short statement stands for: its window class, the styles added to WS_CHILD |
        // WS_VISIBLE, and whether a text comes before the id.
        struct Short {
            const char* name;
            const wchar_t* cls;
            std::uint32_t style;
            bool hasText;
        };
        // EDITTEXT and COMBOBOX begin directly with the id. The COMBOBOX row names no CBS_ type,
        // so the script has to supply CBS_DROPDOWN or CBS_DROPDOWNLIST in its own styles to pass
        // validation.
        static const Short shorts[] = {
            {"LTEXT", L"STATIC", SS_LEFT | WS_GROUP, true},
            {"RTEXT", L"STATIC", SS_RIGHT | WS_GROUP, true},
            {"CTEXT", L"STATIC", SS_CENTER | WS_GROUP, true},
            {"PUSHBUTTON", L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", L"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
            {"GROUPBOX", L"BUTTON", BS_GROUPBOX, true},
            {"EDITTEXT", L"EDIT", WS_BORDER | WS_TABSTOP, false},
            {"COMBOBOX", L"COMBOBOX", WS_TABSTOP, false},
        };
        for (const Short& s : shorts) {
            if (kind != s.name)
                continue;
            item.className = s.cls;
            item.style = base | s.style;
            if (s.hasText) {
                item.text = Text("the control text");
                Expect(',');
            }
            item.id = static_cast<int>(Integer("a control id"));
            Expect(',');
            Rectangle(item);
            OptionalStyles(item);
            return item;
        }
        Fail(item.line, "unsupported control statement '" + kind + "'");
    }

    // Brings a class name, written in any case, to the one spelling that later code compares
    // exactly: "Button" becomes BUTTON, and the progress bar becomes lower case. Run and
    // ValidateDialogTemplate depend on these spellings.
    std::wstring CanonicalClass(const std::wstring& cls, int line)
    {
        std::string u = Upper(tessel::text::ToUtf8(cls));
        if (u == "STATIC" || u == "BUTTON" || u == "EDIT" || u == "COMBOBOX")
            return tessel::text::FromUtf8(u);
        if (u == "MSCTLS_PROGRESS32")
            return L"msctls_progress32";
        Fail(line, "unknown control class \"" + Shown(tessel::text::ToUtf8(cls)) + "\"");
    }

    // "BEGIN ctrl, 0x403, bytes, 0, data..., ... 0 END"; answers (control id, text).
    std::vector<std::pair<int, std::wstring>> DlgInit()
    {
        if (!IsWord("BEGIN"))
            Fail(m_tok.line, "expected BEGIN");
        Advance();
        std::vector<std::pair<int, std::wstring>> entries;
        for (;;) {
            int line = m_tok.line;
            long long control = Integer("a control id");
            // A control id of 0 closes the list, so no entry can address a control with id 0.
            if (control == 0) {
                Accept(',');
                if (!IsWord("END"))
                    Fail(m_tok.line, "expected END after the closing 0 of DLGINIT");
                Advance();
                return entries;
            }
            Accept(',');
            long long message = Integer("a message");
            if (message != 0x403)
                Fail(line, "DLGINIT message " + std::to_string(message) + " is not supported (only 0x403, CB_ADDSTRING)");
            Accept(',');
            long long length = Integer("a data length");
            if (length < 1)
                Fail(line, "DLGINIT data length " + std::to_string(length) + " is not positive");
            Accept(',');
            // This field has to be present, but its value is not looked at.
            Integer("0");
            std::string bytes;
            // Strings and numbers may be mixed until the length is reached. A script that ends too
            // soon cannot keep this loop going, since Integer fails at the end token.
            while (static_cast<long long>(bytes.size()) < length) {
                Accept(',');
                if (m_tok.kind == Tok::String) {
                    bytes += m_tok.text;
                    Advance();
                } else {
                    long long word = Integer("data");
                    // A number is one 16-bit word with the low byte first: 0x6261 gives 'a' and
                    // then 'b'. Higher bits are dropped.
                    bytes += static_cast<char>(word & 0xFF);
                    bytes += static_cast<char>((word >> 8) & 0xFF);
                }
            }
            // One byte over is allowed because words come in pairs of bytes: the three bytes of
            // "ab" and its NUL, written as 0x6261, 0x0000, make four. The extra byte is cut off
            // below.
            if (static_cast<long long>(bytes.size()) > length + 1)
                Fail(line, "DLGINIT data longer than its length " + std::to_string(length));
            bytes.resize(static_cast<std::size_t>(length));
            // The NUL must lie within the stated length. It is then removed, so another NUL found
            // afterwards is one inside the text.
            if (bytes.empty() || bytes.back() != '\0')
                Fail(line, "DLGINIT string must end with \\000 within its length");
            bytes.pop_back();
            if (bytes.find('\0') != std::string::npos || !tessel::text::IsValidUtf8(bytes))
                Fail(line, "DLGINIT string is not one valid UTF-8 text");
            entries.emplace_back(static_cast<int>(control), tessel::text::FromUtf8(bytes));
            Accept(',');
        }
    }

    Lexer m_lexer;
    std::string m_source;
    // The lookahead token; Advance replaces it.
    Token m_tok;
    // The LANGID given to new dialogs, 0 until a LANGUAGE statement sets it.
    int m_language = 0;
    // Shared by parentheses and unary minus, so a mix of both meets the same limit.
    int m_nesting = 0;
};

// Fills error and answers false, so that a check can report and leave in one return statement.
bool Problem(const DialogTemplate& d, int line, const std::string& message, ScriptError& error)
{
    error = ScriptError{d.source, line, message};
    return false;
}

std::string Hex(std::uint32_t v)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", v);
    return buffer;
}

} // namespace

// Appends to out and does not clear it, so several scripts can be gathered in one vector; ids are
// compared within a single script only. On failure out is unchanged and error is set. Exceptions
// other than ParseFailure pass through.
bool ParseResourceScript(std::string_view text, const std::string& sourceName, std::vector<DialogTemplate>& out,
                         ScriptError& error)
{
    try {
        Parser parser(text, sourceName);
        std::vector<DialogTemplate> parsed;
        parser.Run(parsed);
        for (DialogTemplate& d : parsed)
            out.push_back(std::move(d));
        return true;
    } catch (const ParseFailure& failure) {
        error = ScriptError{sourceName, failure.line, failure.message};
        return false;
    }
}

// Checks one template and stops at the first problem, the dialog before its controls and these in
// order. Unknown bits are refused instead of ignored, so a new style has to be added to the masks
// here as well as to Symbols. On success error is left untouched.
bool ValidateDialogTemplate(const DialogTemplate& d, ScriptError& error)
{
    const std::uint32_t dialogKnown = WS_POPUP | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                      WS_CAPTION | WS_BORDER | WS_SYSMENU | WS_THICKFRAME | DS_3DLOOK |
                                      DS_FIXEDSYS | DS_SETFONT | DS_MODALFRAME | DS_CONTROL | DS_CENTER;
    const std::uint32_t dialogExKnown = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
    std::string name = "dialog " + std::to_string(d.id);
    // What remains after masking are the bits not listed above, and the message shows just those.
    if (d.style & ~dialogKnown)
        return Problem(d, d.line, name + ": unknown style bits " + Hex(d.style & ~dialogKnown), error);
    if (d.exStyle & ~dialogExKnown)
        return Problem(d, d.line, name + ": unknown extended style bits " + Hex(d.exStyle & ~dialogExKnown), error);
    if (d.cx <= 0 || d.cy <= 0)
        return Problem(d, d.line, name + ": empty size", error);
    // The style bit and the FONT statement are both required; one does not imply the other.
    if (!(d.style & DS_SETFONT) || d.fontName.empty() || d.fontSize <= 0)
        return Problem(d, d.line, name + ": needs DS_SETFONT and a FONT", error);

    // Window bits allowed for each control class; the branches below add the borders and scroll
    // bars that suit a class.
    const std::uint32_t common = WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_GROUP | WS_TABSTOP | WS_CLIPSIBLINGS;
    const std::uint32_t exKnown = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;
    for (const DialogItem& item : d.items) {
        std::string what = name + ", control " + std::to_string(item.id);
        if (!(item.style & WS_CHILD))
            return Problem(d, item.line, what + ": controls must have WS_CHILD", error);
        // Unlike a dialog, a control may have a width or height of 0.
        if (item.cx < 0 || item.cy < 0)
            return Problem(d, item.line, what + ": negative size", error);
        if (item.exStyle & ~exKnown)
            return Problem(d, item.line, what + ": unknown extended style bits " + Hex(item.exStyle & ~exKnown), error);
        // The low 16 bits belong to the control class, and the same bit means different things for
        // different classes. The high 16 bits are window styles shared by all. They are therefore
        // checked against separate masks.
        std::uint32_t own = item.style & 0xFFFFu;
        std::uint32_t window = item.style & 0xFFFF0000u;
        std::uint32_t allowedWindow = common;
        bool typeOk = true;
        std::uint32_t allowedOwn = 0;
        if (item.className == L"STATIC") {
            // The type is a number within the mask, not a set of flags, so it is compared with
            // whole values. The full mask then goes into allowedOwn, since typeOk has already
            // judged those bits.
            std::uint32_t type = own & SS_TYPEMASK;
            typeOk = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_ICON ||
                     type == SS_BLACKFRAME || type == SS_LEFTNOWORDWRAP || type == SS_BITMAP;
            allowedOwn = SS_TYPEMASK | SS_NOPREFIX | SS_NOTIFY | SS_CENTERIMAGE;
            allowedWindow |= WS_BORDER;
        } else if (item.className == L"BUTTON") {
            std::uint32_t type = own & BS_TYPEMASK;
            typeOk = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_AUTOCHECKBOX ||
                     type == BS_GROUPBOX || type == BS_AUTORADIOBUTTON;
            allowedOwn = BS_TYPEMASK;
        } else if (item.className == L"EDIT") {
            // The low two bits hold the alignment. ES_CENTER and ES_RIGHT together set both, which
            // is no alignment at all.
            typeOk = (own & 3) != 3;
            allowedOwn = ES_CENTER | ES_RIGHT | ES_MULTILINE | ES_PASSWORD | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                         ES_NOHIDESEL | ES_READONLY | ES_WANTRETURN;
            allowedWindow |= WS_BORDER | WS_VSCROLL | WS_HSCROLL;
        } else if (item.className == L"COMBOBOX") {
            std::uint32_t type = own & CBS_TYPEMASK;
            typeOk = type == CBS_DROPDOWN || type == CBS_DROPDOWNLIST;
            allowedOwn = CBS_TYPEMASK | CBS_AUTOHSCROLL | CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT;
            allowedWindow |= WS_VSCROLL;
        } else if (item.className == L"msctls_progress32") {
            // Has no type field, so typeOk stays true.
            allowedOwn = PBS_SMOOTH;
            allowedWindow |= WS_BORDER;
        } else {
            return Problem(d, item.line, what + ": unknown class", error);
        }
        // Comes before the check for unknown bits, so a bad type is reported as such. The message
        // shows the low five bits of the style.
        if (!typeOk)
            return Problem(d, item.line, what + ": unsupported control type " + Hex(own & 0x1F), error);
        if (own & ~allowedOwn)
            return Problem(d, item.line, what + ": unknown style bits " + Hex(own & ~allowedOwn), error);
        if (window & ~allowedWindow)
            return Problem(d, item.line, what + ": unknown window style bits " + Hex(window & ~allowedWindow), error);
        // Run already refuses this for scripts; the test here also covers templates that were
        // filled in some other way.
        if (!item.initStrings.empty() && item.className != L"COMBOBOX")
            return Problem(d, item.line, what + ": init data for a control that is not a combo box", error);
    }
    return true;
}

} // namespace corvid::gui
