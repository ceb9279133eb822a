#pragma once

#include "commanderror.h"
#include "wholefile.h"

#include <QFileInfo>
#include <QString>

// A file that cannot be imported: the message names the file, where in it the fault lies (a line
// or an element) and what is wrong.
class ImportError : public CommandError {
public:
    ImportError(const QString& fileName, const QString& where, const QString& cause)
        : CommandError(
              where.isEmpty()
                  ? QStringLiteral("无法导入文件“%1”：%2").arg(displayName(fileName), cause)
                  : QStringLiteral("无法导入文件“%1”，%2：%3")
                        .arg(displayName(fileName), where, cause)) {}

    static QString displayName(const QString& fileName) { return QFileInfo(fileName).fileName(); }
};
