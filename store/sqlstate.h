#pragma once

#include <QLatin1String>

// The conditions (SQLSTATE codes) of a PostgreSQL server that the store tells apart, as the
// server reports them with a failed statement: five characters, the first two naming the class.
namespace SqlState {

// Classes: the first two characters.
inline constexpr QLatin1String ConnectionExceptionClass{"08"};
inline constexpr QLatin1String IntegrityConstraintClass{"23"};
inline constexpr QLatin1String AuthorizationClass{"28"};
inline constexpr QLatin1String OperatorInterventionClass{"57P"}; // the server ends connections

// Data the database cannot hold.
inline constexpr QLatin1String CharacterNotInRepertoire{"22021"};
inline constexpr QLatin1String UntranslatableCharacter{"22P05"};
// A write in a transaction that may only read (also every write on a standby server).
inline constexpr QLatin1String ReadOnlyTransaction{"25006"};
// Authorization.
inline constexpr QLatin1String InvalidAuthorization{"28000"};
inline constexpr QLatin1String InvalidPassword{"28P01"};
inline constexpr QLatin1String InvalidCatalogName{"3D000"}; // no such database
// Two transactions in each other's way.
inline constexpr QLatin1String SerializationFailure{"40001"};
inline constexpr QLatin1String DeadlockDetected{"40P01"};
inline constexpr QLatin1String InsufficientPrivilege{"42501"};
// The server's resources.
inline constexpr QLatin1String DiskFull{"53100"};
inline constexpr QLatin1String OutOfMemory{"53200"};
inline constexpr QLatin1String TooManyConnections{"53300"};
inline constexpr QLatin1String LockNotAvailable{"55P03"};
// A statement ended before its end: at a client's request, or by the server's time limit.
inline constexpr QLatin1String QueryCanceled{"57014"};
inline constexpr QLatin1String AdminShutdown{"57P01"};
inline constexpr QLatin1String CrashShutdown{"57P02"};
inline constexpr QLatin1String CannotConnectNow{"57P03"};
// The server's own disk failed a read or write.
inline constexpr QLatin1String IoError{"58030"};

} // namespace SqlState
