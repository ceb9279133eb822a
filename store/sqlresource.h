#pragma once

#include <QStringList>

// The statements of an SQL resource, split at the semicolons that end its lines outside a
// function's body (between "$$" marks); comment lines left out. Throws StoreError when the
// resource is missing.
QStringList statementsOf(const QString& resource);
