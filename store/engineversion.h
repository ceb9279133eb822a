#pragma once

#include <QString>

// The version of the database engine the store runs on, as "3.40.1".
QString engineVersion();
