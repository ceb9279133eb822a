/*
 * Empties the user project, counting its rows first, while they exist.
 */
#include "clearcommand.h"

#include "generation.h"

ProjectCounts clearUserProject(Database& db) {
    const ProjectCounts held = countProject(db, ProjectId::User);
    clearProject(db, ProjectId::User);
    return held;
}
