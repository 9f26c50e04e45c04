/*
 * Checks ReadRtf, which fills a QTextDocument from raw RTF bytes. It reads small inline RTF texts
 * and the program's help files and inspects the resulting blocks, character formats and lists.
 * Read gives each document the test object as its parent, so the documents are freed with it and
 * no test deletes them. Paragraphs and FormatOf turn a document into values a test can compare:
 * the text of each block, and the format of a found word's first character. The cases cover
 * formats and paragraph settings, two kinds of lists, escapes and Unicode, skipped groups, damaged
 * input and plain text.
 */
#include "help/rtf_reader.h"

#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

namespace {

QTextDocument *Read(const QByteArray &rtf, QObject *owner) {
    auto *document = new QTextDocument(owner);
    ReadRtf(rtf, *document);
    return document;
}

QStringList Paragraphs(const QTextDocument &document) {
    QStringList texts;
    // Each block is one paragraph, so the list holds one string per paragraph in document order.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        texts << block.text();
    }
    return texts;
}

// The format of the first character of text in the document.
QTextCharFormat FormatOf(const QTextDocument &document, const QString &text) {
    // find returns a null cursor when the text is absent. A default format is returned then, so
    // the checks that follow fail instead of crashing.
    const QTextCursor found = document.find(text);
    if (found.isNull()) {
        return QTextCharFormat();
    }
    QTextCursor at(found);
    // A cursor's charFormat is that of the character before its position, so one past the
    // selection start gives the found text's first character.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

} // namespace

class RtfReaderTest : public QObject {
    Q_OBJECT

  private slots:
    void ParagraphsAndCharacterFormats() {
        const QTextDocument *document =
            Read(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Sans;}{\f1\fmodern Mono;}})"
                 R"({\colortbl ;\red200\green0\blue0;})"
                 "\\pard\\qc\\b\\fs32 Title\\b0\\par\n"
                 "\\pard\\fs20 Plain {\\i slanted} and {\\b bold} and {\\f1 calmview-batch}"
                 " and {\\cf1 red}.\\par\n"
                 "\\pard\\li720\\sa120 Indented\\par}",
                 this);
        QCOMPARE(Paragraphs(*document),
                 (QStringList{"Title", "Plain slanted and bold and calmview-batch and red.",
                              "Indented"}));
        QCOMPARE(FormatOf(*document, "Title").fontWeight(), int(QFont::Bold));
        // \fs counts half points, so \fs32 gives 16 point, and \fs20 gives the 10 point checked
        // for Plain.
        QCOMPARE(FormatOf(*document, "Title").fontPointSize(), 16.0);
        QCOMPARE(document->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QVERIFY(FormatOf(*document, "slanted").fontItalic());
        // A format set inside a group ends at its closing brace, so Plain, which stands outside
        // any group, stays upright.
        QVERIFY(!FormatOf(*document, "Plain").fontItalic());
        QCOMPARE(FormatOf(*document, "bold").fontWeight(), int(QFont::Bold));
        QCOMPARE(FormatOf(*document, "Plain").fontPointSize(), 10.0);
        // \f1 refers to the font table entry marked \fmodern, which is expected to come out as a
        // fixed-pitch font.
        QVERIFY(FormatOf(*document, "calmview-batch").fontFixedPitch());
        // Color table entry 0 is the empty one before the first semicolon, so \cf1 picks the
        // 200,0,0 entry.
        QCOMPARE(FormatOf(*document, "red").foreground().color(), QColor(200, 0, 0));
        const QTextBlock last = document->lastBlock();
        // \li and \sa are in twips, 1/1440 inch: 720 is half an inch, which is 48 at 96 per inch,
        // and 120 is 8.
        QCOMPARE(last.blockFormat().leftMargin(), 48.0);
        QCOMPARE(last.blockFormat().bottomMargin(), 8.0);
    }

    void BulletAndNumberListsOfWordPad() {
        const QTextDocument *document =
            Read("{\\rtf1\\ansi\n"
                 "\\pard{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'B7}}"
                 "\\fi-360\\li360 one\\par\n"
                 "{\\pntext\\'B7\\tab}two\\par\n"
                 "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}"
                 "\\fi-360\\li360 first\\par\n"
                 "{\\pntext 2.\\tab}second\\par\n"
                 "\\pard after\\par}",
                 this);
        // Each item carries a visible \pntext fallback and a \pn description. The expected
        // paragraphs hold no fallback text, so \pntext is dropped and the lists come from \pn:
        // \pnlvlblt gives a disc list, and \pnlvlbody with \pndec gives a decimal one.
        QCOMPARE(Paragraphs(*document), (QStringList{"one", "two", "first", "second", "after"}));
        const QTextBlock one = document->begin();
        const QTextBlock first = one.next().next();
        QVERIFY(one.textList());
        QCOMPARE(one.textList()->format().style(), QTextListFormat::ListDisc);
        // A paragraph without its own \pard keeps the previous settings and joins the same list,
        // while the new \pard with its own \pn starts a separate list.
        QCOMPARE(one.next().textList(), one.textList());
        QVERIFY(first.textList());
        QVERIFY(first.textList() != one.textList());
        QCOMPARE(first.textList()->format().style(), QTextListFormat::ListDecimal);
        QCOMPARE(first.next().textList(), first.textList());
        // The final \pard carries no \pn, so that paragraph is outside any list.
        QVERIFY(!document->lastBlock().textList());
    }

    void ListsOfWordWithListTables() {
        const QTextDocument *document =
            Read("{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0"
                 "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc23}"
                 "{\\listname ;}\\listid77}}"
                 "{\\*\\listoverridetable{\\listoverride\\listid77\\listoverridecount0\\ls1}}"
                 "\\pard\\ls1{\\listtext 1.\\tab}alpha\\par{\\listtext 2.\\tab}beta\\par}",
                 this);
        // Here the list comes from the list table: \ls1 names the override whose \listid77 points
        // to the list, and its first level's \levelnfc0 is read as decimal; \listtext is dropped
        // like \pntext.
        QCOMPARE(Paragraphs(*document), (QStringList{"alpha", "beta"}));
        QVERIFY(document->begin().textList());
        QCOMPARE(document->begin().textList()->format().style(), QTextListFormat::ListDecimal);
        QCOMPARE(document->lastBlock().textList(), document->begin().textList());
    }

    void SpecialCharacters() {
        const QTextDocument *document =
            Read("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'93q\\'94 \\{x\\} a\\\\b"
                 " \\u8364? euro \\uc2\\u8212\\'97\\'97 dash\\~end \\emdash\\tab|}",
                 this);
        QCOMPARE(document->toRawText(),
                 QString::fromUtf8("café “q” {x} a\\b € euro — dash\u00A0end —\t|"));
    }

    void UnknownThingsAreSkipped() {
        const QTextDocument *document =
            Read("{\\rtf1{\\*\\generator Writer;}{\\info{\\title secret}}{\\stylesheet{\\s1 Head;}}"
                 "\\viewkind4\\madeupword12 Visible{\\*\\unknowngroup hidden {nested}} text"
                 "{\\pict\\pngblip 89504e47}\\par}",
                 this);
        // Ignorable \* groups, \info, the style sheet and pictures lose all their text, nested
        // groups included, and an unknown word such as \madeupword12 disappears with its number.
        QCOMPARE(document->toPlainText(), QStringLiteral("Visible text"));
    }

    void DamagedInputStillShowsItsText() {
        // An unclosed group still yields its text, surplus closing braces and a trailing backslash
        // are ignored, and \bin3 skips exactly three raw bytes after its space.
        QCOMPARE(Read("{\\rtf1 open group {\\b never closed", this)->toPlainText(),
                 QStringLiteral("open group never closed"));
        QCOMPARE(Read("{\\rtf1 extra}} braces}\\", this)->toPlainText(),
                 QStringLiteral("extra braces"));
        QCOMPARE(Read("{\\rtf1 bin\\bin3 \x01\x02\x03 skipped}", this)->toPlainText(),
                 QStringLiteral("bin skipped"));
        QByteArray deep = "{\\rtf1 ";
        // 100000 nested groups around one word must still come back as that word.
        deep += QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "}";
        QCOMPARE(Read(deep, this)->toPlainText(), QStringLiteral("deep"));
        // A bad hex escape and one cut short by the end leave their characters as text.
        QCOMPARE(Read("{\\rtf1 \\'zz\\'4", this)->toPlainText(), QStringLiteral("zz4"));
    }

    void PlainTextIsShownAsItIs() {
        // Input that does not start as RTF is shown unchanged, newlines included.
        QCOMPARE(Read("Just text,\nno rich text.", this)->toPlainText(),
                 QStringLiteral("Just text,\nno rich text."));
    }

    void OurHelpDocumentsRead_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("heading");
        QTest::newRow("FAQ") << "FlickerFAQ.rtf"
                             << "Flicker FAQ";
        QTest::newRow("preparing") << "PreparePhoto.rtf"
                                   << "How to Prepare Pictures";
    }
    void OurHelpDocumentsRead() {
        QFETCH(QString, fileName);
        QFETCH(QString, heading);
        // HELP_DOCUMENTS_DIR comes from the build as a string literal and is joined to "/" by
        // literal concatenation.
        QFile file(QStringLiteral(HELP_DOCUMENTS_DIR "/") + fileName);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QTextDocument *document = Read(file.readAll(), this);
        QCOMPARE(document->begin().text(), heading);
        QCOMPARE(FormatOf(*document, heading).fontWeight(), int(QFont::Bold));
        int listItems = 0;
        int boldParagraphs = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            listItems += block.textList() ? 1 : 0;
            boldParagraphs += block.charFormat().fontWeight() == QFont::Bold ? 1 : 0;
            // A backslash left in a paragraph would mean a control word leaked into the text.
            QVERIFY2(!block.text().contains(QLatin1Char('\\')), qPrintable(block.text()));
        }
        // Loose bounds: several list items and over 2000 characters show each file was read
        // through and not cut short.
        QVERIFY(listItems >= 4);
        QVERIFY(document->characterCount() > 2000);
    }
};

// Builds a main that creates the application and runs every private slot as a test.
QTEST_MAIN(RtfReaderTest)
#include "rtf_reader_test.moc"
