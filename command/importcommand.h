#pragma once

#include "graphbuilder.h"
#include "projectid.h"

#include <QString>
#include <optional>

class CommandDialogs;
class Database;
class ProgressFactory;

// What came of an import.
struct ImportOutcome {
    enum class Result {
        Imported,  // the graph is stored: a new project, or the user project replaced
        Cancelled, // the user cancelled or declined; nothing changed
    };
    Result result = Result::Cancelled;
    std::optional<ProjectId> project; // the new project
    // The message the caller shows once the project is drawn: what was stored and what the file
    // held that was left out, or that the import was cancelled. Empty: nothing to tell.
    QString report;
};

// "导入…": a graph file read under a progress, its questions asked (which roads of an
// OpenStreetMap file, whether roads are split at their bends, the factor of fractional lengths,
// the confirmation to replace the user project), then stored in one transaction as a new project
// named after the file or in place of the user project. Errors (an unreadable file, the store's
// own file, a failing store) end the command as exceptions, having changed nothing.
class ImportCommand {
public:
    enum class Target { NewProject, UserProject };

    ImportCommand(Database& db, CommandDialogs& dialogs, ProgressFactory& progress);

    // Refuses the store's own files, then asks whether `fileName` becomes a new project (offered
    // first) or replaces the user project; nothing when the user cancels.
    std::optional<Target> askTarget(const QString& fileName);
    // Reads, asks and stores `fileName` as `target` says.
    ImportOutcome run(const QString& fileName, Target target);
    ImportOutcome asProject(const QString& fileName);
    ImportOutcome replaceUserProject(const QString& fileName);

    // The name a project made from `fileName` takes.
    static QString projectNameFor(const QString& fileName);

private:
    struct Plan;
    std::optional<ImportedGraph> readAndAsk(const QString& fileName, const Plan& plan,
                                            bool& readCancelled);
    template <typename Read> auto readWithProgress(const QString& fileName, Read read);

    Database& m_db;
    CommandDialogs& m_dialogs;
    ProgressFactory& m_progress;
};

// Refuses (CommandError) a file that is one of the store's own, neither read nor written over.
void refuseStoreFile(const Database& db, const QString& fileName);
