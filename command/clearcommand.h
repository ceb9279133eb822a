#pragma once

#include "projectrows.h"

class Database;

// "清空用户项目数据": the user project's points and edges deleted in one transaction; what it held
// before.
ProjectCounts clearUserProject(Database& db);
