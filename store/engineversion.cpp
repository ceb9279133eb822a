#include "engineversion.h"

#include <sqlite3.h>

QString engineVersion() {
    return QString::fromLatin1(sqlite3_libversion());
}
