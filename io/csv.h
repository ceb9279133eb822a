#pragma once

#include "graphbuilder.h"

#include <QStringList>
#include <vector>

// CSV as RFC 4180 has it, and as spreadsheets save it: fields separated by commas (or by semicolons
// or tabs, as the heading line shows), a field in double quotes may hold separators, line breaks
// and doubled quotes; records end in CRLF or LF. Files are UTF-8, with or without a byte-order
// mark, or GB18030 (GBK).

struct CsvRecord {
    QStringList fields;
    int line = 0; // where the record starts, from 1
};

// Splits `text` into records; a line that is blank or holds only separators and blank fields is no
// record. Throws ImportError naming the line of an
// unterminated quote or of text after a closing quote; ImportCancelled when `progress` (told of
// the characters read) cancels.
std::vector<CsvRecord> parseCsv(const QString& text, const QString& fileName,
                                const ImportProgress& progress = {},
                                QChar separator = QLatin1Char(','));
// One record, fields quoted where they need it, ended by CRLF.
QString csvLine(const QStringList& fields);

// A project as two files: the points file chosen by the user, and its edges file beside it.
//
// Points file headings (first row, any order, any case): "code" and/or "name", "x", "y", and
// optionally "note", "isbegin", "isend". Edges file headings: "first", "second", and optionally
// "length", "lengthCal", "note", "oneway" (or "directed", "direction"; in Chinese "单向" or
// "方向": 单向/1/yes/true one-way from first to second, 反向/-1 from second to first, 双向/0/no/
// false or empty both ways). An edge names its points by code when the points file has codes,
// else by name. Chinese headings as the editors show them are understood too.

// The edges file that belongs to a points file: "roads.csv" -> "roads_edges.csv".
QString csvEdgesFileFor(const QString& pointsFile);

// Reads the points file and, when it exists, its edges file. Throws ImportError, ImportCancelled.
ImportedGraph readCsv(const QString& pointsFile, const ImportProgress& progress = {});

// Writes both files (UTF-8 with a byte-order mark); the edges file has a "oneway" column (true or
// false) when some edge is one-way. Throws ExportError.
void writeCsv(const ProjectRows& rows, const QString& pointsFile);
