#pragma once

#include <QString>
#include <QVariantList>

class Database;

// Inserts rows of `width` values each, given one row after another in `values`, with statements
// of at most `chunk` rows: `head` is the statement up to its values ("insert into t (a,b) values").
// Throws StoreError.
void insertInChunks(Database& db, const QString& head, int width, const QVariantList& values,
                    int chunk);
