/*
 * Checks the text helpers of ADBClient against tables of input and expected output: cleaning up
 * paths, splitting, trimming, parsing numbers, quoting for the shell and decoding bytes. The
 * helpers are called as static functions and the tests share no state, so they can run in any
 * order. Two decoders are set against each other: decodeUtf8 gives up the whole text for one bad
 * byte, while decodePhoneText keeps each bad byte as an escape character. displayText,
 * hasUndecodableBytes and requireEncodablePath then work on text with such escapes, to show it,
 * detect it or refuse it.
 */
#include "ADB/ADBClient.h"

#include <QTest>

using namespace Qt::StringLiterals;

// QTest's addColumn accepts only types known to the meta-type system, and parseDecimal's result is
// used as a column.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
// How the phone's text keeps a byte that is not UTF-8.
QChar escaped(uchar byte) {
    // Byte 0xE9 becomes U+DCE9. The result is a low surrogate with no high one before it, which
    // valid UTF-8 never decodes to, so an escape cannot be mistaken for a real character.
    return QChar(char16_t(0xDC00 + byte));
}
} // namespace

class TextRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest turns the plain literals streamed here into QString, the type of both columns.
    void normalizePath_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // An input with nothing in it, or with nothing but white space as in the next row, means
        // the default folder.
        QTest::newRow("empty") << ""
                               << "/sdcard";
        QTest::newRow("blanks and newlines") << " \n \t"
                                             << "/sdcard";
        // Slashes are removed from the end, but the root must survive that. "//" and "///"
        // likewise become "/" and do not fall through to the default for an empty path.
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("double slash") << "//"
                                      << "/";
        QTest::newRow("triple slash") << "///"
                                      << "/";
        QTest::newRow("trailing slash") << "/sdcard/"
                                        << "/sdcard";
        QTest::newRow("blank and newline around") << " /sdcard/DCIM/\n"
                                                  << "/sdcard/DCIM";
        // A relative path loses its last slash but gains none at the front.
        QTest::newRow("relative") << "sdcard/"
                                  << "sdcard";
        QTest::newRow("inner doubled slash stays") << "/a//b/"
                                                   << "/a//b";
        // A name may begin or end with blanks: only what precedes the path and the line breaks
        // and slashes at its end go.
        QTest::newRow("folder whose name ends in a blank") << "/sdcard/Music /"
                                                           << "/sdcard/Music ";
        QTest::newRow("trailing blank and tab stay") << "/sdcard/a.txt \t"
                                                     << "/sdcard/a.txt \t";
        QTest::newRow("leading blank of a name stays") << "/sdcard/ lead.txt"
                                                       << "/sdcard/ lead.txt";
        // Line breaks and slashes are mixed at the end, so both have to be stripped together until
        // neither is left: "\n", then "/", then "\r\n". One pass for each kind would stop too
        // early.
        QTest::newRow("line breaks and slashes at the end") << "/sdcard/DCIM\r\n/\n"
                                                            << "/sdcard/DCIM";
        // What remains after the blanks and line breaks is a slash, so the result is the root and
        // not the default folder.
        QTest::newRow("lone slash after blanks") << " \n/\n"
                                                 << "/";
    }
    void normalizePath() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ADBClient::normalizePath(input), expected);
        // Normalising a result again must change nothing, so a path may safely pass through the
        // function more than once.
        QCOMPARE(ADBClient::normalizePath(expected), expected);
    }

    // The two splitters differ in what ends a line. splitLines breaks at each Unicode line break,
    // while the splitter for names breaks at line feeds and drops a carriage return at a line's
    // end, because a file name may itself contain the other characters. Both leave out empty
    // lines.
    void splitLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("nameLines"); // the lines of a listing of names
        QTest::newRow("CR LF, LF, LF") << "a\r\nb\n\nc" << QStringList{u"a"_s, u"b"_s, u"c"_s}
                                       << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("only line breaks") << "\n\r\n\r\n" << QStringList{} << QStringList{};
        // The carriage return before "d" stands inside the line, so the name splitter keeps it
        // together with the vertical tab and the form feed.
        QTest::newRow("VT, FF, CR") << "a\vb\fc\rd" << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}
                                    << QStringList{u"a\vb\fc\rd"_s};
        // The carriage return at the very end goes in both results, even with no line feed after
        // it.
        QTest::newRow("NEL, LS, PS") << u"a\u0085b\u2028c\u2029d\r"_s
                                     << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}
                                     << QStringList{u"a\u0085b\u2028c\u2029d"_s};
        QTest::newRow("blanks are kept") << " a b \n" << QStringList{u" a b "_s} << QStringList{u" a b "_s};
        QTest::newRow("tab is no line break") << "a\tb" << QStringList{u"a\tb"_s} << QStringList{u"a\tb"_s};
    }
    void splitLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, nameLines);
        QCOMPARE(ADBClient::splitLines(text), expected);
        QStringList split;
        // A QStringView does not own its characters, so each line is copied into a QString while
        // the text is still alive.
        for (QStringView line : ADBClient::splitNameLineViews(text))
            split.append(line.toString());
        QCOMPARE(split, nameLines);
    }

    void splitWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Runs count as one separator, and blanks at either end yield no empty words.
        QTest::newRow("runs of blanks and tabs") << "  a \t\t b  " << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("line breaks separate") << "a\nb\r\nc" << QStringList{u"a"_s, u"b"_s, u"c"_s};
        // The no-break space separates words here too, although its use in text is to prevent a
        // break.
        QTest::newRow("no-break and other spaces")
            << u"a\u00A0b\u2003c\u3000d"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        QTest::newRow("NEL and LS") << u"a\u0085b\u2028c"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
        // Unicode does not class U+200B as white space, so it stays part of the word.
        QTest::newRow("zero-width space is no white space") << u"a\u200Bb"_s << QStringList{u"a\u200Bb"_s};
        QTest::newRow("nothing") << " \t\n" << QStringList{};
    }
    void splitWords() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(ADBClient::splitWords(text), expected);
    }

    // Each text goes through both trimmers. The first set holds blanks, tabs and other spaces; the
    // second adds the line breaks.
    void trimming_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("whitespace");
        QTest::addColumn<QString>("whitespaceAndNewlines");
        QTest::newRow("blanks and tabs") << " \t a b \t "
                                         << "a b"
                                         << "a b";
        // Trimming stops at the first character outside the set, so the line feeds also protect
        // the blanks behind them from the first trimmer.
        QTest::newRow("line feed stays in the first set") << "\n a \n"
                                                          << "\n a \n"
                                                          << "a";
        QTest::newRow("CR, VT, FF") << "\r\v\fa\r"
                                    << "\r\v\fa\r"
                                    << "a";
        QTest::newRow("no-break space and ideographic space") << u"\u00A0a\u3000"_s << "a"
                                                              << "a";
        QTest::newRow("NEL, LS, PS only in the second set")
            << u"\u0085\u2028a\u2029"_s << u"\u0085\u2028a\u2029"_s << "a";
        QTest::newRow("inner white space stays") << "a \n b"
                                                 << "a \n b"
                                                 << "a \n b";
        // The first trimmer takes the blank and the tab from the two ends and is left with the
        // line feed between them; the second leaves nothing.
        QTest::newRow("all white") << " \n\t"
                                   << "\n"
                                   << "";
    }
    void trimming() {
        QFETCH(QString, text);
        QFETCH(QString, whitespace);
        QFETCH(QString, whitespaceAndNewlines);
        QCOMPARE(ADBClient::trimWhitespace(text), whitespace);
        QCOMPARE(ADBClient::trimWhitespaceAndNewlines(text), whitespaceAndNewlines);
    }

    void parseDecimal_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<std::optional<qint64>>("expected");
        // An empty optional means that the word is not a number, which keeps failure apart from a
        // valid 0.
        const std::optional<qint64> none;
        // The values are wrapped explicitly because a streamed value must have the column's exact
        // type.
        QTest::newRow("digits") << "1048576" << std::optional<qint64>(1048576);
        QTest::newRow("leading zeros") << "007" << std::optional<qint64>(7);
        QTest::newRow("plus") << "+5" << std::optional<qint64>(5);
        QTest::newRow("minus") << "-5" << std::optional<qint64>(-5);
        QTest::newRow("maximum") << "9223372036854775807" << std::optional<qint64>(INT64_MAX);
        // The minimum has a magnitude one above the maximum, so a parser that read the digits as a
        // positive qint64 and then negated them would fail here.
        QTest::newRow("minimum") << "-9223372036854775808" << std::optional<qint64>(INT64_MIN);
        // One past either limit gives no value; the result neither wraps round nor stops at the
        // limit.
        QTest::newRow("above maximum") << "9223372036854775808" << none;
        QTest::newRow("below minimum") << "-9223372036854775809" << none;
        QTest::newRow("far too long") << "99999999999999999999999" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("sign alone") << "-" << none;
        QTest::newRow("two signs") << "+-1" << none;
        // The whole word has to be a number. Leading digits are not accepted on their own, so
        // "18%" does not give 18.
        QTest::newRow("percent") << "18%" << none;
        QTest::newRow("decimal point") << "25.0" << none;
        QTest::newRow("blank inside") << "1 2" << none;
        // White space is not skipped, so a caller has to split or trim its text first.
        QTest::newRow("leading blank") << " 1" << none;
        QTest::newRow("comma") << "10," << none;
        // Only the ASCII digits count, although Unicode classes these characters as decimal digits
        // too.
        QTest::newRow("non-ASCII digits") << u"\u0661\u0662"_s << none;
        QTest::newRow("full-width digit") << u"\uFF11"_s << none;
    }
    void parseDecimal() {
        QFETCH(QString, word);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(ADBClient::parseDecimal(word), expected);
    }

    // The result is wrapped in single quotes, within which a POSIX shell takes each character
    // literally. An apostrophe cannot stand inside them, so it is written as '\'' : close the
    // quotes, add an escaped apostrophe, open them again.
    void shellQuote_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("apostrophe") << "it's"
                                    << R"('it'\''s')";
        // An empty text still needs its pair of quotes, or the shell would see no argument at all.
        QTest::newRow("empty") << ""
                               << "''";
        QTest::newRow("blank") << "/sdcard/My Files"
                               << "'/sdcard/My Files'";
        QTest::newRow("shell characters stay literal") << "$(rm -rf /) `x` \"y\" ;&|*"
                                                       << "'$(rm -rf /) `x` \"y\" ;&|*'";
        // Opening quote, '\'' twice, closing quote: the pairs of quotes with nothing between them
        // are expected and add nothing to the argument.
        QTest::newRow("two apostrophes") << "''"
                                         << R"(''\'''\''')";
    }
    void shellQuote() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ADBClient::shellQuote(text), expected);
    }

    void decodeUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("valid") << QByteArray("caf\xc3\xa9") << u"caf\u00e9"_s;
        QTest::newRow("invalid byte anywhere empties the whole text") << QByteArray("good\xff") << "";
        // 0xC3 announces a two-byte character whose second byte is missing, so even the valid "ab"
        // before it is given up.
        QTest::newRow("cut multi-byte sequence") << QByteArray("ab\xc3") << "";
        // 0xC0 0xAF would spell "/" in two bytes where one is enough, a form that UTF-8 forbids.
        QTest::newRow("overlong encoding") << QByteArray("\xc0\xaf") << "";
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << "";
        // Empty input gives the same result as a failure, so the result alone does not tell the
        // two apart.
        QTest::newRow("empty") << QByteArray() << "";
    }
    void decodeUtf8() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(ADBClient::decodeUtf8(bytes), expected);
    }

    // Every byte that is not valid UTF-8 is kept apart, one by one, and everything else decodes.
    void decodePhoneText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("decoded");
        // The text for display has one U+FFFD in place of each escape and is otherwise equal to
        // the decoded text.
        QTest::addColumn<QString>("shown");
        QTest::newRow("valid, four-byte character too")
            << QByteArray("caf\xc3\xa9 \xf0\x9f\x98\x80") << u"caf\u00e9 \U0001F600"_s
            << u"caf\u00e9 \U0001F600"_s;
        // 0xE9 would start a three-byte character, but a full stop follows. That one byte is
        // escaped and the text after it, including the next line, must come through whole.
        QTest::newRow("Latin-1 name between valid lines")
            << QByteArray("a\ncaf\xe9.txt\nb\n") << (u"a\ncaf"_s + escaped(0xE9) + u".txt\nb\n"_s)
            << u"a\ncaf\uFFFD.txt\nb\n"_s;
        QTest::newRow("cut sequence at the end")
            << QByteArray("ab\xc3") << (u"ab"_s + escaped(0xC3)) << u"ab\uFFFD"_s;
        // The two bytes of the broken sequence become two escapes, not one for the sequence, so no
        // byte is lost.
        QTest::newRow("cut sequence before ASCII")
            << QByteArray("\xe2\x82x") << (QString(escaped(0xE2)) + escaped(0x82) + u"x"_s)
            << u"\uFFFD\uFFFDx"_s;
        QTest::newRow("overlong encoding")
            << QByteArray("\xc0\xaf") << (QString(escaped(0xC0)) + escaped(0xAF)) << u"\uFFFD\uFFFD"_s;
        QTest::newRow("encoded surrogate")
            << QByteArray("\xed\xa0\x80") << (QString(escaped(0xED)) + escaped(0xA0) + escaped(0x80))
            << u"\uFFFD\uFFFD\uFFFD"_s;
        // These four bytes would stand for U+110000, one past the last code point.
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xf4\x90\x80\x80")
            << (QString(escaped(0xF4)) + escaped(0x90) + escaped(0x80) + escaped(0x80))
            << u"\uFFFD\uFFFD\uFFFD\uFFFD"_s;
        // U+1F600 is stored as a surrogate pair, so its low half stands directly before the
        // escape, itself a low surrogate. Code that looks for escapes has to step over the pair as
        // one character.
        QTest::newRow("escape right after a four-byte character")
            << QByteArray("\xf0\x9f\x98\x80\xff") << (u"\U0001F600"_s + escaped(0xFF))
            << u"\U0001F600\uFFFD"_s;
        QTest::newRow("byte-order mark kept")
            << QByteArray("\xef\xbb\xbf\xff") << (u"\uFEFF"_s + escaped(0xFF)) << u"\uFEFF\uFFFD"_s;
        QTest::newRow("empty") << QByteArray() << QString() << QString();
    }
    void decodePhoneText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, decoded);
        QFETCH(QString, shown);
        const QString text = ADBClient::decodePhoneText(bytes);
        QCOMPARE(text, decoded);
        QCOMPARE(ADBClient::displayText(text), shown);
        // The two columns differ exactly when the row contains an escape, so the expected flag
        // needs no column of its own.
        QCOMPARE(ADBClient::hasUndecodableBytes(text), decoded != shown);
    }

    void pathsThatCannotBeHandedBack() {
        // Must not throw: the emoji's surrogate pair is valid text and no sign of an undecodable
        // byte.
        ADBClient::requireEncodablePath(u"/sdcard/caf\u00e9 \U0001F600.txt"_s);
        const QString odd = ADBClient::decodePhoneText("/sdcard/caf\xe9/notes.txt");
        try {
            ADBClient::requireEncodablePath(odd);
            // Reached only if the call above returned normally, which would mean that the path was
            // accepted.
            QFAIL("no error");
        } catch (const ADBError& error) {
            // The message names the one path component that holds the bad byte, in its display
            // form, and not the whole path.
            QCOMPARE(
                error.description(),
                u"The name \u201Ccaf\uFFFD\u201D is not valid UTF-8 text, so it cannot be copied or opened."_s);
        }
    }
};

// These tests need no window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TextRulesTest)
#include "tst_textrules.moc"
