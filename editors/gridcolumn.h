#pragma once

#include <QString>

// One field of an editor's grid: how it is headed, how wide it is, whether the user may change it.
struct GridColumn {
    // Direction: an edge's `oneway`, shown as text and changed by the window's commands alone.
    enum class Kind { Text, Integer, Boolean, Direction };

    QString field; // the column's name as stored
    QString title; // heading; empty for a hidden column
    Kind kind = Kind::Text;
    int widthChars = 0;  // display width in average characters of the grid's font
    int widthPixels = 0; // or in pixels, when given
    bool editable = false;
    bool shown = true;
    bool flag = false; // the picker's own flag: cells painted red

    static GridColumn hidden(const QString& field, Kind kind = Kind::Integer) {
        return {field, {}, kind, 0, 0, false, false, false};
    }
};
