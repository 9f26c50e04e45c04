#pragma once

#include <QByteArray>

class QTextDocument;

// Reads rich text (RTF) into a text document: paragraphs with alignment, indents and spacing;
// bold, italic, underline, font sizes, fixed-pitch fonts and colours; bulleted and numbered
// lists (the \pn form and the \ls form); special characters, \'hh in code page 1252 and \u.
// Unknown control words are ignored and unknown destinations skipped, so any RTF file shows
// its text. Data that does not start with "{\rtf" is shown as plain UTF-8 text.
void ReadRtf(const QByteArray &data, QTextDocument &document);
