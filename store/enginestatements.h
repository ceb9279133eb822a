#pragma once

#include <QString>

// The statements that the two engines spell differently, one text per use. Both engines' texts
// stand side by side in enginestatements.cpp; the engine in use hands out its own
// (StoreEngine::statements()).
struct EngineStatements {
    // Begins an outermost transaction.
    QString begin;
    // Appended to an insert so that it answers the row stored; empty when the engine answers the
    // row's key instead, which `rowByKey` then reads back.
    QString insertReturning;
    // A row of the table %1 by the key an insert answered.
    QString rowByKey;
    // A page of %2 rows of the table %1 of a project (?) with an id past ?, in id order.
    QString rowsAfter;
    // The code and name of the points of a project (?) whose code or name is like ? or ? (escaped
    // by '\'), in id order, at most ? of them; the case of Latin letters ignored.
    QString pointsMatching;
    // The first connected edge (ecode, len) of a project (?) whose length of the column %1 is not
    // an integer of 32 bits.
    QString lengthNotInt32;
    // The largest number of a point code "P<digits>" of a project (?), as `last`.
    QString lastPointNumber;
};

// The texts of an SQLite file and of a PostgreSQL server.
extern const EngineStatements SqliteStatements;
extern const EngineStatements PostgresStatements;
