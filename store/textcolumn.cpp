#include "textcolumn.h"

QString fitTextColumn(const QString& text, int limit) {
    QString cut = text.size() <= limit ? text : text.left(limit);
    // A first half of a pair at the end has lost its second half, here or in an editor that cut
    // the text by units before it reached us (a line edit's maximum length does).
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}
