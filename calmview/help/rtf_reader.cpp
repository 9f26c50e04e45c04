/*
 * Parses RTF bytes in one pass and writes them into a QTextDocument through a single cursor. Read
 * splits the data into braces, control words, control symbols and text. OpenGroup and CloseGroup
 * keep a stack of GroupState copies, so character formatting and the current destination revert
 * when a group closes; paragraph formatting lives outside the stack and is reset only by \pard.
 * Text is buffered in Pending and flushed with the current group's format before each brace and
 * control word. Paragraph breaks are deferred: EndParagraph formats the finished block and sets
 * NeedNewBlock, and the next visible text inserts the new block.
 */
#include "help/rtf_reader.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Deeper nesting than this is read as if flat: no document of ours comes near it, and it keeps
// hostile input from growing the group stack without bound.
constexpr std::size_t MaxGroupDepth = 512;

// One twip is 1/1440 inch; the document lays out at 96 pixels per inch.
qreal TwipsToPixels(int twips) {
    // For example, 720 twips (half an inch) gives 48 pixels.
    return twips / 15.0;
}

// Says where the text and control words of a group go. It is set by the group's first control word
// and copied into nested groups.
enum class Destination {
    Text,          // visible text
    Skip,          // ignored with everything inside
    FontTable,     // \fonttbl
    ColourTable,   // \colortbl
    ListFallback,  // \pntext or \listtext: the visible number of a list item
    ParagraphList, // \pn: the list a paragraph belongs to
    ListTable,     // \listtable and its \list and \listlevel groups
    ListOverrides, // \listoverridetable
};

enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// Copied into each new group, so a closing brace restores the formatting of the enclosing group.
struct CharacterState {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int HalfPoints = 0; // 0: the document's own size
    int Font = -1;
    int Colour = 0; // 0: automatic
};

struct GroupState {
    Destination Kind = Destination::Text;
    CharacterState Characters;
    int UnicodeSkip = 1;
    // Font number of the font table entry being read, or -1 before its \f.
    int FontBeingDefined = -1;
    int ListDepth = 0; // 1 in \listtable, 2 in a \list, 3 in a \listlevel
};

// Not on the group stack: it survives closing braces, is reset only by \pard, and is applied by
// EndParagraph to the block just finished.
struct ParagraphState {
    Qt::Alignment Alignment = Qt::AlignLeft;
    int LeftTwips = 0;
    int RightTwips = 0;
    int FirstTwips = 0;
    int BeforeTwips = 0;
    int AfterTwips = 0;
    ListKind List = ListKind::None;
    int ListLevel = 0;
    int ListId = 0;
};

// Maps \levelnfc values; any number outside 0..4 counts as a bullet. For example, 4 gives
// LowerAlpha.
ListKind ListKindOfNumberFormat(int nfc) {
    switch (nfc) {
    case 0:
        return ListKind::Decimal;
    case 1:
        return ListKind::UpperRoman;
    case 2:
        return ListKind::LowerRoman;
    case 3:
        return ListKind::UpperAlpha;
    case 4:
        return ListKind::LowerAlpha;
    default:
        return ListKind::Bullet;
    }
}

// None and Bullet both map to a disc.
QTextListFormat::Style ListStyle(ListKind kind) {
    switch (kind) {
    case ListKind::Decimal:
        return QTextListFormat::ListDecimal;
    case ListKind::LowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    default:
        return QTextListFormat::ListDisc;
    }
}

// Code page 1252 differs from Latin-1 in 0x80..0x9F.
char16_t FromCodePage1252(unsigned char byte) {
    static constexpr std::array<char16_t, 32> high{
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    // Only bytes 0x80..0x9F go through the table. Every other byte is the same code point in
    // Latin-1 and is returned as it is; for example, 0xE9 gives U+00E9.
    if (byte >= 0x80 && byte < 0xA0) {
        return high[byte - 0x80];
    }
    return byte;
}

// Returns -1 for a non-hex character, so the caller can reject a \' escape that lacks two digits.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

class RtfReader {
  public:
    RtfReader(const QByteArray &data, QTextDocument &document)
        : Data(data), Document(document), Cursor(&document) {}

    void Read();

  private:
    void OpenGroup();
    void CloseGroup();
    void ControlWord(const QByteArray &word, bool hasParameter, int parameter);
    void ControlSymbol(char symbol);
    bool DestinationWord(const QByteArray &word);
    void HeaderWord(const QByteArray &word, bool hasParameter, int parameter);
    void Text(char16_t c);
    void SkipUnicodeFallback();

    void Flush();
    void BeginParagraphIfNeeded();
    void EndParagraph();
    QTextCharFormat CharacterFormat() const;

    GroupState &Top() { return Groups.back(); }

    const QByteArray &Data;
    QTextDocument &Document;
    QTextCursor Cursor;
    qsizetype Position = 0;

    // Starts with one root group that CloseGroup never pops, so Top() always has an element.
    std::vector<GroupState> Groups{GroupState{}};
    // Braces opened past MaxGroupDepth are only counted, so their closing braces are consumed
    // without popping real groups. Text inside them uses the state of the deepest pushed group.
    std::size_t UnpushedGroups = 0;
    // Set by \*. Together with FirstWordOfGroup it marks an optional destination.
    bool StarSeen = false;
    bool FirstWordOfGroup = false;

    ParagraphState Paragraph;
    QString Pending;
    // True once a paragraph has ended but its successor block has not yet been inserted.
    bool NeedNewBlock = false;

    // Font numbers declared with \fmodern.
    QHash<int, bool> FixedPitchFonts;
    QList<QColor> Colours;
    // Colour parts collected until the ';' that closes a colour table entry.
    int RedPart = 0, GreenPart = 0, BluePart = 0;

    // Positions in the document, not in Data; -1 when no fallback text has been seen in this
    // paragraph.
    int FallbackStart = -1; // where the visible number of the current list item begins
    int FallbackEnd = -1;

    QHash<int, ListKind> ListKinds; // \listid -> kind of its first level
    QHash<int, int> OverrideLists;  // \ls -> \listid
    // Number of \listlevel groups closed in the current \list, so only the first level sets
    // FirstLevelKind.
    int ListLevelsSeen = 0;
    ListKind FirstLevelKind = ListKind::Bullet;
    int OverrideListId = 0;

    // The list that the previous paragraph joined; the document owns it. A non-list paragraph sets
    // it to null, so a list interrupted by plain text starts again.
    QTextList *OpenList = nullptr;
    ListKind OpenListKind = ListKind::None;
    int OpenListLevel = 0;
    int OpenListId = 0;
};

void RtfReader::Read() {
    while (Position < Data.size()) {
        const char c = Data[Position++];
        switch (c) {
        case '{':
            Flush();
            OpenGroup();
            break;
        case '}':
            Flush();
            CloseGroup();
            break;
        case '\\': {
            // A backslash as the very last byte is dropped.
            if (Position >= Data.size()) {
                break;
            }
            const char next = Data[Position];
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
                QByteArray word;
                // Control words are cut at 32 letters; any letters after that are read as text.
                while (Position < Data.size() && word.size() < 32 &&
                       ((Data[Position] >= 'a' && Data[Position] <= 'z') ||
                        (Data[Position] >= 'A' && Data[Position] <= 'Z'))) {
                    word += Data[Position++];
                }
                bool negative = false;
                if (Position < Data.size() && Data[Position] == '-') {
                    negative = true;
                    ++Position;
                }
                bool hasParameter = false;
                long long parameter = 0;
                while (Position < Data.size() && Data[Position] >= '0' && Data[Position] <= '9') {
                    hasParameter = true;
                    // Digits past this bound are consumed but ignored, which keeps the value
                    // within int. For example, \li9999999999 reads as 999999999.
                    if (parameter < 100000000) {
                        parameter = parameter * 10 + (Data[Position] - '0');
                    }
                    ++Position;
                }
                if (Position < Data.size() && Data[Position] == ' ') {
                    ++Position; // the delimiter belongs to the control word
                }
                Flush();
                ControlWord(word, hasParameter,
                            static_cast<int>(negative ? -parameter : parameter));
                FirstWordOfGroup = false;
            } else {
                ++Position;
                ControlSymbol(next);
                // {\*\destination ...}: the star does not end the group's first word.
                FirstWordOfGroup = FirstWordOfGroup && next == '*';
            }
            break;
        }
        // Bare line breaks in the source are not text; only \par or an escaped line break ends a
        // paragraph.
        case '\r':
        case '\n':
            break;
        default:
            FirstWordOfGroup = false;
            Text(static_cast<unsigned char>(c) < 0x80
                     ? static_cast<char16_t>(c)
                     : FromCodePage1252(static_cast<unsigned char>(c)));
            break;
        }
    }
    Flush();
    // A last paragraph not closed by \par is closed here, so its format and list are applied.
    // After a final \par nothing is added, which leaves no empty block.
    if (!NeedNewBlock) {
        EndParagraph();
    }
}

void RtfReader::OpenGroup() {
    // At the depth limit nothing is pushed, and the group's contents keep the enclosing state.
    if (Groups.size() >= MaxGroupDepth) {
        ++UnpushedGroups;
        return;
    }
    GroupState inner = Top();
    // Each font entry is its own group inside \fonttbl, so a font number from an earlier entry
    // must not carry over.
    if (inner.Kind == Destination::FontTable) {
        inner.FontBeingDefined = -1;
    }
    Groups.push_back(inner);
    StarSeen = false;
    FirstWordOfGroup = true;
    // Inside the list table this counts nesting: the \listtable group is 1, a \list group 2, a
    // \listlevel group 3.
    if (Top().ListDepth > 0) {
        ++Top().ListDepth;
    }
}

void RtfReader::CloseGroup() {
    if (UnpushedGroups > 0) {
        --UnpushedGroups;
        return;
    }
    if (Groups.size() <= 1) {
        return; // a stray closing brace
    }
    const Destination closing = Top().Kind;
    // Records where the visible list number ends, so EndParagraph can remove it.
    if (closing == Destination::ListFallback && FallbackStart >= 0) {
        FallbackEnd = Cursor.position();
    }
    // A closing \listlevel group is counted here, so HeaderWord takes \levelnfc only from the
    // first level of each list.
    if (closing == Destination::ListTable && Top().ListDepth == 3) {
        ++ListLevelsSeen;
    }
    Groups.pop_back();
    StarSeen = false;
}

// Returns true when the word names a destination it knows; the group's kind is then set from it.
bool RtfReader::DestinationWord(const QByteArray &word) {
    static const QList<QByteArray> skipped{
        "info",         "stylesheet", "pict",      "object",      "header",   "headerl",
        "headerr",      "headerf",    "footer",    "footerl",     "footerr",  "footerf",
        "footnote",     "annotation", "pntxta",    "pntxtb",      "listname", "leveltext",
        "levelnumbers", "themedata",  "datastore", "latentstyles"};
    GroupState &group = Top();
    if (word == "fonttbl") {
        group.Kind = Destination::FontTable;
    } else if (word == "colortbl") {
        group.Kind = Destination::ColourTable;
        // Each colour table starts its list afresh.
        Colours.clear();
    } else if (word == "pntext" || word == "listtext") {
        group.Kind = Destination::ListFallback;
        // Must run before FallbackStart is set, since opening a block clears the fallback
        // positions.
        BeginParagraphIfNeeded();
        FallbackStart = Cursor.position();
        FallbackEnd = -1;
    } else if (word == "pn") {
        group.Kind = Destination::ParagraphList;
        // \pn alone means a numbered list unless words inside its group name another kind.
        Paragraph.List = ListKind::Decimal;
    } else if (word == "listtable") {
        group.Kind = Destination::ListTable;
        group.ListDepth = 1;
    } else if (word == "listoverridetable") {
        group.Kind = Destination::ListOverrides;
    } else if (skipped.contains(word)) {
        group.Kind = Destination::Skip;
    } else {
        return false;
    }
    return true;
}

void RtfReader::ControlWord(const QByteArray &word, bool hasParameter, int parameter) {
    GroupState &group = Top();
    if (group.Kind == Destination::Skip) {
        // \bin data is skipped even inside ignored groups, because its raw bytes could contain
        // braces that would upset the group count.
        if (word == "bin" && hasParameter && parameter > 0) {
            Position = std::min<qsizetype>(Data.size(), Position + parameter);
        }
        return;
    }
    // Only the first control word of a group can name a destination.
    if (FirstWordOfGroup && DestinationWord(word)) {
        return;
    }
    // {\*\word ...} with an unknown word: the whole group is ignored.
    if (StarSeen && FirstWordOfGroup) {
        group.Kind = Destination::Skip; // an optional destination we do not know
        return;
    }
    // A toggle without a parameter means on; \b0 turns it off.
    const int value = hasParameter ? parameter : 1;
    CharacterState &characters = group.Characters;

    if (group.Kind == Destination::FontTable || group.Kind == Destination::ColourTable ||
        group.Kind == Destination::ParagraphList || group.Kind == Destination::ListTable ||
        group.Kind == Destination::ListOverrides) {
        HeaderWord(word, hasParameter, parameter);
        return;
    }

    if (word == "par") {
        EndParagraph();
    } else if (word == "pard") {
        Paragraph = ParagraphState{};
    } else if (word == "plain") {
        characters = CharacterState{};
    } else if (word == "b") {
        characters.Bold = value != 0;
    } else if (word == "i") {
        characters.Italic = value != 0;
    } else if (word == "ul") {
        characters.Underline = value != 0;
    } else if (word == "ulnone") {
        characters.Underline = false;
    } else if (word == "fs") {
        // Sizes outside 1..1999 half-points fall back to the document's size. For example, \fs24
        // gives 12 points.
        characters.HalfPoints = hasParameter && parameter > 0 && parameter < 2000 ? parameter : 0;
    } else if (word == "f") {
        characters.Font = parameter;
    } else if (word == "cf") {
        characters.Colour = parameter;
    } else if (word == "ql") {
        Paragraph.Alignment = Qt::AlignLeft;
    } else if (word == "qc") {
        Paragraph.Alignment = Qt::AlignHCenter;
    } else if (word == "qr") {
        Paragraph.Alignment = Qt::AlignRight;
    } else if (word == "qj") {
        Paragraph.Alignment = Qt::AlignJustify;
    } else if (word == "li") {
        Paragraph.LeftTwips = parameter;
    } else if (word == "ri") {
        Paragraph.RightTwips = parameter;
    } else if (word == "fi") {
        Paragraph.FirstTwips = parameter;
    } else if (word == "sb") {
        Paragraph.BeforeTwips = parameter;
    } else if (word == "sa") {
        Paragraph.AfterTwips = parameter;
    } else if (word == "ls") {
        Paragraph.ListId = parameter;
        // The \ls number resolves through the override table to a \listid, then to the kind of
        // that list's first level; a number not found in either table shows bullets. This only
        // works when the tables come before the text.
        Paragraph.List = ListKinds.value(OverrideLists.value(parameter, -1), ListKind::Bullet);
    } else if (word == "ilvl") {
        Paragraph.ListLevel = std::clamp(parameter, 0, 8);
    } else if (word == "uc") {
        group.UnicodeSkip = std::clamp(parameter, 0, 10);
    } else if (word == "u") {
        Text(static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter));
        // The characters that follow are the fallback for readers without Unicode, and are passed
        // over.
        SkipUnicodeFallback();
    } else if (word == "tab") {
        Text(u'\t');
    } else if (word == "line") {
        Text(QChar::LineSeparator);
    } else if (word == "emdash") {
        Text(u'\u2014');
    } else if (word == "endash") {
        Text(u'\u2013');
    } else if (word == "bullet") {
        Text(u'\u2022');
    } else if (word == "lquote") {
        Text(u'\u2018');
    } else if (word == "rquote") {
        Text(u'\u2019');
    } else if (word == "ldblquote") {
        Text(u'\u201C');
    } else if (word == "rdblquote") {
        Text(u'\u201D');
    } else if (word == "bin" && hasParameter && parameter > 0) {
        Position = std::min<qsizetype>(Data.size(), Position + parameter);
    }
}

// Control words of the font, colour and list tables.
void RtfReader::HeaderWord(const QByteArray &word, bool hasParameter, int parameter) {
    GroupState &group = Top();
    switch (group.Kind) {
    case Destination::FontTable:
        if (word == "f") {
            group.FontBeingDefined = parameter;
        } else if (word == "fmodern" && group.FontBeingDefined >= 0) {
            FixedPitchFonts.insert(group.FontBeingDefined, true);
        }
        break;
    case Destination::ColourTable:
        // The parts gather until the ';' that Text turns into a colour entry.
        if (word == "red") {
            RedPart = std::clamp(parameter, 0, 255);
        } else if (word == "green") {
            GreenPart = std::clamp(parameter, 0, 255);
        } else if (word == "blue") {
            BluePart = std::clamp(parameter, 0, 255);
        }
        break;
    case Destination::ParagraphList:
        if (word == "pnlvlblt") {
            Paragraph.List = ListKind::Bullet;
        } else if (word == "pndec") {
            Paragraph.List = ListKind::Decimal;
        } else if (word == "pnlcltr") {
            Paragraph.List = ListKind::LowerAlpha;
        } else if (word == "pnucltr") {
            Paragraph.List = ListKind::UpperAlpha;
        } else if (word == "pnlcrm") {
            Paragraph.List = ListKind::LowerRoman;
        } else if (word == "pnucrm") {
            Paragraph.List = ListKind::UpperRoman;
        } else if (word == "pnlvl" && hasParameter) {
            // \pnlvl counts from 1 and levels here from 0. For example, \pnlvl3 gives level 2.
            Paragraph.ListLevel = std::clamp(parameter - 1, 0, 8);
        }
        break;
    case Destination::ListTable:
        // \list at depth 2 starts a new list definition, resetting what was gathered from the
        // previous one.
        if (word == "list" && group.ListDepth == 2) {
            ListLevelsSeen = 0;
            FirstLevelKind = ListKind::Bullet;
        } else if (word == "levelnfc" && group.ListDepth == 3 && ListLevelsSeen == 0) {
            FirstLevelKind = ListKindOfNumberFormat(parameter);
        } else if (word == "listid" && group.ListDepth == 2) {
            // Records the kind gathered so far, which is final only when \listid follows the
            // list's levels.
            ListKinds.insert(parameter, FirstLevelKind);
        }
        break;
    case Destination::ListOverrides:
        if (word == "listid") {
            OverrideListId = parameter;
        } else if (word == "ls") {
            // Maps the override number to the \listid seen most recently in the override table.
            OverrideLists.insert(parameter, OverrideListId);
        }
        break;
    default:
        break;
    }
}

void RtfReader::ControlSymbol(char symbol) {
    if (symbol == '*') {
        StarSeen = true;
        return;
    }
    if (symbol == '\'') {
        // An escape without two hex digits is dropped, and the characters after it are read as
        // ordinary input.
        int high = Position < Data.size() ? HexValue(Data[Position]) : -1;
        int low = Position + 1 < Data.size() ? HexValue(Data[Position + 1]) : -1;
        if (high >= 0 && low >= 0) {
            Position += 2;
            Text(FromCodePage1252(static_cast<unsigned char>(high * 16 + low)));
        }
        return;
    }
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        Text(static_cast<char16_t>(symbol));
        break;
    case '~':
        Text(u'\u00A0');
        break;
    case '-':
        Text(u'\u00AD');
        break;
    case '_':
        Text(u'\u2011');
        break;
    // An escaped line break ends a paragraph, like \par, but only in visible text.
    case '\n':
    case '\r':
        Flush();
        if (Top().Kind == Destination::Text) {
            EndParagraph();
        }
        break;
    default:
        break;
    }
}

void RtfReader::SkipUnicodeFallback() {
    for (int skip = Top().UnicodeSkip; skip > 0 && Position < Data.size(); --skip) {
        const char c = Data[Position];
        if (c == '{' || c == '}') {
            return;
        }
        if (c == '\\' && Position + 1 < Data.size()) {
            if (Data[Position + 1] == '\'') {
                Position = std::min<qsizetype>(Data.size(), Position + 4);
            } else {
                ++Position;
                while (Position < Data.size() &&
                       ((Data[Position] >= 'a' && Data[Position] <= 'z') ||
                        (Data[Position] >= 'A' && Data[Position] <= 'Z') ||
                        (Data[Position] >= '0' && Data[Position] <= '9') ||
                        Data[Position] == '-')) {
                    ++Position;
                }
                if (Position < Data.size() && Data[Position] == ' ') {
                    ++Position;
                }
            }
        } else {
            ++Position;
        }
    }
}

// Characters reach the document only in Text and ListFallback groups. In the colour table only ';'
// matters, and it closes an entry.
void RtfReader::Text(char16_t c) {
    GroupState &group = Top();
    switch (group.Kind) {
    case Destination::Text:
    case Destination::ListFallback:
        BeginParagraphIfNeeded();
        Pending += QChar(c);
        break;
    case Destination::ColourTable:
        if (c == u';') {
            Colours.append(QColor(RedPart, GreenPart, BluePart));
            // The parts are reset after each entry, so an entry with no parts stores black.
            RedPart = GreenPart = BluePart = 0;
        }
        break;
    default:
        break;
    }
}

QTextCharFormat RtfReader::CharacterFormat() const {
    const CharacterState &state = Groups.back().Characters;
    QTextCharFormat format;
    format.setFontWeight(state.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(state.Italic);
    format.setFontUnderline(state.Underline);
    if (state.HalfPoints > 0) {
        format.setFontPointSize(state.HalfPoints / 2.0);
    }
    if (FixedPitchFonts.value(state.Font, false)) {
        format.setFontFixedPitch(true);
        format.setFontStyleHint(QFont::Monospace);
        format.setFontFamilies({QStringLiteral("monospace")});
    }
    // Colour 0 and numbers past the end of the table leave the default foreground.
    if (state.Colour > 0 && state.Colour < Colours.size()) {
        format.setForeground(Colours[state.Colour]);
    }
    return format;
}

void RtfReader::Flush() {
    // All of Pending shares one format, which is why callers flush before any change of group or
    // formatting.
    if (Pending.isEmpty()) {
        return;
    }
    Cursor.insertText(Pending, CharacterFormat());
    Pending.clear();
}

void RtfReader::BeginParagraphIfNeeded() {
    if (NeedNewBlock) {
        // The block starts with empty formats; EndParagraph sets its format when the paragraph
        // ends. The fallback positions belonged to the previous paragraph, so they are cleared.
        Cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        NeedNewBlock = false;
        FallbackStart = FallbackEnd = -1;
    }
}

void RtfReader::EndParagraph() {
    Flush();
    BeginParagraphIfNeeded();

    QTextBlockFormat format;
    format.setAlignment(Paragraph.Alignment);
    format.setTopMargin(TwipsToPixels(Paragraph.BeforeTwips));
    format.setBottomMargin(TwipsToPixels(Paragraph.AfterTwips));
    format.setRightMargin(TwipsToPixels(Paragraph.RightTwips));
    // List items leave the left indents to the list, which indents by level.
    const bool listItem = Paragraph.List != ListKind::None;
    if (!listItem) {
        format.setLeftMargin(TwipsToPixels(Paragraph.LeftTwips));
        format.setTextIndent(TwipsToPixels(Paragraph.FirstTwips));
    }
    Cursor.setBlockFormat(format);

    if (listItem) {
        // The list draws its own bullet or number: drop the one written for other readers.
        if (FallbackStart >= 0 && FallbackEnd > FallbackStart) {
            QTextCursor fallback(&Document);
            fallback.setPosition(FallbackStart);
            fallback.setPosition(FallbackEnd, QTextCursor::KeepAnchor);
            fallback.removeSelectedText();
        }
        // A paragraph joins the open list only if kind, level and \ls number all match. Otherwise
        // a new list is made; for example, a level-1 item after a level-0 one starts a nested list
        // with indent 2.
        const bool continues = OpenList && OpenListKind == Paragraph.List &&
                               OpenListLevel == Paragraph.ListLevel &&
                               OpenListId == Paragraph.ListId;
        if (continues) {
            OpenList->add(Cursor.block());
        } else {
            QTextListFormat listFormat;
            listFormat.setStyle(ListStyle(Paragraph.List));
            listFormat.setIndent(Paragraph.ListLevel + 1);
            OpenList = Cursor.createList(listFormat);
            OpenListKind = Paragraph.List;
            OpenListLevel = Paragraph.ListLevel;
            OpenListId = Paragraph.ListId;
        }
    } else {
        OpenList = nullptr;
    }
    FallbackStart = FallbackEnd = -1;
    // The next paragraph's block is inserted only when visible text arrives.
    NeedNewBlock = true;
}

} // namespace

void ReadRtf(const QByteArray &data, QTextDocument &document) {
    document.clear();
    // Whitespace around the opening within the first 64 bytes is tolerated before checking for
    // {\rtf.
    const QByteArray start = data.left(64).trimmed();
    if (!start.startsWith("{\\rtf")) {
        document.setPlainText(QString::fromUtf8(data));
        return;
    }
    RtfReader reader(data, document);
    reader.Read();
}
